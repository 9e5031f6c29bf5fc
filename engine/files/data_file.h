// TDataFile: an open table. It owns the data file (.DAT) itself and, through
// it, the table's index file and BLOB file, the record cache and the header.
//
// The data file is a 127-byte header, one 768-byte descriptor per field, then
// fixed-length records numbered from 1 in file order. Records are changed in
// the cache and reach the file at write-back, in the order: records, data
// header, index file, BLOB file. Every change (insert, modify, delete) goes
// through the table's journal (change_journal.h), so that it reaches the
// three files whole or not at all.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/cairn_error.h"
#include "engine/core/file_handler.h"
#include "engine/core/format_settings.h"
#include "engine/core/table_locale.h"
#include "engine/core/table_locks.h"
#include "engine/files/blob_file.h"
#include "engine/files/change_journal.h"
#include "engine/files/data_header.h"
#include "engine/files/index_file.h"
#include "engine/files/record_cache.h"
#include "engine/files/record_header.h"
#include "engine/files/record_layout.h"

namespace cairn {

class TDataFile : public TFileHandler, public TReadGuard, private TLockedTable {
 public:
  TDataFile();
  ~TDataFile() override;

  std::string ComposeFileName(const std::string& name) const override;

  // One table name gives the names of all three files.
  void SetTableName(const std::string& name);
  const std::string& TableName() const { return table_name_; }

  // Asked while the session does not know an encrypted table's password:
  // true to try again (after adding a password), false to give up.
  void SetPasswordCallback(std::function<bool()> callback) {
    password_callback_ = std::move(callback);
  }

  // Opens the data file, checks it, then opens the index file and (when the
  // table has BLOB fields) the BLOB file. With `repair`, only the version,
  // locale and password checks are made. On failure every file is closed.
  void OpenTable(bool repair = false);
  // Writes back what is pending and closes the three files.
  void CloseTable();
  bool IsTableOpen() const { return table_open_; }

  const TDataHeader& Header() const { return header_; }
  const TRecordLayout& Layout() const { return layout_; }
  TIndexFile& Indexes() { return index_file_; }
  // The BLOB file, or nullptr when the table has no BLOB fields.
  TBlobFile* Blobs() { return blob_open_ ? &blob_file_ : nullptr; }

  // Field descriptors by number or name; 9985 when there is no such field.
  const TFieldDescriptor& FieldDescriptor(int field_no) const;
  const TFieldDescriptor& FieldDescriptor(std::string_view name) const;
  int FieldNumber(std::string_view name) const;

  // Field values of a record buffer: PhysSize bytes in the stored form.
  bool GetField(const uint8_t* record, int field_no, uint8_t* value) const;
  // `value` nullptr sets the field null.
  void SetField(uint8_t* record, int field_no, const uint8_t* value) const;
  // A new record buffer: zero, then the field defaults.
  void InitRecord(uint8_t* record) const;
  // Required, minimum and maximum checks (9732, 9730, 9731).
  void ValidateRecord(const uint8_t* record) const;

  // Live and deleted records together: NextRecordNo - 1.
  int32_t PhysicalRecordCount() const { return header_.NextRecordNo - 1; }
  int32_t LiveRecordCount() const { return index_file_.LiveRecordCount(); }
  int RecordSize() const { return layout_.RecordSize(); }

  // Copies physical record `n` into `record` (RecordSize bytes). A record not
  // in the cache is read together with the records after it.
  void ReadRecord(int32_t n, uint8_t* record);
  // Copies the record an index walk stands on. A record not in the cache is
  // read together with the records the following entries name (in the
  // direction of travel) while their numbers run on consecutively.
  void ReadRecordAlongIndex(TIndexTree& tree, const TIndexPosition& at, bool forward,
                            uint8_t* record);
  // Visits records first ... last that `wanted(n)` names, in order, reading
  // many at a time without filling the record cache (a filter's record
  // scan): `visit(n, bytes)`, the bytes valid during the call only. One
  // operation. A template, so that the tests of a million records are not a
  // million indirect calls.
  template <typename TWanted, typename TVisit>
  void ScanRecords(int32_t first, int32_t last, TWanted&& wanted, TVisit&& visit);
  // Reads records n ... n + count - 1 with one read; each enters the record
  // cache when it is first used (cached records are never replaced).
  void ReadAhead(int32_t n, int32_t count);
  // Brings records `numbers` and their BLOB values into the caches, as far
  // as free or clean room allows, with one read per run of consecutive
  // numbers: inside one operation, so under one read lock and one change
  // check. Cached records stay as they are.
  void ReadRecordsAhead(std::vector<int32_t> numbers);

