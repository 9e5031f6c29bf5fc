/*
 * Builds the sample table's definition and fills and reads its records field by field through
 * TDataFile and its TBlobFile. Memo values are opened with OpenValue on the record buffer, and the
 * handle is then read back from the Memo field's bytes. Writers leave the value open and pass the
 * buffer to InsertRecord or ModifyRecord, while SampleMemo closes the value itself.
 */
#include "tests/support/sample_table.h"

#include <cstring>
#include <vector>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/files/field_types.h"
#include "tests/support/table_fixture.h"

namespace cairn::testing {
namespace {

// Field numbers in the order SampleDefinition lists the fields, with ID as 1.
constexpr int kCodeField = 2;
constexpr int kTitleField = 3;
constexpr int kMemoField = 4;

// Reads the handle as the negated 32-bit value just after the Memo field's first byte, where it is
// found once OpenValue has run.
int32_t HandleIn(const std::vector<uint8_t>& record, const TDataFile& table) {
  return -LoadI32(record.data() + table.Layout().Field(kMemoField).Offset + 1);
}

void WriteMemo(TDataFile& table, std::vector<uint8_t>& record, int32_t n, const std::string& memo) {
  TBlobFile& blobs = *table.Blobs();
  if (int status = blobs.OpenValue(record.data(), n, kMemoField, kBlobWrite); status != 0) {
    RaiseError(status);
  }
  int32_t handle = HandleIn(record, table);
  // Setting length 0 first drops the old memo, so a shorter text keeps none of the longer one.
  Check(blobs.SetLength(handle, 0));
  if (!memo.empty())
    Check(blobs.WriteBlob(handle, 0, static_cast<int64_t>(memo.size()), memo.data()));
}

}  // namespace

TTableDef SampleDefinition() {
  TTableDef def;
  TTableFieldDef id = Field("ID", TypeInteger);
  id.sub_type = SubAutoInc;
  TTableFieldDef memo = Field("Memo", TypeBlob);
  memo.sub_type = SubMemo;
  def.fields = {id, Field("Code", TypeInteger), Field("Title", TypeString, 12), memo};
  TTableIndexDef primary;
  primary.fields = {"Code"};
  def.primary = primary;
  TTableIndexDef title;
  title.name = "Title";
  title.fields = {"Title"};
  title.compression = 3;
  TTableIndexDef pair;
  pair.name = "Pair";
  pair.fields = {"Title", "Code"};
  pair.unique = true;
  def.indexes = {title, pair};
  // With 46 data bytes per block, a memo of 47 bytes or more spans two blocks.
  def.blob_block_size = 64;
  return def;
}

int32_t InsertSample(TDataFile& table, int32_t code, const std::string& title,
                     const std::string& memo) {
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  table.InitRecord(record.data());
  // One 16-byte buffer serves both values. Code takes 4 bytes, then the buffer is cleared for the
  // title, which is zero-padded when short and cut at 12 bytes.
  uint8_t value[16] = {};
  StoreI32(value, code);
  table.SetField(record.data(), kCodeField, value);
  std::memset(value, 0, sizeof value);
  std::memcpy(value, title.data(), std::min<size_t>(title.size(), 12));
  table.SetField(record.data(), kTitleField, value);
  // An empty memo skips WriteMemo, so the field stays null.
  if (!memo.empty()) WriteMemo(table, record, 0, memo);
  return table.InsertRecord(record.data());
}

void ModifySampleMemo(TDataFile& table, int32_t n, const std::string& memo) {
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  table.ReadRecord(n, record.data());
  WriteMemo(table, record, n, memo);
  table.ModifyRecord(n, record.data());
}

int32_t SampleCode(TDataFile& table, int32_t n) {
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  table.ReadRecord(n, record.data());
  uint8_t value[4];
  table.GetField(record.data(), kCodeField, value);
  return LoadI32(value);
}

std::string SampleMemo(TDataFile& table, int32_t n) {
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  table.ReadRecord(n, record.data());
  // A null memo returns empty without opening the BLOB.
  if (!table.Layout().HasValue(record.data(), kMemoField)) return {};
  TBlobFile& blobs = *table.Blobs();
  if (int status = blobs.OpenValue(record.data(), n, kMemoField, kBlobRead); status != 0) {
    RaiseError(status);
  }
  int32_t handle = HandleIn(record, table);
  std::string memo(static_cast<size_t>(blobs.Length(handle)), '\0');
  int64_t done = 0;
  if (!memo.empty())
    Check(blobs.ReadBlob(handle, 0, static_cast<int64_t>(memo.size()), memo.data(), &done));
  Check(blobs.CloseValue(record.data(), kMemoField));
  return memo;
}

// Letters cycle from 'a' + seed*7 mod 26; seed 1, length 3 gives "hij", and seeds 26 apart give
// the same text.
std::string SampleText(int32_t seed, size_t length) {
  std::string text(length, ' ');
  for (size_t i = 0; i < length; ++i)
    text[i] = static_cast<char>('a' + (static_cast<size_t>(seed) * 7 + i) % 26);
  return text;
}

}  // namespace cairn::testing
