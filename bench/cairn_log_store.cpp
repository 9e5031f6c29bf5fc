/*
 * Drives the data file directly. A record is built in record_ field by field through the scratch
 * buffer value_. A lookup builds a key from a zeroed record and searches index 0. The description
 * goes through the blob file. record_ serves both as the record being built and as the copy used
 * for blob access, so any call overwrites what an earlier one left there.
 */
#include "bench/cairn_log_store.h"

#include <cstring>
#include <stdexcept>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/files/record_header.h"

namespace cairn::bench {
namespace {

// Field numbers of the log schema.
enum : int { kTitle = 2, kDate = 3, kPriority = 4, kUser = 5, kRemind = 6, kDescription = 7 };

}  // namespace

TCairnLogStore::TCairnLogStore(const std::string& path, bool create, bool indexed, bool exclusive,
                               bool primary) {
  if (create) CreateTable(path, LogTableDefinition(indexed, primary));
  table_.SetTableName(path);
  table_.SetExclusive(exclusive);
  table_.OpenTable();
  // The buffers are sized from the open table; value_ holds one field value at a time.
  record_.resize(static_cast<size_t>(table_.RecordSize()));
  key_.resize(static_cast<size_t>(table_.Indexes().KeyLength(0)));
  value_.resize(256);
  if (indexed) {
    // The "Title" index number is kept for ReadAllByTitle, and index 0 is made current again
    // afterwards.
    table_.Indexes().SelectIndex(std::string("Title"));
    title_index_ = table_.Indexes().CurrentIndex();
    table_.Indexes().SelectIndex(0);
  }
}

TCairnLogStore::~TCairnLogStore() {
  table_.CloseTable();
}

void TCairnLogStore::SetString(int field, const std::string& text) {
  // Zeroing first means a shorter text leaves no bytes of an earlier one in the field.
  std::memset(value_.data(), 0, value_.size());
  std::memcpy(value_.data(), text.data(), text.size());
  table_.SetField(record_.data(), field, value_.data());
}

void TCairnLogStore::SetInt(int field, int64_t value, int width) {
  // Priority is stored in 2 bytes, dates in 4.
  if (width == 2) {
    StoreI16(value_.data(), static_cast<int16_t>(value));
  } else {
    StoreI32(value_.data(), static_cast<int32_t>(value));
  }
  table_.SetField(record_.data(), field, value_.data());
}

void TCairnLogStore::Insert(const TLogRecord& r) {
  table_.InitRecord(record_.data());
  SetString(kTitle, r.title);
  SetInt(kDate, r.date, 4);
  SetInt(kPriority, r.priority, 2);
  SetString(kUser, r.user);
  // A remind date of 0 leaves the field as InitRecord made it.
  if (r.remind_date != 0) SetInt(kRemind, r.remind_date, 4);
  // Without a description no blob is opened.
  if (r.description.empty()) {
    table_.InsertRecord(record_.data());
    return;
  }
  TBlobFile* blobs = table_.Blobs();
  Check(blobs->OpenValue(record_.data(), 0, kDescription, kBlobWrite));
  // The blob handle is read negated from the four bytes after the field's first byte. After the
  // text is written it is stored back the same way before the insert.
  int32_t handle = -LoadI32(record_.data() + table_.Layout().Field(kDescription).Offset + 1);
  Check(blobs->WriteBlob(handle, 0, static_cast<int64_t>(r.description.size()),
                         r.description.data()));
  StoreI32(value_.data(), -handle);
  table_.SetField(record_.data(), kDescription, value_.data());
  table_.InsertRecord(record_.data());
}

int64_t TCairnLogStore::ReadFields(int32_t record_no, const uint8_t* record) {
  int64_t bytes = 0;
  for (int field = 1; field < kDescription; ++field) {
    // Only the first byte of each non-empty value among fields 1 to 6 is added to the sum.
    if (table_.GetField(record, field, value_.data())) bytes += value_[0];
  }
  // The description, read whole as the program's memo shows it.
  std::memcpy(record_.data(), record, record_.size());
  TBlobFile* blobs = table_.Blobs();
  Check(blobs->OpenValue(record_.data(), record_no, kDescription, kBlobRead));
  int32_t handle = -LoadI32(record_.data() + table_.Layout().Field(kDescription).Offset + 1);
  int64_t length = blobs->Length(handle);
  std::string text(static_cast<size_t>(length), '\0');
  int64_t done = 0;
  // done, the number of bytes actually read, is what goes into the result; the blob is closed for
  // each record.
  Check(blobs->ReadBlob(handle, 0, length, text.data(), &done));
  Check(blobs->CloseValue(record_.data(), kDescription));
  return bytes + done;
}

int64_t TCairnLogStore::ReadAllByTitle() {
  TIndexTree& tree = table_.Indexes().Tree(title_index_);
  std::vector<uint8_t> record(record_.size());
  int64_t bytes = 0;
  TIndexPosition at;
  for (bool ok = tree.First(at); ok; ok = tree.Next(at)) {
    table_.ReadRecordAlongIndex(tree, at, true, record.data());
    bytes += ReadFields(at.RecordNo, record.data());
  }
  return bytes;
}

int32_t TCairnLogStore::FindById(int32_t id) {
  // Only the ID is set in an otherwise zeroed record, so the key depends on the ID alone.
  std::memset(record_.data(), 0, record_.size());
  SetRecordId(record_.data(), id);
  table_.Indexes().BuildKey(0, record_.data(), key_.data());
  TIndexPosition at;
  // 0 stands for "not found", and Lookup, Modify and Delete then do nothing.
  if (!table_.Indexes().Tree(0).FindExact(key_.data(), &at)) return 0;
  return at.RecordNo;
}

int64_t TCairnLogStore::Lookup(int32_t id) {
  int32_t n = FindById(id);
  if (n == 0) return 0;
  std::vector<uint8_t> record(record_.size());
  table_.ReadRecord(n, record.data());
  return ReadFields(n, record.data());
}

void TCairnLogStore::Modify(int32_t id, const std::string& title, int16_t priority) {
  int32_t n = FindById(id);
  if (n == 0) return;
  // Reading the stored record first keeps the fields that are not changed.
  table_.ReadRecord(n, record_.data());
  SetString(kTitle, title);
  SetInt(kPriority, priority, 2);
  table_.ModifyRecord(n, record_.data());
}

void TCairnLogStore::Delete(int32_t id) {
  int32_t n = FindById(id);
  if (n != 0) table_.DeleteRecord(n);
}

}  // namespace cairn::bench