  // A BLOB value of the record buffer `record` (physical record `n`), as
  // TBlobFile::OpenValue and ReadWholeValue give it, read as one cursor
  // operation: blocks that are not cached come from the file under the read
  // lock. When taking it finds another user's change, the buffer's reference
  // may name a chain that is gone: it is first brought up to date from the
  // record as now stored (no value when that slot no longer holds the same
  // record), and the value is read from there.
  [[nodiscard]] int OpenBlobValue(uint8_t* record, int32_t n, int field_no, TBlobOpenMode mode);
  [[nodiscard]] int ReadBlobValue(uint8_t* record, int32_t n, int field_no, std::string* value);

  // Inserts `record` as a new record: validates it, hands out its record ID,
  // chooses its slot, saves its open BLOB values and writes back. The buffer
  // receives the stored record (ID, record number, BLOB offsets). Returns the
  // physical record number. A failure leaves nothing behind.
  int32_t InsertRecord(uint8_t* record);
  // Replaces the fields of live record `n` by those of `record`.
  void ModifyRecord(int32_t n, uint8_t* record);
  // ModifyRecord for an edit that holds the record's lock: once the record
  // is stored, the lock goes with the write lock. A failure keeps it.
  void PostEdit(int32_t n, uint8_t* record);
  // Deletes live record `n`: frees its BLOB values and puts it on the free
  // chain. With `record_id`, the slot must still hold that record (8710
  // otherwise), as a modify's buffer must hold the stored record's ID.
  // `then`, when given, runs after the delete is written and before the
  // write lock is released (reads inside it need no lock of their own).
  void DeleteRecord(int32_t n, int32_t record_id = 0, const std::function<void()>& then = {});

  // Writes modified records, the data header, the index file and the BLOB
  // file. `force_headers` writes the headers even when unchanged. Within a
  // change the journal holds the writes until the change commits.
  void WriteBack(bool force_headers = false);
  // Writes the data header when modified, or always with `force`.
  void WriteHeader(bool force);
  // The ChangeCount stored in the file now.
  int32_t StoredChangeCount();
  // Re-reads the data header and drops every cached record.
  void ReadHeader();

  // The formats default and limit texts are read with.
  const TFormatSettings& FormatSettings() const;
  // The table's locale while it is open, or nullptr for a table without one
  // (its strings are UTF-8 and compare by bytes).
  const TTableLocale* Locale() const { return locale_.get(); }

  // Locking and change detection. The settings may change at any time.
  TTableLocks& Locks() { return locks_; }
  TLockSettings& LockSettings() { return locks_.Settings(); }
  // Told after another user's change was found and the caches were reset,
  // so that a cursor can go back to the record it stood on.
  void SetChangeHandler(std::function<void()> handler) { change_handler_ = std::move(handler); }

  // Runs one cursor operation. Reads inside it take the read lock when they
  // must go to the files (every operation, from its start, with
  // StrictChangeDetection); when that finds another user's change, the caches
  // are reset and the operation starts again. The read lock is released when
  // the outermost operation ends.
  template <typename TOperation>
  auto RunOperation(TOperation&& operation) -> decltype(operation());
  // Runs `change` under the table's write lock, released on every path.
  template <typename TChange>
  auto RunUnderWriteLock(TChange&& change) -> decltype(change());

  // The read lock and change detection now (refresh): true when the table
  // had changed; the caches are then reset.
  bool Refresh();
  // Whether another user changed the table since this cursor last looked:
  // the change counters the three files hold now against those this cursor
  // holds, read without a lock (a small read each, nothing else). A hint for
  // a view that follows the table; Refresh then brings the caches up to
  // date under the read lock. Never true for a table nobody else can
  // change (exclusive, or read-only by attribute).
  bool ChangedByOthers();
  // Takes the record lock of live record n (10258 when another user holds it
  // after the retries); the matching unlock releases it.
  void LockRecord(int32_t n);
  void UnlockRecord(int32_t n);

  // Repair (a table opened with `repair`, exclusively). The header held in
  // memory, marked modified so that it is written at close.
  TDataHeader& HeaderForRepair();
  // Replaces the field descriptors and takes RecordSize from the header;
  // drops every cached record.
  void SetFieldsForRepair(std::vector<TFieldDescriptor> fields);
  // Writes the field descriptors held in memory.
  void WriteDescriptors();
  // Stores `record` as physical record n (written back at close).
  void StoreRecord(int32_t n, const uint8_t* record);
  // Opens the BLOB file when the header now names BLOB fields and it is not
  // open yet.
  void OpenBlobFileForRepair();
  // Closes the three files without writing anything back (a failed repair).
  void DiscardTable() { CloseFiles(); }

