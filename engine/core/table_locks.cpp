#include "engine/core/table_locks.h"

#include <algorithm>

#include "engine/core/cairn_error.h"
#include "engine/core/clock.h"

namespace cairn {

TTableLocks::TTableLocks(TFileHandler& data, TFileHandler& index, TLockedTable& table)
    : data_(data), index_(index), table_(table), random_(std::random_device{}()) {}

TTableLocks::~TTableLocks() = default;

void TTableLocks::Configure(bool active, TFileHandler* blob) {
  active_ = active;
  blob_ = blob;
}

bool TTableLocks::CheckChanges() {
  TLocksSuspended suspended(*this);
  return table_.CheckChanges();
}

void TTableLocks::Unlock(TFileHandler& file, uint32_t start, uint32_t length, int code) {
  if (!file.UnlockRange(start, length)) file.Raise(code);
}

void TTableLocks::Release(TFileHandler& file, std::initializer_list<TByteRange> ranges,
                          bool more_held, int code) {
  if (!more_held) {
    if (!file.UnlockEvery(ranges)) file.Raise(code);
    return;
  }
  for (const TByteRange& range : ranges)
    Unlock(file, static_cast<uint32_t>(range.start), static_cast<uint32_t>(range.length), code);
}

bool TTableLocks::LockRandomByte(TFileHandler& file, uint32_t* byte, int retries) {
  for (int attempt = 0; attempt <= retries; ++attempt) {
    if (attempt > 0) SleepMs(kLockPauseMs);
    // A value 0 ... 65,534 where 0 counts as 1: every byte of the writers'
    // range below the data part.
    uint32_t r = static_cast<uint32_t>(random_() % 65535);
    if (r == 0) r = 1;
    if (file.LockRange(kReadLockBase - r, 1)) {
      *byte = kReadLockBase - r;
      return true;
    }
  }
  return false;
}

TFileHandler* TTableLocks::LockReadBytes(int retries) {
  if (!LockRandomByte(index_, &index_read_byte_, retries)) return &index_;
  if (blob_ != nullptr && !LockRandomByte(*blob_, &blob_read_byte_, retries)) {
    index_.UnlockRange(index_read_byte_, 1);
    return blob_;
  }
  read_locked_ = true;
  return nullptr;
}

bool TTableLocks::TakeReadLock() {
  if (!active_ || read_locked_) return false;
  if (TFileHandler* busy = LockReadBytes(kLockRetries)) busy->Raise(kErrLockFailure);
  while (LeftChangeFound())
    RollBackUnderWriteLock();
  return CheckChanges();
}

bool TTableLocks::LeftChangeFound() {
  TLocksSuspended suspended(*this);
  return table_.ChangeLeft();
}

void TTableLocks::RollBackUnderWriteLock() {
  // Readers share their lock, and the bytes of the change must not be put
  // back while another reader reads: that takes the writers' lock.
  ReleaseReadLock();
  LockWriteBytes();
  write_locked_ = true;
  try {
    TLocksSuspended suspended(*this);
    if (table_.ChangeLeft()) table_.RollBackLeftChange();
  } catch (...) {
    UnlockWriteBytesAfterFailure();
    throw;
  }
  ReleaseWriteLock();
  if (TFileHandler* busy = LockReadBytes(kLockRetries)) busy->Raise(kErrLockFailure);
}

void TTableLocks::UnlockWriteBytesAfterFailure() {
  // The failure under way is the one to report.
  try {
    ReleaseWriteLock();
  } catch (const ECairnEngineError&) {
  }
}

void TTableLocks::ReleaseReadLock() {
  if (!read_locked_) return;
  read_locked_ = false;
  if (blob_ != nullptr) Release(*blob_, {{blob_read_byte_, 1}}, write_locked_, kErrLockFailure);
  Release(index_, {{index_read_byte_, 1}}, write_locked_, kErrLockFailure);
}

void TTableLocks::LockWriteBytes() {
  bool data = false;
  for (int attempt = 0; attempt <= kLockRetries && !data; ++attempt) {
    if (attempt > 0) WaitPastMs(kLockPauseMs);
    data = data_.LockRange(kWriteLockByte, 1);
  }
  if (!data) data_.Raise(kErrLockFailure);
  auto lock_range = [](TFileHandler& file) {
    for (int attempt = 0; attempt <= kLockRetries; ++attempt) {
      if (attempt > 0) SleepMs(kLockPauseMs);
      if (file.LockRange(kWriteRangeStart, kWriteRangeLength)) return true;
    }
    return false;
  };
  if (!lock_range(index_)) {
    data_.UnlockRange(kWriteLockByte, 1);
    index_.Raise(kErrLockFailure);
  }
  if (blob_ != nullptr && !lock_range(*blob_)) {
    index_.UnlockRange(kWriteRangeStart, kWriteRangeLength);
    data_.UnlockRange(kWriteLockByte, 1);
    blob_->Raise(kErrLockFailure);
  }
}

bool TTableLocks::TakeWriteLock() {
  if (!active_ || write_locked_) return false;
  LockWriteBytes();
  write_locked_ = true;
  try {
    if (LeftChangeFound()) {
      TLocksSuspended suspended(*this);
      table_.RollBackLeftChange();
    }
    return CheckChanges();
  } catch (...) {
    // The caller's change has not begun: the lock goes with the failure.
    UnlockWriteBytesAfterFailure();
    throw;
  }
}

void TTableLocks::ReleaseWriteLock() {
  if (!write_locked_) return;
  write_locked_ = false;
  const int32_t record = record_with_write_lock_;
  record_with_write_lock_ = 0;
  const TByteRange range{kWriteRangeStart, kWriteRangeLength};
  if (blob_ != nullptr) Release(*blob_, {range}, read_locked_, kErrLockFailure);
  Release(index_, {range}, read_locked_, kErrLockFailure);
  const TByteRange data_part{kWriteLockByte, 1};
  if (record == 0) {
    Release(data_, {data_part}, !record_locks_.empty(), kErrLockFailure);
  } else if (record_locks_.size() == 1 && record_locks_[0] == record) {
    record_locks_.clear();
    Release(data_, {data_part, {kRecordLockBase - static_cast<uint32_t>(record), 1}}, false,
            kErrLockFailure);
  } else {
    Release(data_, {data_part}, true, kErrLockFailure);
    UnlockRecord(record);
  }
}

bool TTableLocks::LockRecord(int32_t n) {
  if (!active_) return false;
  // Under the write lock nobody else can change anything, and a read lock
  // would only collide with our own write range.
  bool changed = settings_.StrictChangeDetection || write_locked_ ? false : TakeReadLock();
  if (HoldsRecordLock(n)) return changed;
  uint32_t byte = kRecordLockBase - static_cast<uint32_t>(n);
  if (data_.LockRange(byte, 1)) {
    record_locks_.push_back(n);
    return changed;
  }
  // Waiting for another user's record lock while holding the read lock would
  // keep every writer out, the holder of that record lock too, who needs the
  // write lock to post and release it: the waits would only end when this
  // one gives up. So the read lock goes while waiting, and the changes made
  // meanwhile are looked for again once the record lock is held.
  bool take_read_lock = !settings_.StrictChangeDetection && !write_locked_;
  if (take_read_lock) ReleaseReadLock();
  WaitForRecordLock(byte, take_read_lock);
  record_locks_.push_back(n);
  return take_read_lock ? CheckChanges() || changed : changed;
}

void TTableLocks::WaitForRecordLock(uint32_t byte, bool take_read_lock) {
  // Nor may the record lock be held while waiting for the read lock: a
  // writer may hold the write lock and want this very record (a delete of
  // it, or an insert that reuses its slot), and each would wait for the
  // other until one gave up. So while a writer is at work the record lock
  // is let go again, and both are taken afresh after a pause.
  bool record_busy = true;  // the caller's own attempt failed
  // 8 bits wide like the setting would make 255 retries endless.
  uint32_t record_retries = 0;
  int read_retries = 0;
  for (;;) {
    if (record_busy) {
      if (++record_retries > settings_.LockRetryCount) data_.Raise(kErrRecordInUse);
      WaitPastMs(settings_.LockWaitTime);
    } else {
      if (++read_retries > kLockRetries) index_.Raise(kErrLockFailure);
      SleepMs(kLockPauseMs);
    }
    record_busy = !data_.LockRange(byte, 1);
    if (record_busy) continue;
    if (!take_read_lock || LockReadBytes(0) == nullptr) return;
    Unlock(data_, byte, 1, kErrCannotUnlock);
  }
}

void TTableLocks::UnlockRecord(int32_t n) {
  auto held = std::find(record_locks_.begin(), record_locks_.end(), n);
  if (held == record_locks_.end()) return;
  record_locks_.erase(held);
  if (record_with_write_lock_ == n) record_with_write_lock_ = 0;
  Release(data_, {{kRecordLockBase - static_cast<uint32_t>(n), 1}},
          write_locked_ || !record_locks_.empty(), kErrCannotUnlock);
}

void TTableLocks::UnlockRecordWithWriteLock(int32_t n) {
  if (!write_locked_) {
    UnlockRecord(n);
    return;
  }
  if (!HoldsRecordLock(n)) return;
  // One record at a time goes with the write lock; an earlier one goes now.
  if (record_with_write_lock_ != 0 && record_with_write_lock_ != n) {
    UnlockRecord(record_with_write_lock_);
  }
  record_with_write_lock_ = n;
}

bool TTableLocks::HoldsRecordLock(int32_t n) const {
  return std::find(record_locks_.begin(), record_locks_.end(), n) != record_locks_.end();
}

void TTableLocks::ReleaseAll() {
  // Released whatever happens to one of them: the handles close next.
  std::vector<int32_t> records;
  records.swap(record_locks_);
  record_with_write_lock_ = 0;
  for (int32_t n : records)
    data_.UnlockRange(kRecordLockBase - static_cast<uint32_t>(n), 1);
  if (read_locked_) {
    read_locked_ = false;
    if (blob_ != nullptr) blob_->UnlockRange(blob_read_byte_, 1);
    index_.UnlockRange(index_read_byte_, 1);
  }
  if (write_locked_) {
    write_locked_ = false;
    if (blob_ != nullptr) blob_->UnlockRange(kWriteRangeStart, kWriteRangeLength);
    index_.UnlockRange(kWriteRangeStart, kWriteRangeLength);
    data_.UnlockRange(kWriteLockByte, 1);
  }
}

void TTableLocks::BeforeRead() {
  if (!active_ || suspended_ > 0 || read_locked_ || write_locked_) return;
  if (TakeReadLock()) throw TTableChanged{};
}

}  // namespace cairn
