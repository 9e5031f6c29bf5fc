// TTableLocks: the multi-user protocol of one cursor on a table. All
// coordination between users (processes, or cursors of one process) goes
// through exclusive byte-range locks on bytes far beyond the data:
//
//   data file   0x7FFFFFFF              write lock, data part
//   data file   0x7FFFFFFE - n          record lock of physical record n
//   index/BLOB  0x7FFFFFFF - r          read lock (r random, 1 ... 65,534)
//   index/BLOB  0x7FFF0000, 65,535      write lock, index and BLOB part
//
// The writers' range ends at 0x7FFFFFFE and covers every byte a reader can
// choose: a writer excludes all readers and every reader excludes writers,
// while readers never exclude one another.
//
// After each lock is taken, the owner first looks whether a writer that is
// gone left a change half made, and rolls it back under the write lock;
// then it compares the change counters of the three files (change
// detection). A table opened exclusively, or whose data file is read-only by
// attribute, takes no locks and never checks.
//
// Every wait between two attempts sleeps: a waiting process gives the
// processor to the one that holds the lock, which on a machine of few cores
// is the one that must finish before the wait can end.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

#include "engine/core/file_handler.h"

namespace cairn {

inline constexpr uint32_t kWriteLockByte = 0x7FFFFFFF;
inline constexpr uint32_t kRecordLockBase = 0x7FFFFFFE;
inline constexpr uint32_t kReadLockBase = 0x7FFFFFFF;
inline constexpr uint32_t kWriteRangeStart = 0x7FFF0000;
inline constexpr uint32_t kWriteRangeLength = 0xFFFF;
// Read and write locks: retries after the first attempt, and the pause.
inline constexpr int kLockRetries = 8192;
inline constexpr uint32_t kLockPauseMs = 3;

// The table settings the locks follow; they may change at any time.
struct TLockSettings {
  uint8_t LockRetryCount = 15;
  uint16_t LockWaitTime = 100;
  bool StrictChangeDetection = false;
};

// A read found that another user changed the table: the caches are stale.
// Raised inside one cursor operation and caught by it; it never reaches the
// caller of the engine.
struct TTableChanged {};

// What the locks ask of the table they guard, each time one is taken.
class TLockedTable {
 public:
  virtual ~TLockedTable() = default;
  // Whether a writer that is gone left a change half made.
  virtual bool ChangeLeft() = 0;
  // Rolls that change back; called under the write lock.
  virtual void RollBackLeftChange() = 0;
  // Compares the change counters and reports whether another user changed
  // the table (the table remembers what to reset).
  virtual bool CheckChanges() = 0;
};

class TTableLocks : public TReadGuard {
 public:
  TTableLocks(TFileHandler& data, TFileHandler& index, TLockedTable& table);
  ~TTableLocks() override;

  // Whether locks are taken at all (not for exclusive tables and files that
  // are read-only by attribute), and the BLOB file, when the table uses one.
  void Configure(bool active, TFileHandler* blob);
  bool Active() const { return active_; }
  TLockSettings& Settings() { return settings_; }
  const TLockSettings& Settings() const { return settings_; }

  bool HasReadLock() const { return read_locked_; }

  // Each returns whether change detection found a change. Taking a lock that
  // is held already does nothing and reports no change.
  bool TakeReadLock();
  void ReleaseReadLock();
  bool TakeWriteLock();
  void ReleaseWriteLock();

  // Record locks: up to LockRetryCount retries LockWaitTime apart, then
  // 10258. A record this cursor holds already is not locked again. Without
  // StrictChangeDetection the read lock is taken first (the caller releases
  // it when its operation ends); returns whether that found a change.
  bool LockRecord(int32_t n);
  void UnlockRecord(int32_t n);
  bool HoldsRecordLock(int32_t n) const;
  // The lock of record n, held for a change under the write lock, goes when
  // the write lock goes: where this cursor holds nothing else in the data
  // file, one unlock releases both. Without the write lock it goes now.
  void UnlockRecordWithWriteLock(int32_t n);

  // Closing: every record lock, the read lock, the write lock, in that order.
  void ReleaseAll();

  // A read from the files is about to happen: takes the read lock when no
  // lock covers it, and raises TTableChanged when that finds a change.
  void BeforeRead() override;
  // Change detection's own reads must not take locks.
  void Suspend() { ++suspended_; }
  void Resume() { --suspended_; }

 private:
  bool CheckChanges();
  bool LeftChangeFound();
  // The writers' bytes of the three files, tried as the write lock tries
  // them; raises 10249 when one cannot be had (nothing stays locked).
  void LockWriteBytes();
  void UnlockWriteBytesAfterFailure();
  // A change left half made was found under the read lock: the read lock
  // goes, the change is rolled back under the write lock, and the read lock
  // is taken again.
  void RollBackUnderWriteLock();
  // One read-lock byte of `file`, tried up to `retries` more times after
  // the first; false when none could be had.
  bool LockRandomByte(TFileHandler& file, uint32_t* byte, int retries);
  // The read-lock bytes of the index and BLOB files, each tried up to
  // `retries` more times. Returns the file whose byte could not be had
  // (then nothing stays locked), or nullptr when the read lock is held.
  TFileHandler* LockReadBytes(int retries);
  // Waits for a record's lock byte, whose first attempt failed, and with
  // `take_read_lock` for the read lock with it.
  void WaitForRecordLock(uint32_t byte, bool take_read_lock);
  void Unlock(TFileHandler& file, uint32_t start, uint32_t length, int code);
  // Releases `ranges` of `file`; `more_held` tells whether this cursor holds
  // other locks in the file. When it holds none, the file's locks are
  // released all at once, which costs the system less.
  void Release(TFileHandler& file, std::initializer_list<TByteRange> ranges, bool more_held,
               int code);

  TFileHandler& data_;
  TFileHandler& index_;
  TFileHandler* blob_ = nullptr;
  TLockedTable& table_;
  TLockSettings settings_;
  bool active_ = false;
  bool read_locked_ = false;
  bool write_locked_ = false;
  uint32_t index_read_byte_ = 0;
  uint32_t blob_read_byte_ = 0;
  std::vector<int32_t> record_locks_;
  int32_t record_with_write_lock_ = 0;
  int suspended_ = 0;
  std::minstd_rand random_;
};

// Keeps change detection's reads free of locks for its lifetime.
class TLocksSuspended {
 public:
  explicit TLocksSuspended(TTableLocks& locks) : locks_(locks) { locks_.Suspend(); }
  ~TLocksSuspended() { locks_.Resume(); }
  TLocksSuspended(const TLocksSuspended&) = delete;
  TLocksSuspended& operator=(const TLocksSuspended&) = delete;

 private:
  TTableLocks& locks_;
};

}  // namespace cairn