 private:
  void CheckPassword();
  void ReadDescriptors(bool repair);
  void CheckFileLength();
  void OpenBlobFile();
  void CloseFiles();
  void RequireField(int field_no) const;
  void RequireWritable() const;
  void RequireLive(int32_t n);
  TRecord* CachedRecord(int32_t n);
  int32_t NextRecordID();
  // Chooses the slot of a new record and fills it; `reused` receives the
  // deleted record whose slot was taken (empty when appended).
  int32_t AllocateRecord(int32_t record_id, const uint8_t* fields, std::vector<uint8_t>* reused);
  // A change's end: everything written back and the journal cleared.
  void CommitChange();
  // A change failed: the files go back to what they held before it, and
  // what it left in memory is read again from them.
  void UndoFailedChange();
  void DropReadWindow();
  bool InReadWindow(int32_t n) const {
    return n >= window_first_ && n < window_first_ + window_count_;
  }
  // Runs `read` (a BLOB value read of field `field_no` of `record`) as a
  // cursor operation; a run after a change was found refreshes the reference.
  template <typename TRead>
  int ReadBlobOperation(uint8_t* record, int32_t n, int field_no, TRead&& read);
  void RefreshBlobReference(uint8_t* record, int32_t n, int field_no);
  // Saves the open BLOB values of the record being posted into `record`;
  // once the change is committed, the caller's buffer closes them.
  void SaveBlobValues(TRecord* record);
  void CloseBlobValues(uint8_t* caller_record);
  void FreeBlobValues(uint8_t* record, int32_t n);
  void WriteRecords();
  int64_t RecordOffset(int32_t n) const;
  void MarkHeaderModified() { header_modified_ = true; }

  // What change detection found: which headers must be read again.
  enum class TPendingChange { kNone, kIndex, kData, kBlob };
  bool CheckChanges() override;
  bool ChangeLeft() override;
  void RollBackLeftChange() override;
  // A table that takes no locks looks for a change left half made when it
  // opens.
  void RollBackLeftChangeAtOpen();
  void ApplyPendingChange();
  class TOperationScope;
  // Holds the record lock of a record an insert or delete changes, unless
  // this cursor holds it already.
  class TRecordLockHold {
   public:
    TRecordLockHold(TDataFile& file, int32_t n);
    ~TRecordLockHold();
    TRecordLockHold(const TRecordLockHold&) = delete;
    TRecordLockHold& operator=(const TRecordLockHold&) = delete;

   private:
    TDataFile& file_;
    int32_t n_;
    bool taken_ = false;
  };
  int32_t InsertLocked(uint8_t* record);
  void ModifyLocked(int32_t n, uint8_t* record);
  void DeleteLocked(int32_t n, int32_t record_id);
  void RequireRecord(int32_t n, int32_t record_id);
  void CopyRecord(int32_t n, uint8_t* record);
  void ReadAlongIndex(TIndexTree& tree, const TIndexPosition& at, bool forward, uint8_t* record);
  void ReadAheadAlongIndex(TIndexTree& tree, const TIndexPosition& at, bool forward);
  // Record scans: records per read; one read of records first ... last;
  // record n of a scan as it is kept in memory (the cached record when
  // there is one, else `stored` deciphered and numbered, in `copy`).
  int32_t ScanChunkRecords() const;
  void ReadScanChunk(int32_t first, int32_t last, std::vector<uint8_t>& chunk);
  const uint8_t* ScannedRecord(int32_t n, const uint8_t* stored, std::vector<uint8_t>& copy);
  // Records one read ahead may bring into the cache.
  int32_t ReadAheadLimit() const;
  // `record` (its number set) takes the stored bytes `stored`, deciphered.
  void FillFromStored(TRecord* record, const uint8_t* stored);
  void ReleaseReadLockAfterFailure();
  void BeforeRead() override;

