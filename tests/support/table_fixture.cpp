/*
 * Builds field and table definitions for tests and edits table files on disk through standard
 * streams, outside the engine's file system, so a test can damage a file and see how the engine
 * reads it.
 */
#include "tests/support/table_fixture.h"

#include <filesystem>
#include <fstream>

#include "engine/core/byte_order.h"
#include "engine/files/field_types.h"

namespace cairn::testing {

TTableFieldDef Field(const std::string& name, int type, int size) {
  return MakeFieldDef(name, type, size);
}

TTableDef LogDefinition(bool with_primary) {
  TTableDef def;
  TTableFieldDef id = Field("ID", TypeInteger);
  id.sub_type = SubAutoInc;
  TTableFieldDef description = Field("Description", TypeBlob);
  description.sub_type = SubFormattedMemo;
  def.fields = {id,
                Field("Title", TypeString, 100),
                Field("Date", TypeDate),
                Field("Priority", TypeSmallInt),
                Field("User", TypeString, 20),
                Field("Remind date", TypeDate),
                description};
  // When false, def.primary keeps its TTableDef default.
  if (with_primary) {
    TTableIndexDef primary;
    primary.fields = {"ID"};
    def.primary = primary;
  }
  return def;
}

void PatchBytes(const std::string& path, int64_t offset, const std::vector<uint8_t>& bytes) {
  // Opened for both input and output so the bytes around the patch stay; output alone would
  // truncate. A missing file fails to open and nothing is written.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(offset);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

void PatchI32(const std::string& path, int64_t offset, int32_t value) {
  std::vector<uint8_t> bytes(4);
  StoreI32(bytes.data(), value);
  PatchBytes(path, offset, bytes);
}

void PatchU16(const std::string& path, int64_t offset, uint16_t value) {
  std::vector<uint8_t> bytes(2);
  StoreU16(bytes.data(), value);
  PatchBytes(path, offset, bytes);
}

void AppendBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Append mode puts the bytes after the current end, and makes the file if missing.
  std::ofstream file(path, std::ios::binary | std::ios::app);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

int64_t FileSize(const std::string& path) {
  // std::filesystem::file_size throws when the file is missing.
  return static_cast<int64_t>(std::filesystem::file_size(path));
}

}  // namespace cairn::testing
