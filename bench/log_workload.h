// The benchmark's log records: the program's log schema, generated with a
// fixed seed so that both engines store exactly the same data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/table_creator.h"

namespace cairn::bench {

struct TLogRecord {
  int32_t id;
  std::string title;
  int32_t date;  // day number
  int16_t priority;
  std::string user;
  int32_t remind_date;  // 0: none
  std::string description;
};

// `count` records with IDs 1 ... count and descriptions of about
// `description_bytes` bytes.
std::vector<TLogRecord> MakeLogRecords(int count, uint32_t seed = 12345,
                                       size_t description_bytes = 1000);

// The log table: primary index on ID (none without `primary_index`: the
// table is then in physical order); with `secondary_indexes`, the indexes
// "ID" (unique), "Title" (case-insensitive), "Date", "Priority", "User",
// "Remind date".
TTableDef LogTableDefinition(bool secondary_indexes = true, bool primary_index = true);

// A fresh directory under the system's temporary folder, removed on exit.
class TScratchDir {
 public:
  TScratchDir();
  ~TScratchDir();
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace cairn::bench