  std::string table_name_;
  std::function<bool()> password_callback_;
  TDataHeader header_;
  bool header_modified_ = false;
  TRecordLayout layout_;
  TRecordCache cache_;
  // The bytes of the last read-ahead, records window_first_ ... + count - 1
  // as stored; they enter the cache when used. Dropped whenever records are
  // written or the cache is cleared, so they are never older than the file.
  std::vector<uint8_t> window_;
  std::vector<uint8_t> taken_;  // a record taken out of the window
  int32_t window_first_ = 0;
  int32_t window_count_ = 0;
  std::vector<uint8_t> scratch_;
  // The index and the rank of the entry the last read along an index stood
  // on, which tells a walk from a lookup.
  int walk_index_ = -1;
  int32_t walk_position_ = 0;
  // Declared before the index file, which keeps a pointer to it.
  std::shared_ptr<const TTableLocale> locale_;
  TIndexFile index_file_;
  TBlobFile blob_file_;
  bool blob_open_ = false;
  bool table_open_ = false;
  TChangeJournal journal_;
  TTableLocks locks_;
  TPendingChange pending_change_ = TPendingChange::kNone;
  // A failed change could not be undone or read back: every header is read
  // again at the next lock.
  bool reload_pending_ = false;
  // The open BLOB values as they were before the change under way saved them.
  TBlobFile::TValueStates blob_states_;
  bool blob_changed_too_ = false;
  int operation_depth_ = 0;
  std::function<void()> change_handler_;
};

// One cursor operation in progress (operations nest; the outermost one owns
// the read lock it may have taken).
class TDataFile::TOperationScope {
 public:
  explicit TOperationScope(TDataFile& file);
  ~TOperationScope();
  TOperationScope(const TOperationScope&) = delete;
  TOperationScope& operator=(const TOperationScope&) = delete;
  // The operation succeeded: its read lock is released (which may raise).
  void Finish();

 private:
  TDataFile& file_;
  bool done_ = false;
};

template <typename TOperation>
auto TDataFile::RunOperation(TOperation&& operation) -> decltype(operation()) {
  TOperationScope scope(*this);
  [[maybe_unused]] int restarts = 0;
  for (;;) {
    try {
      if constexpr (std::is_void_v<decltype(operation())>) {
        operation();
        scope.Finish();
        return;
      } else {
        auto result = operation();
        scope.Finish();
        return result;
      }
    } catch (const TTableChanged&) {
      // The caches were stale: the outermost operation resets them and starts
      // again, so that nothing it computed from the old state survives.
      if (operation_depth_ > 1) throw;
      // The change was found as this operation took the read lock, which it
      // keeps to its end: no second change can be found, so an operation
      // starts again at most once.
      ++restarts;
      assert(pending_change_ != TPendingChange::kNone && locks_.HasReadLock() && restarts == 1);
      ApplyPendingChange();
    }
  }
}

template <typename TWanted, typename TVisit>
void TDataFile::ScanRecords(int32_t first, int32_t last, TWanted&& wanted, TVisit&& visit) {
  RunOperation([&] {
    const size_t record_size = static_cast<size_t>(layout_.RecordSize());
    const int32_t per_read = ScanChunkRecords();
    // A visitor may read other records of this table (a callback filter):
    // the chunk is the scan's own.
    std::vector<uint8_t> chunk;
    std::vector<uint8_t> copy;
    last = std::min(last, PhysicalRecordCount());
    for (int32_t start = std::max(first, 1); start <= last; start += per_read) {
      const int32_t end = std::min(last, start + per_read - 1);
      int32_t first_wanted = start;
      while (first_wanted <= end && !wanted(first_wanted))
        ++first_wanted;
      if (first_wanted > end) continue;
      ReadScanChunk(first_wanted, end, chunk);
      // Only a changed record in the cache is newer than the file: a clean
      // one holds what the file held when it was read, under a lock. A
      // record is handed over where it lies when it reads as it is kept in
      // memory: not enciphered, and a live one naming its own number.
      const bool as_stored = !cache_.AnyModified() && header_.Encrypted == 0;
      const uint8_t* stored = chunk.data();
      for (int32_t n = first_wanted; n <= end; ++n, stored += record_size) {
        if (n != first_wanted && !wanted(n)) continue;
        if (as_stored && (RecordIsDeleted(stored) || RecordNumberOf(stored) == n)) {
          visit(n, stored);
        } else {
          visit(n, ScannedRecord(n, stored, copy));
        }
      }
    }
  });
}

template <typename TChange>
auto TDataFile::RunUnderWriteLock(TChange&& change) -> decltype(change()) {
  bool changed = locks_.TakeWriteLock();
  try {
    if (changed) ApplyPendingChange();
    blob_states_.clear();
    journal_.Begin(static_cast<uint32_t>(header_.ChangeCount));
    if constexpr (std::is_void_v<decltype(change())>) {
      change();
      journal_.Commit();
      locks_.ReleaseWriteLock();
    } else {
      auto result = change();
      journal_.Commit();
      locks_.ReleaseWriteLock();
      return result;
    }
  } catch (...) {
    // The change is undone under the write lock, which then goes; the
    // failure that is under way is the one to report.
    UndoFailedChange();
    try {
      locks_.ReleaseWriteLock();
    } catch (const ECairnEngineError&) {
    }
    throw;
  }
}

}  // namespace cairn
