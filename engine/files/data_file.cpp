#include "engine/files/data_file.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "engine/core/cairn_error.h"
#include "engine/core/cipher.h"
#include "engine/core/date_time.h"
#include "engine/core/file_session.h"
#include "engine/files/record_defaults.h"
#include "engine/files/record_header.h"
#include "engine/files/record_validator.h"
#include "engine/files/run_writer.h"
#include "engine/files/table_file_names.h"

namespace cairn {
namespace {

// Read-ahead takes at most this many bytes of records.
constexpr int32_t kReadAheadBytes = 32767;
// A walk along an index reads ahead at most this many records whose numbers
// do not follow one another (each costs a read, with its BLOB values).
constexpr int32_t kScatteredReadAhead = 64;
// Entries a filtered walk may skip between two reads and still be a walk.
constexpr int32_t kWalkGap = 8;
// A scan of many records reads this many bytes at a time, past the cache.
constexpr size_t kScanBytes = 262144;
// Limits of an appended record.
constexpr int64_t kMaxRecordNumber = 100000000;
constexpr int64_t kMaxRecordBytes = 2000000000;

}  // namespace

TDataFile::TDataFile()
    : cache_([this] { WriteRecords(); }, [this](int code) { Raise(code); }),
      locks_(*this, index_file_, *this) {}

TDataFile::~TDataFile() {
  // Pending changes are written by CloseTable; a destructor cannot raise, so
  // here the files are only closed.
  CloseFiles();
}

std::string TDataFile::ComposeFileName(const std::string& name) const {
  return ComposeTableFileName(name, ".DAT");
}

void TDataFile::SetTableName(const std::string& name) {
  SetFileName(name);
  index_file_.SetFileName(name);
  blob_file_.SetFileName(name);
  journal_.SetTableName(name);
  table_name_ = name;
}

const TFormatSettings& TDataFile::FormatSettings() const {
  return locale_ ? locale_->Formats() : TFormatSettings::Fixed();
}

int64_t TDataFile::RecordOffset(int32_t n) const {
  return DataAreaOffset(header_.FieldCount) + int64_t{n - 1} * layout_.RecordSize();
}

void TDataFile::OpenTable(bool repair) {
  if (table_open_) return;
  Open();
  try {
    ReadHeader();
    if (header_.FormatVersion != kFormatVersion) Raise(kErrWrongVersion);
    // A table with a locale keeps its strings in the locale's code page and
    // orders them by its collation; one that ICU does not know cannot be
    // read or ordered at all.
    locale_.reset();
    if (header_.LanguageID != 0) {
      locale_ = TTableLocale::Find(header_.LanguageID, header_.SortID);
      if (!locale_) Raise(kErrLanguageDriver);
    }
    if (header_.Encrypted != 0) CheckPassword();
    ReadDescriptors(repair);
    bool encrypted = header_.Encrypted != 0;

    for (TFileHandler* file :
         {static_cast<TFileHandler*>(&index_file_), static_cast<TFileHandler*>(&blob_file_)}) {
      file->SetExclusive(IsExclusive());
      file->SetReadOnly(IsReadOnly());
      file->SetInMemory(IsInMemory());
      file->SetWriteThrough(IsWriteThrough());
    }
    index_file_.Attach(&layout_, encrypted, locale_.get());
    // Every change goes through the journal, which undoes one that fails.
    index_file_.SetChangesUndoneOnFailure(true);
    index_file_.OpenFile(repair);
    if (header_.BlobFieldCount != 0) OpenBlobFile();
    journal_.Open(*this, index_file_, blob_open_ ? &blob_file_ : nullptr);
    // Nobody else can change an exclusive table or a file that is read-only
    // by attribute: no locks and no checks for them.
    locks_.Configure(!IsExclusive() && !IsReadOnlyByAttribute(),
                     blob_open_ ? &blob_file_ : nullptr);
    for (TFileHandler* file :
         {static_cast<TFileHandler*>(this), static_cast<TFileHandler*>(&index_file_),
          static_cast<TFileHandler*>(&blob_file_)}) {
      file->SetReadGuard(this);
      file->SetWriteGuard(&journal_);
    }
    if (!locks_.Active()) RollBackLeftChangeAtOpen();
    // Another user's write grows the file before it writes the header, so
    // the length is checked under the read lock, against the headers as they
    // stand under it. Taking it rolls back a change left half made.
    if (locks_.TakeReadLock()) ApplyPendingChange();
    if (!repair) CheckFileLength();
    locks_.ReleaseReadLock();
  } catch (...) {
    CloseFiles();
    throw;
  }
  table_open_ = true;
}

void TDataFile::OpenBlobFile() {
  blob_file_.Attach(&layout_, header_.EffectiveBlockSize(), header_.Encrypted != 0);
  blob_file_.OpenFile();
  blob_open_ = true;
}

bool TDataFile::ChangeLeft() {
  return journal_.ChangeLeft();
}

void TDataFile::RollBackLeftChange() {
  // Whose headers were read before this may have seen part of the change;
  // change detection, which follows, compares them with those put back.
  journal_.RollBackLeftChange();
}

void TDataFile::RollBackLeftChangeAtOpen() {
  if (!journal_.ChangeLeft()) return;
  // A file that is read-only by attribute cannot take its old bytes back,
  // and must not be read with part of a change in it.
  if (IsReadOnlyByAttribute()) RaiseError(kErrAccessDenied, journal_.FileName());
  journal_.RollBackLeftChange();
  TLocksSuspended suspended(locks_);
  pending_change_ = TPendingChange::kIndex;
  blob_changed_too_ = blob_open_;
  ApplyPendingChange();
}

bool TDataFile::CheckChanges() {
  if (reload_pending_) {
    reload_pending_ = false;
    pending_change_ = TPendingChange::kIndex;
    blob_changed_too_ = blob_open_;
    return true;
  }
  // The index header first: its change makes every header be read again.
  // A change of the index or the data file resets the BLOB file with them
  // when its counter moved too: the records read again name its values, and
  // a cached block must not be older than the record that leads to it.
  if (index_file_.StoredChangeCount() != index_file_.ChangeCount()) {
    pending_change_ = TPendingChange::kIndex;
    blob_changed_too_ = blob_open_ && blob_file_.StoredChangeCount() != blob_file_.ChangeCount();
  } else if (StoredChangeCount() != header_.ChangeCount) {
    pending_change_ = TPendingChange::kData;
    blob_changed_too_ = blob_open_ && blob_file_.StoredChangeCount() != blob_file_.ChangeCount();
  } else if (blob_open_ && blob_file_.StoredChangeCount() != blob_file_.ChangeCount()) {
    pending_change_ = TPendingChange::kBlob;
  }
  return pending_change_ != TPendingChange::kNone;
}

void TDataFile::ApplyPendingChange() {
  TPendingChange change = pending_change_;
  pending_change_ = TPendingChange::kNone;
  if (change == TPendingChange::kNone) return;
  journal_.ForgetLengths();
  TLocksSuspended suspended(locks_);
  if (change == TPendingChange::kIndex) index_file_.ReadHeader();
  if (change == TPendingChange::kIndex || change == TPendingChange::kData) ReadHeader();
  if (blob_open_ && (change == TPendingChange::kBlob || blob_changed_too_)) blob_file_.ReadHeader();
  blob_changed_too_ = false;
  if (change != TPendingChange::kBlob && change_handler_) change_handler_();
}

TDataFile::TRecordLockHold::TRecordLockHold(TDataFile& file, int32_t n) : file_(file), n_(n) {
  // A record this cursor holds already (an edit) stays locked afterwards.
  if (file_.locks_.HoldsRecordLock(n)) return;
  file_.locks_.LockRecord(n);
  taken_ = file_.locks_.HoldsRecordLock(n);
}

TDataFile::TRecordLockHold::~TRecordLockHold() {
  if (!taken_) return;
  try {
    // Held under the write lock, the record's lock goes with it.
    file_.locks_.UnlockRecordWithWriteLock(n_);
  } catch (const ECairnEngineError&) {
    // The write lock is released next, whatever happens here; a lost unlock
    // also ends with the handle.
  }
}

bool TDataFile::Refresh() {
  return RunOperation([this] {
    bool changed = locks_.TakeReadLock();
    if (changed) ApplyPendingChange();
    return changed;
  });
}

bool TDataFile::ChangedByOthers() {
  if (!table_open_ || !locks_.Active()) return false;
  TLocksSuspended suspended(locks_);
  return index_file_.StoredChangeCount() != index_file_.ChangeCount() ||
         StoredChangeCount() != header_.ChangeCount ||
         (blob_open_ && blob_file_.StoredChangeCount() != blob_file_.ChangeCount());
}

void TDataFile::LockRecord(int32_t n) {
  RunOperation([&] {
    if (locks_.LockRecord(n)) ApplyPendingChange();
  });
}

void TDataFile::UnlockRecord(int32_t n) {
  locks_.UnlockRecord(n);
}

TDataFile::TOperationScope::TOperationScope(TDataFile& file) : file_(file) {
  if (++file_.operation_depth_ != 1 || !file_.locks_.Settings().StrictChangeDetection) return;
  try {
    if (file_.locks_.TakeReadLock()) file_.ApplyPendingChange();
  } catch (...) {
    --file_.operation_depth_;
    file_.ReleaseReadLockAfterFailure();
    throw;
  }
}

void TDataFile::TOperationScope::Finish() {
  assert(file_.operation_depth_ > 0);
  done_ = true;
  if (--file_.operation_depth_ == 0) file_.locks_.ReleaseReadLock();
}

TDataFile::TOperationScope::~TOperationScope() {
  if (done_) return;
  assert(file_.operation_depth_ > 0);
  if (--file_.operation_depth_ == 0) file_.ReleaseReadLockAfterFailure();
}

void TDataFile::ReleaseReadLockAfterFailure() {
  // A failure is under way and is the one to report; an unlock failure here
  // would only hide it.
  try {
    locks_.ReleaseReadLock();
  } catch (const ECairnEngineError&) {
  }
}

void TDataFile::BeforeRead() {
  // A change reads what it wrote: the writes its journal holds are made
  // first.
  if (journal_.HoldsWrites()) journal_.Flush();
  // Reads outside a cursor operation take no lock: every caller that may
  // meet other users wraps its work in RunOperation.
  if (operation_depth_ > 0) locks_.BeforeRead();
}

void TDataFile::ReadHeader() {
  uint8_t bytes[kDataHeaderSize];
  ReadAt(0, bytes, sizeof bytes);
  header_ = DecodeDataHeader(bytes);
  header_modified_ = false;
  cache_.Clear();
  DropReadWindow();
}

int32_t TDataFile::StoredChangeCount() {
  uint8_t bytes[4];
  ReadAt(kChangeCountOffset, bytes, sizeof bytes);
  return LoadI32(bytes);
}

void TDataFile::CheckPassword() {
  std::string password = HeaderPassword(header_);
  TPasswordList& known = TFileSession::Current()->Passwords();
  while (!known.Contains(password)) {
    if (!password_callback_ || !password_callback_()) Raise(kErrPasswordRequired);
  }
}

void TDataFile::ReadDescriptors(bool repair) {
  size_t length = size_t{kFieldDescriptorSize} * header_.FieldCount;
  std::vector<uint8_t> bytes(length);
  ReadAt(DataAreaOffset(0), bytes.data(), length);
  if (header_.Encrypted != 0) Cipher(bytes.data(), length, kRecordCipher);

  std::vector<TFieldDescriptor> fields;
  fields.reserve(header_.FieldCount);
  int running = kFirstFieldOffset;
  bool consistent = true;
  for (int i = 0; i < header_.FieldCount; ++i) {
    TFieldDescriptor field = DecodeFieldDescriptor(bytes.data() + size_t{kFieldDescriptorSize} * i);
    if (field.IsAutoInc()) {
      consistent = consistent && field.Offset == kRecordIDOffset;
    } else if (field.IsComputed()) {
      consistent = consistent && field.Offset == 0;
    } else {
      consistent = consistent && field.Offset == running;
      running += field.PhysSize + 1;
    }
    consistent = consistent && field.FieldNo == i + 1;
    fields.push_back(std::move(field));
  }
  consistent = consistent && header_.RecordSize == running;
  if (!consistent && !repair) Raise(kErrHeaderCorrupt);
  layout_ = TRecordLayout(std::move(fields), header_.RecordSize);
  layout_.SetLocale(locale_.get());
  cache_.Configure(header_.RecordSize);
}

void TDataFile::CheckFileLength() {
  int64_t data_start = DataAreaOffset(header_.FieldCount);
  int64_t length = Size();
  int64_t record_size = header_.RecordSize;
  int64_t records = length > data_start ? (length - data_start) / record_size : 0;
  if (length > data_start && (length - data_start) % record_size != 0) Raise(kErrHeaderCorrupt);
  if (length < data_start || records + 1 != header_.NextRecordNo) Raise(kErrHeaderCorrupt);
}

void TDataFile::CloseTable() {
  if (!table_open_) return;
  try {
    if (!IsReadOnly()) WriteBack();
  } catch (...) {
    CloseFiles();
    throw;
  }
  CloseFiles();
}

void TDataFile::CloseFiles() {
  // Locks go before the handles: record locks, read lock, write lock.
  locks_.ReleaseAll();
  locks_.Configure(false, nullptr);
  if (blob_open_) blob_file_.CloseFile();
  blob_open_ = false;
  journal_.Close();
  index_file_.CloseFile();
  Close();
  cache_.Clear();
  DropReadWindow();
  header_modified_ = false;
  table_open_ = false;
}

void TDataFile::RequireField(int field_no) const {
  if (!layout_.HasField(field_no))
    RaiseError(kErrInvalidField, FileName(), std::to_string(field_no));
}

const TFieldDescriptor& TDataFile::FieldDescriptor(int field_no) const {
  RequireField(field_no);
  return layout_.Field(field_no);
}

const TFieldDescriptor& TDataFile::FieldDescriptor(std::string_view name) const {
  return layout_.Field(FieldNumber(name));
}

int TDataFile::FieldNumber(std::string_view name) const {
  int field_no = layout_.FindField(name);
  if (field_no == 0) RaiseError(kErrInvalidField, FileName(), name);
  return field_no;
}

bool TDataFile::GetField(const uint8_t* record, int field_no, uint8_t* value) const {
  RequireField(field_no);
  return layout_.GetField(record, field_no, value, blob_open_ ? &blob_file_ : nullptr);
}

void TDataFile::SetField(uint8_t* record, int field_no, const uint8_t* value) const {
  RequireField(field_no);
  layout_.SetField(record, field_no, value, blob_open_ ? &blob_file_ : nullptr);
}

void TDataFile::InitRecord(uint8_t* record) const {
  cairn::InitRecord(layout_, record, FormatSettings());
}

void TDataFile::ValidateRecord(const uint8_t* record) const {
  cairn::ValidateRecord(layout_, record, FormatSettings(), FileName(),
                        blob_open_ ? &blob_file_ : nullptr, locale_.get());
}

void TDataFile::RequireWritable() const {
  if (IsReadOnly()) Raise(kErrAccessDenied);
}

int32_t TDataFile::ReadAheadLimit() const {
  int32_t per_read = std::max(1, kReadAheadBytes / std::max(1, layout_.RecordSize()));
  // Records read ahead enter the cache; they must leave room for the others.
  int32_t room = std::max<int32_t>(1, static_cast<int32_t>(cache_.Capacity() / 2));
  return std::min(per_read, room);
}

TRecord* TDataFile::CachedRecord(int32_t n) {
  if (n < 1 || n > PhysicalRecordCount()) Raise(kErrRecordNotFound);
  if (TRecord* record = cache_.Find(n)) return record;
  if (!InReadWindow(n)) {
    // Read ahead only for a miss just past either end of the last read: a
    // walk in physical order (or its filtered view) goes on there, while a
    // lookup reads its own record alone.
    int32_t limit = std::max(1, kReadAheadBytes / std::max(1, layout_.RecordSize()));
    int32_t window_end = window_first_ + window_count_;
    if (window_count_ > 0 && n >= window_end && n - window_end < limit) {
      ReadAhead(n, limit);
    } else if (window_count_ > 0 && n < window_first_ && window_first_ - n <= limit) {
      int32_t first = std::max(1, n - limit + 1);
      ReadAhead(first, n - first + 1);
    } else {
      ReadAhead(n, 1);
    }
  }
  // From the bytes of the last read: a neighbour read with an earlier record
  // enters the cache only when it is used. They are taken out first: making
  // room in a cache full of modified records writes them back, which drops
  // the window.
  size_t record_size = static_cast<size_t>(layout_.RecordSize());
  const uint8_t* stored = window_.data() + record_size * static_cast<size_t>(n - window_first_);
  taken_.assign(stored, stored + record_size);
  TRecord* record = cache_.Add(n, true);
  FillFromStored(record, taken_.data());
  return record;
}

void TDataFile::FillFromStored(TRecord* record, const uint8_t* stored) {
  size_t record_size = record->bytes.size();
  std::memcpy(record->bytes.data(), stored, record_size);
  if (header_.Encrypted != 0) Cipher(record->bytes.data(), record_size, kRecordCipher);
  if (!RecordIsDeleted(record->bytes.data())) SetRecordNumber(record->bytes.data(), record->number);
}

void TDataFile::ReadAhead(int32_t n, int32_t count) {
  if (n < 1 || n > PhysicalRecordCount()) return;
  count = std::min(count, PhysicalRecordCount() - n + 1);
  if (count < 1) return;
  size_t record_size = static_cast<size_t>(layout_.RecordSize());
  window_.resize(record_size * static_cast<size_t>(count));
  DropReadWindow();
  ReadAt(RecordOffset(n), window_.data(), window_.size());
  window_first_ = n;
  window_count_ = count;
}

int32_t TDataFile::ScanChunkRecords() const {
  return std::max<int32_t>(1, static_cast<int32_t>(kScanBytes / layout_.RecordSize()));
}

void TDataFile::ReadScanChunk(int32_t first, int32_t last, std::vector<uint8_t>& chunk) {
  chunk.resize(static_cast<size_t>(layout_.RecordSize()) * static_cast<size_t>(last - first + 1));
  ReadAt(RecordOffset(first), chunk.data(), chunk.size());
}

const uint8_t* TDataFile::ScannedRecord(int32_t n, const uint8_t* stored,
                                        std::vector<uint8_t>& copy) {
  if (TRecord* cached = cache_.Find(n)) return cached->bytes.data();
  const size_t record_size = static_cast<size_t>(layout_.RecordSize());
  copy.assign(stored, stored + record_size);
  if (header_.Encrypted != 0) Cipher(copy.data(), record_size, kRecordCipher);
  if (!RecordIsDeleted(copy.data())) SetRecordNumber(copy.data(), n);
  return copy.data();
}

void TDataFile::DropReadWindow() {
  window_first_ = 0;
  window_count_ = 0;
}

void TDataFile::ReadRecordAlongIndex(TIndexTree& tree, const TIndexPosition& at, bool forward,
                                     uint8_t* record) {
  RunOperation([&] { ReadAlongIndex(tree, at, forward, record); });
}

void TDataFile::ReadAlongIndex(TIndexTree& tree, const TIndexPosition& at, bool forward,
                               uint8_t* record) {
  int32_t n = at.RecordNo;
  // An entry of a damaged index may name any number.
  if (n < 1 || n > PhysicalRecordCount()) Raise(kErrRecordNotFound);
  // A walk: the entry follows the last one read along this index closely in
  // the direction of travel (a filtered view skips some), or the walk starts
  // at an end of the index. Anything else is a lookup.
  int32_t step = forward ? at.Position - walk_position_ : walk_position_ - at.Position;
  bool walking = (tree.Index() == walk_index_ && step >= 1 && step <= kWalkGap) ||
                 (forward ? at.Position == 1 : at.Position == tree.EntryCount());
  walk_index_ = tree.Index();
  walk_position_ = at.Position;
  if (!cache_.Contains(n) && !InReadWindow(n)) {
    if (walking) {
      ReadAheadAlongIndex(tree, at, forward);
    } else {
      ReadAhead(n, 1);
    }
  }
  CopyRecord(n, record);
}

void TDataFile::ReadAheadAlongIndex(TIndexTree& tree, const TIndexPosition& at, bool forward) {
  // The records the next entries name, in one operation: one read lock and
  // one change check for all of them. Consecutive numbers come with one
  // read each run; scattered ones are read one by one, at most
  // kScatteredReadAhead of them, and their BLOB values come in too.
  const int32_t limit = ReadAheadLimit();
  const int32_t step = forward ? 1 : -1;
  const int32_t n = at.RecordNo;
  std::vector<int32_t> numbers{n};
  int32_t entries = 1;
  bool consecutive = true;
  TIndexPosition probe = at;
  while (entries < limit && (consecutive || entries < kScatteredReadAhead) &&
         (forward ? tree.Next(probe) : tree.Prior(probe))) {
    int32_t m = probe.RecordNo;
    consecutive = consecutive && m == n + step * entries;
    ++entries;
    if (m >= 1 && m <= PhysicalRecordCount() && !cache_.Contains(m)) numbers.push_back(m);
  }
  if (consecutive) {
    // One read for the run, whose neighbours enter the cache only when used.
    ReadAhead(forward ? n : n - entries + 1, entries);
    return;
  }
  ReadRecordsAhead(std::move(numbers));
}

void TDataFile::ReadRecordsAhead(std::vector<int32_t> numbers) {
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  const size_t record_size = static_cast<size_t>(layout_.RecordSize());
  std::vector<TBlobFile::TValueRef> blobs;
  std::vector<uint8_t>& run = scratch_;
  // Scattered records are each a wait on memory: asking for all of them
  // first lets those waits overlap.
  for (int32_t n : numbers) {
    if (n >= 1 && n <= PhysicalRecordCount()) WillRead(RecordOffset(n), record_size);
  }
  for (size_t first = 0; first < numbers.size();) {
    size_t last = first + 1;
    while (last < numbers.size() && numbers[last] == numbers[last - 1] + 1)
      ++last;
    if (numbers[first] < 1 || numbers[last - 1] > PhysicalRecordCount()) {
      first = last;
      continue;
    }
    run.resize(record_size * (last - first));
    ReadAt(RecordOffset(numbers[first]), run.data(), run.size());
    for (size_t i = first; i < last; ++i) {
      // Read ahead of their use: never in place of a changed record, and a
      // cached record may be newer than the file.
      if (cache_.Contains(numbers[i])) continue;
      TRecord* cached = cache_.AddIfRoom(numbers[i]);
      if (cached == nullptr) break;
      FillFromStored(cached, run.data() + record_size * (i - first));
      if (!blob_open_ || RecordIsDeleted(cached->bytes.data())) continue;
      for (int field_no : layout_.BlobFields()) {
        const TFieldDescriptor& field = layout_.Field(field_no);
        int32_t reference = LoadI32(cached->bytes.data() + field.Offset + 1);
        if (cached->bytes[field.Offset] != 0 && reference > 0) {
          blobs.push_back({reference, numbers[i]});
        }
      }
    }
    first = last;
  }
  if (!blobs.empty()) blob_file_.ReadAheadValues(std::move(blobs));
}

void TDataFile::ReadRecord(int32_t n, uint8_t* record) {
  RunOperation([&] { CopyRecord(n, record); });
}

void TDataFile::CopyRecord(int32_t n, uint8_t* record) {
  TRecord* cached = CachedRecord(n);
  std::memcpy(record, cached->bytes.data(), cached->bytes.size());
}

void TDataFile::RequireLive(int32_t n) {
  RequireRecord(n, 0);
}

void TDataFile::RequireRecord(int32_t n, int32_t record_id) {
  // Under the write lock the slot shows what is stored now: another user may
  // have deleted the record and reused its slot since the caller looked.
  const uint8_t* stored = CachedRecord(n)->bytes.data();
  if (RecordIsDeleted(stored) || (record_id != 0 && RecordIdOf(stored) != record_id)) {
    Raise(kErrRecordNotFound);
  }
}

int32_t TDataFile::NextRecordID() {
  int32_t id = header_.LastRecordID >= kMaxRecordID ? 1 : header_.LastRecordID + 1;
  header_.LastRecordID = id;
  MarkHeaderModified();
  return id;
}

int32_t TDataFile::AllocateRecord(int32_t record_id, const uint8_t* fields,
                                  std::vector<uint8_t>* reused) {
  int32_t n;
  TRecord* record;
  reused->clear();
  if (header_.FirstFreeRecord != 0 && index_file_.HasPrimaryIndex()) {
    n = header_.FirstFreeRecord;
    record = CachedRecord(n);
    if (!RecordIsDeleted(record->bytes.data())) Raise(kErrRecordBuffersCorrupt);
    *reused = record->bytes;
    header_.FirstFreeRecord = RecordNumberOf(record->bytes.data());
  } else {
    n = header_.NextRecordNo;
    if (int64_t{n} + 1 > kMaxRecordNumber || int64_t{n} * layout_.RecordSize() > kMaxRecordBytes) {
      Raise(kErrFileFull);
    }
    header_.NextRecordNo = n + 1;
    record = cache_.Add(n);
  }
  uint8_t* bytes = record->bytes.data();
  std::memset(bytes, 0, record->bytes.size());
  SetRecordDeleted(bytes, false);
  SetRecordNumber(bytes, n);
  SetRecordId(bytes, record_id);
  std::memcpy(bytes + kRecordHeaderSize, fields + kRecordHeaderSize,
              record->bytes.size() - kRecordHeaderSize);
  cache_.MarkModified(record);
  MarkHeaderModified();
  return n;
}

void TDataFile::SaveBlobValues(TRecord* record) {
  if (!blob_open_) return;
  // The cached record receives the first-block offsets; the caller's buffer
  // still names the open values.
  blob_file_.SaveRecordValues(record->bytes.data(), record->number, &blob_states_);
}

void TDataFile::CloseBlobValues(uint8_t* caller_record) {
  if (blob_open_) blob_file_.CloseRecordValues(caller_record);
}

template <typename TRead>
int TDataFile::ReadBlobOperation(uint8_t* record, int32_t n, int field_no, TRead&& read) {
  if (!blob_open_) return kErrInvalidBlobField;
  bool again = false;
  return RunOperation([&] {
    // A first run that found a change raised before it read anything: the
    // reference it followed may name a chain another user has freed since.
    if (again) RefreshBlobReference(record, n, field_no);
    again = true;
    return read();
  });
}

void TDataFile::RefreshBlobReference(uint8_t* record, int32_t n, int field_no) {
  if (!layout_.HasField(field_no)) return;
  const TFieldDescriptor& field = layout_.Field(field_no);
  // An open value is read from memory; the first read reports a field that
  // is no BLOB.
  if (field.FieldType != TypeBlob || LoadI32(record + field.Offset + 1) < 0) return;
  std::vector<uint8_t> stored(static_cast<size_t>(layout_.RecordSize()));
  bool same = n >= 1 && n <= PhysicalRecordCount();
  if (same) {
    CopyRecord(n, stored.data());
    same = !RecordIsDeleted(stored.data()) && RecordIdOf(stored.data()) == RecordIdOf(record);
  }
  if (same) {
    // The null flag and the reference together, as stored.
    std::memcpy(record + field.Offset, stored.data() + field.Offset, size_t{1} + field.PhysSize);
  } else {
    layout_.SetField(record, field_no, nullptr);
  }
}

int TDataFile::OpenBlobValue(uint8_t* record, int32_t n, int field_no, TBlobOpenMode mode) {
  return ReadBlobOperation(record, n, field_no,
                           [&] { return blob_file_.OpenValue(record, n, field_no, mode); });
}

int TDataFile::ReadBlobValue(uint8_t* record, int32_t n, int field_no, std::string* value) {
  return ReadBlobOperation(record, n, field_no,
                           [&] { return blob_file_.ReadWholeValue(record, n, field_no, value); });
}

void TDataFile::CommitChange() {
  WriteBack(true);
  journal_.Commit();
}

void TDataFile::UndoFailedChange() {
  // Nothing of the change stays: the journal puts back what it wrote, and
  // the headers and caches are read again from the files as they now are.
  try {
    journal_.RollBack();
    ReadHeader();
    index_file_.ReadHeader();
    if (blob_open_) blob_file_.ReadHeader();
  } catch (const ECairnEngineError&) {
    // The files could not be put back or read (a lost share): the journal
    // still holds the change, and the next lock rolls it back and reads
    // every header again.
    reload_pending_ = true;
  }
  if (blob_open_) blob_file_.RestoreValueStates(blob_states_);
  blob_states_.clear();
}

int32_t TDataFile::InsertRecord(uint8_t* record) {
  RequireWritable();
  ValidateRecord(record);
  return RunUnderWriteLock([&] { return InsertLocked(record); });
}

int32_t TDataFile::InsertLocked(uint8_t* record) {
  int32_t id = NextRecordID();
  std::vector<uint8_t> reused;
  int32_t n = AllocateRecord(id, record, &reused);
  TRecord* stored = cache_.Find(n);
  TRecordPin pin(cache_, stored);
  TRecordLockHold slot(*this, n);
  // Every unique index is checked before any key is added.
  index_file_.InsertRecordKeys(stored->bytes.data(), n, reused.empty() ? nullptr : reused.data());
  SaveBlobValues(stored);
  index_file_.AdjustLiveRecordCount(1);
  CommitChange();
  CloseBlobValues(record);
  std::memcpy(record, stored->bytes.data(), stored->bytes.size());
  return n;
}

void TDataFile::ModifyRecord(int32_t n, uint8_t* record) {
  RequireWritable();
  ValidateRecord(record);
  RunUnderWriteLock([&] { ModifyLocked(n, record); });
}

void TDataFile::PostEdit(int32_t n, uint8_t* record) {
  RequireWritable();
  ValidateRecord(record);
  RunUnderWriteLock([&] {
    ModifyLocked(n, record);
    locks_.UnlockRecordWithWriteLock(n);
  });
}

void TDataFile::ModifyLocked(int32_t n, uint8_t* record) {
  RequireRecord(n, RecordIdOf(record));
  TRecord* stored = CachedRecord(n);
  TRecordPin pin(cache_, stored);
  std::vector<uint8_t> previous = stored->bytes;
  std::memcpy(stored->bytes.data() + kRecordHeaderSize, record + kRecordHeaderSize,
              stored->bytes.size() - kRecordHeaderSize);
  cache_.MarkModified(stored);
  // Only the keys that changed are replaced; a duplicate changes nothing.
  index_file_.UpdateRecordKeys(previous.data(), stored->bytes.data(), n);
  SaveBlobValues(stored);
  CommitChange();
  CloseBlobValues(record);
  std::memcpy(record, stored->bytes.data(), stored->bytes.size());
}

void TDataFile::FreeBlobValues(uint8_t* record, int32_t n) {
  if (!blob_open_) return;
  for (int field_no : layout_.BlobFields()) {
    const TFieldDescriptor& field = layout_.Field(field_no);
    int32_t reference = LoadI32(record + field.Offset + 1);
    if (record[field.Offset] != 0 && reference > 0) blob_file_.FreeValue(reference, n);
    layout_.SetField(record, field_no, nullptr);
  }
}

void TDataFile::DeleteRecord(int32_t n, int32_t record_id, const std::function<void()>& then) {
  RequireWritable();
  RunUnderWriteLock([&] {
    DeleteLocked(n, record_id);
    if (then) then();
  });
}

void TDataFile::DeleteLocked(int32_t n, int32_t record_id) {
  RequireRecord(n, record_id);
  TRecordLockHold hold(*this, n);
  TRecord* stored = CachedRecord(n);
  TRecordPin pin(cache_, stored);
  uint8_t* bytes = stored->bytes.data();
  index_file_.DeleteRecordKeys(bytes, n);
  FreeBlobValues(bytes, n);
  SetRecordDeleted(bytes, true);
  bool chained = header_.FirstFreeRecord != 0 && index_file_.HasPrimaryIndex();
  SetRecordNumber(bytes, chained ? header_.FirstFreeRecord : 0);
  header_.FirstFreeRecord = n;
  cache_.MarkModified(stored);
  MarkHeaderModified();
  index_file_.AdjustLiveRecordCount(-1);
  CommitChange();
}

void TDataFile::WriteRecords() {
  size_t record_size = static_cast<size_t>(layout_.RecordSize());
  // The records read ahead may be older than what is written now.
  DropReadWindow();
  WriteInRuns(
      *this, cache_.ModifiedRecords(), record_size,
      [this](const TRecord* record) { return RecordOffset(record->number); },
      [this, record_size](const TRecord* record, uint8_t* bytes) {
        std::memcpy(bytes, record->bytes.data(), record_size);
        // Each record is a cipher stream of its own.
        if (header_.Encrypted != 0) Cipher(bytes, record_size, kRecordCipher);
      });
  cache_.MarkAllClean();
}

void TDataFile::WriteHeader(bool force) {
  if (!header_modified_ && !force) return;
  header_.ChangeCount = static_cast<int32_t>(static_cast<uint32_t>(header_.ChangeCount) + 1);
  header_.LastUpdate = ToRuntimeDateTime(LocalNow()) - kDateDelta;
  header_.HeaderModified = header_modified_ ? 1 : 0;
  uint8_t bytes[kDataHeaderSize];
  EncodeDataHeader(header_, bytes);
  WriteAt(0, bytes, sizeof bytes);
  header_modified_ = false;
}

TDataHeader& TDataFile::HeaderForRepair() {
  MarkHeaderModified();
  return header_;
}

void TDataFile::SetFieldsForRepair(std::vector<TFieldDescriptor> fields) {
  cache_.Clear();
  DropReadWindow();
  layout_ = TRecordLayout(std::move(fields), header_.RecordSize);
  layout_.SetLocale(locale_.get());
  cache_.Configure(header_.RecordSize);
}

void TDataFile::WriteDescriptors() {
  const std::vector<TFieldDescriptor>& fields = layout_.Fields();
  size_t length = size_t{kFieldDescriptorSize} * fields.size();
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < fields.size(); ++i)
    EncodeFieldDescriptor(fields[i], bytes.data() + size_t{kFieldDescriptorSize} * i);
  if (header_.Encrypted != 0) Cipher(bytes.data(), length, kRecordCipher);
  WriteAt(DataAreaOffset(0), bytes.data(), length);
}

void TDataFile::StoreRecord(int32_t n, const uint8_t* record) {
  TRecord* stored = CachedRecord(n);
  std::memcpy(stored->bytes.data(), record, stored->bytes.size());
  cache_.MarkModified(stored);
}

void TDataFile::OpenBlobFileForRepair() {
  if (!blob_open_ && header_.BlobFieldCount != 0) OpenBlobFile();
}

void TDataFile::WriteBack(bool force_headers) {
  WriteRecords();
  WriteHeader(force_headers);
  index_file_.WriteBack(false);
  if (blob_open_) blob_file_.WriteBack(force_headers);
}

}  // namespace cairn
