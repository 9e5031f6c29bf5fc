// Making the three files of a new, empty table from a definition. The files
// pass every check of opening: format version 3, dense field offsets from 9,
// no records, every index tree empty, "Sys Deleted" in slot 31.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cairn {

struct TTableFieldDef {
  std::string name;
  int type = 0;      // field type code
  int sub_type = 0;  // sub-type code, 0 = none
  int size = 0;      // strings, bytes and var-bytes
  int decimals = 0;  // BCD
  bool required = false;
  std::string min_value;
  std::string max_value;
  std::string default_value;
};

struct TTableIndexDef {
  std::string name;  // empty for the primary index
  std::vector<std::string> fields;
  bool unique = false;
  bool descending = false;
  bool case_insensitive = false;
  std::vector<bool> field_descending;  // one per field, or empty for none
  int compression = 0;
};

struct TTableDef {
  std::vector<TTableFieldDef> fields;
  std::optional<TTableIndexDef> primary;  // none: natural order
  std::vector<TTableIndexDef> indexes;
  int blob_block_size = 512;
  std::string password;  // non-empty: an enciphered table
  int language_id = 0;
  int sort_id = 0;
};

// Shorthands for definitions.
TTableFieldDef MakeFieldDef(std::string name, int type, int size = 0, int sub_type = 0);
TTableIndexDef MakeIndexDef(std::string name, std::vector<std::string> fields, bool unique = false,
                            bool case_insensitive = false, int compression = 0);

// Creates `table_name`.DAT, .IDX and .BLB, replacing existing files. An
// invalid definition raises the engine error that names the fault (10038 bad
// or duplicate field name, 10000 bad field definition, 10006 bad default or
// limit, 10023 unknown index field, 10026 key too long, 10027 duplicate index
// name, 10010 missing index name, 9487 too many indexes or key fields, 9498
// bad block size, 10015 bad password).
void CreateTable(const std::string& table_name, const TTableDef& definition,
                 bool in_memory = false);

}  // namespace cairn
