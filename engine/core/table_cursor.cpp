/*
 * Moves a position over a data file's records, in physical order or along the current index's
 * tree. That position is a state (before first, on a record, after last) plus a record number and,
 * for an index, a tree position with its key. Reads run inside the file's RunOperation, whose step
 * may run again. An optional key range limits indexed moves and counts. Logical record numbers
 * come from a cached map of live records, or from tree positions counted from the range's start.
 */
#include "engine/core/table_cursor.h"

#include <algorithm>
#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/files/record_header.h"

namespace cairn {
namespace {

constexpr int kNaturalBookmarkSize = 4;

}  // namespace

TTableCursor::TTableCursor(TDataFile& file) : file_(file) {
  natural_ = file_.Indexes().IsNaturalOrder();
  index_ = file_.Indexes().CurrentIndex();
  // Positions in an index find their keys again by themselves; the record
  // numbers of the physical order must be counted anew.
  file_.SetChangeHandler([this] { live_known_ = false; });
}

TTableCursor::~TTableCursor() {
  // Cleared so that the file never calls a handler that captures a destroyed cursor.
  file_.SetChangeHandler(nullptr);
}

TIndexTree& TTableCursor::Tree() {
  return file_.Indexes().Tree(index_);
}

int TTableCursor::KeyLength() const {
  return natural_ ? kNaturalBookmarkSize : file_.Indexes().KeyLength(index_);
}

void TTableCursor::ForgetPosition() {
  state_ = TState::kBeforeFirst;
  at_.Clear();
  record_no_ = 0;
}

void TTableCursor::SelectIndex(const std::string& name) {
  // The record is read before switching because the old position means nothing in the new order;
  // afterwards the cursor finds it again by its key in the new index. A record deleted meanwhile
  // leaves the cursor before the first record.
  std::vector<uint8_t> record;
  bool on_record = OnRecord();
  if (on_record) {
    record.resize(static_cast<size_t>(file_.RecordSize()));
    file_.ReadRecord(record_no_, record.data());
  }
  int32_t record_no = record_no_;
  CancelRange();
  TIndexFile& indexes = file_.Indexes();
  try {
    indexes.SelectIndex(name);
  } catch (...) {
    // The index file has fallen back to the primary index: follow it.
    index_ = indexes.CurrentIndex();
    natural_ = indexes.IsNaturalOrder();
    ForgetPosition();
    throw;
  }
  index_ = indexes.CurrentIndex();
  natural_ = indexes.IsNaturalOrder();
  ForgetPosition();
  if (on_record && !RecordIsDeleted(record.data())) StandOnRecord(record.data(), record_no);
}

// Only places the cursor before the first record; the next Next reads it.
void TTableCursor::First() {
  ForgetPosition();
}

void TTableCursor::Last() {
  ForgetPosition();
  state_ = TState::kAfterLast;
}

int TTableCursor::Next(uint8_t* record) {
  return Move(true, record);
}

int TTableCursor::Prior(uint8_t* record) {
  return Move(false, record);
}

int TTableCursor::Move(bool forward, uint8_t* record) {
  // A step that another user's change interrupts starts again from the same
  // place: the position is restored before each attempt.
  TState state = state_;
  TIndexPosition at = at_;
  int32_t record_no = record_no_;
  return file_.RunOperation([&] {
    state_ = state;
    at_ = at;
    record_no_ = record_no;
    return natural_ ? MoveNatural(forward, record) : MoveIndexed(forward, record);
  });
}

int TTableCursor::MoveNatural(bool forward, uint8_t* record) {
  // Starts from 0 before the first record or count + 1 after the last, skipping deleted ones: with
  // records 1 to 3 and 2 deleted, Next from 1 stops on 3.
  int32_t n = state_ == TState::kBeforeFirst ? 0
              : state_ == TState::kAfterLast ? file_.PhysicalRecordCount() + 1
                                             : record_no_;
  for (;;) {
    n += forward ? 1 : -1;
    // Running off either end leaves the cursor before the first or after the last record, so that
    // a step in the other direction reads the end record.
    if (n < 1) {
      ForgetPosition();
      return kErrBeginningOfFile;
    }
    if (n > file_.PhysicalRecordCount()) {
      ForgetPosition();
      state_ = TState::kAfterLast;
      return kErrEndOfFile;
    }
    file_.ReadRecord(n, record);
    if (!RecordIsDeleted(record)) break;
  }
  state_ = TState::kOn;
  record_no_ = n;
  return 0;
}

bool TTableCursor::InRange(const uint8_t* key) {
  if (!has_range_) return true;
  TIndexTree& tree = Tree();
  return tree.Compare(key, range_low_.data()) >= 0 && tree.Compare(key, range_high_.data()) <= 0;
}

int TTableCursor::MoveIndexed(bool forward, uint8_t* record) {
  TIndexTree& tree = Tree();
  bool found;
  if (state_ == TState::kBeforeFirst) {
    if (!forward) return kErrBeginningOfFile;
    if (has_range_) {
      tree.FindNearest(range_low_.data(), &at_);
      found = at_.OnEntry();
    } else {
      found = tree.First(at_);
    }
  } else if (state_ == TState::kAfterLast) {
    if (forward) return kErrEndOfFile;
    if (has_range_) {
      // LastAtMost returns a tree position; 0 or less means no entry lies at or below the high
      // key.
      int32_t last = tree.LastAtMost(range_high_.data());
      found = last > 0 && tree.EntryAt(last, at_);
    } else {
      found = tree.Last(at_);
    }
  } else {
    found = forward ? tree.Next(at_) : tree.Prior(at_);
  }
  // An entry outside the range counts as no entry, so leaving the range ends a move as the file's
  // end or beginning would.
  if (found && !InRange(at_.Key.data())) found = false;
  if (!found) {
    ForgetPosition();
    if (!forward) return kErrBeginningOfFile;
    state_ = TState::kAfterLast;
    return kErrEndOfFile;
  }
  state_ = TState::kOn;
  record_no_ = at_.RecordNo;
  file_.ReadRecordAlongIndex(tree, at_, forward, record);
  return 0;
}

int TTableCursor::Current(uint8_t* record) {
  if (state_ == TState::kBeforeFirst) return kErrBeginningOfFile;
  if (state_ == TState::kAfterLast) return kErrEndOfFile;
  return file_.RunOperation([&] {
    if (natural_) {
      file_.ReadRecord(record_no_, record);
      if (!RecordIsDeleted(record)) return 0;
      // Deleted meanwhile: the record after it is the current one now.
      return MoveNatural(true, record);
    }
    TIndexTree& tree = Tree();
    // A copy, because FindExact and FindNearest overwrite at_ with their result.
    std::vector<uint8_t> key = at_.Key;
    if (!tree.FindExact(key.data(), &at_)) {
      // The entry is gone (deleted, or changed by another user): the cursor
      // stands on the entry that took its place.
      tree.FindNearest(key.data(), &at_);
      if (!at_.OnEntry() || !InRange(at_.Key.data())) {
        ForgetPosition();
        state_ = TState::kAfterLast;
        return kErrEndOfFile;
      }
    }
    record_no_ = at_.RecordNo;
    file_.ReadRecordAlongIndex(tree, at_, true, record);
    return 0;
  });
}

void TTableCursor::RangeBounds(int32_t* first, int32_t* last) {
  // Bounds are 1-based tree positions: the range's ends, or every entry when there is no range.
  TIndexTree& tree = Tree();
  if (has_range_) {
    *first = tree.FindNearest(range_low_.data());
    *last = tree.LastAtMost(range_high_.data());
  } else {
    *first = 1;
    *last = tree.EntryCount();
  }
}

int32_t TTableCursor::RecordCount() {
  if (!has_range_ || natural_) return file_.LiveRecordCount();
  return file_.RunOperation([&] {
    int32_t first;
    int32_t last;
    RangeBounds(&first, &last);
    // A range that holds no key can give a last position before the first; the count is then 0.
    return std::max(0, last - first + 1);
  });
}

const std::vector<bool>& TTableCursor::LiveRecords() {
  // The cached map is kept while no change was reported and the physical record count still fits
  // it; slot 0 is unused, so 5 records need 6 slots.
  if (live_known_ && live_.size() == static_cast<size_t>(file_.PhysicalRecordCount()) + 1) {
    return live_;
  }
  file_.RunOperation([&] {
    live_.assign(static_cast<size_t>(file_.PhysicalRecordCount()) + 1, false);
    std::vector<uint8_t> record(static_cast<size_t>(file_.RecordSize()));
    for (int32_t n = 1; n <= file_.PhysicalRecordCount(); ++n) {
      file_.ReadRecord(n, record.data());
      live_[static_cast<size_t>(n)] = !RecordIsDeleted(record.data());
    }
  });
  live_known_ = true;
  return live_;
}

int32_t TTableCursor::RecNo() {
  if (!OnRecord()) return 0;
  if (natural_) {
    // Counts live records up to the current one: with live records 1, 3 and 4, the cursor on
    // record 4 is number 3.
    const std::vector<bool>& live = LiveRecords();
    int32_t count = 0;
    for (int32_t n = 1; n <= record_no_ && static_cast<size_t>(n) < live.size(); ++n) {
      if (live[static_cast<size_t>(n)]) ++count;
    }
    return count;
  }
  return file_.RunOperation([&] {
    int32_t first;
    int32_t last;
    RangeBounds(&first, &last);
    // Within a range, the range's first entry is number 1.
    return std::max(0, Tree().PositionOf(at_) - first + 1);
  });
}

bool TTableCursor::SetRecNo(int32_t rec_no) {
  if (rec_no < 1) return false;
  if (natural_) {
    const std::vector<bool>& live = LiveRecords();
    int32_t count = 0;
    for (size_t n = 1; n < live.size(); ++n) {
      if (live[n] && ++count == rec_no) {
        state_ = TState::kOn;
        record_no_ = static_cast<int32_t>(n);
        return true;
      }
    }
    return false;
  }
  return file_.RunOperation([&] {
    int32_t first;
    int32_t last;
    RangeBounds(&first, &last);
    TIndexPosition at;
    // Number k is the tree entry at first + k - 1: with a range starting at position 10, number 3
    // is entry 12, refused when past the range's last entry.
    if (first + rec_no - 1 > last || !Tree().EntryAt(first + rec_no - 1, at)) return false;
    at_ = at;
    state_ = TState::kOn;
    record_no_ = at_.RecordNo;
    return true;
  });
}

int TTableCursor::BookmarkSize() const {
  return KeyLength();
}

std::vector<uint8_t> TTableCursor::Bookmark() const {
  // A cursor off the records has an empty bookmark; in an index the bookmark is the entry's key.
  if (!OnRecord()) return {};
  if (!natural_) return at_.Key;
  std::vector<uint8_t> bookmark(kNaturalBookmarkSize);
  StoreI32(bookmark.data(), record_no_);
  return bookmark;
}

bool TTableCursor::GotoBookmark(const std::vector<uint8_t>& bookmark) {
  // A bookmark whose size differs from the current order's is refused before any lookup.
  if (bookmark.size() != static_cast<size_t>(BookmarkSize())) return false;
  return file_.RunOperation([&] {
    if (natural_) {
      int32_t n = LoadI32(bookmark.data());
      if (n < 1 || n > file_.PhysicalRecordCount()) return false;
      std::vector<uint8_t> record(static_cast<size_t>(file_.RecordSize()));
      file_.ReadRecord(n, record.data());
      if (RecordIsDeleted(record.data())) return false;
      state_ = TState::kOn;
      record_no_ = n;
      return true;
    }
    TIndexPosition at;
    // An indexed bookmark needs its exact key still in the tree and within the range.
    if (!Tree().FindExact(bookmark.data(), &at) || !InRange(at.Key.data())) return false;
    at_ = at;
    state_ = TState::kOn;
    record_no_ = at_.RecordNo;
    return true;
  });
}

int TTableCursor::CompareBookmarks(const std::vector<uint8_t>& a,
                                   const std::vector<uint8_t>& b) const {
  // Both bookmarks must have the current order's size; natural ones compare as record numbers.
  if (natural_) {
    int32_t x = LoadI32(a.data());
    int32_t y = LoadI32(b.data());
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  return file_.Indexes().CompareKeys(index_, a.data(), b.data());
}

bool TTableCursor::GotoKey(const uint8_t* key_record, int field_count) {
  if (natural_) return false;
  return file_.RunOperation([&] {
    TIndexFile& indexes = file_.Indexes();
    std::vector<uint8_t> low(static_cast<size_t>(indexes.KeyLength(index_)));
    // The given leading fields are built into a lower-bound partial key, whose nearest entry is
    // the first candidate.
    indexes.BuildPartialKey(index_, key_record, field_count, TKeyBound::kLower, low.data());
    TIndexPosition at;
    Tree().FindNearest(low.data(), &at);
    if (!at.OnEntry() || !InRange(at.Key.data())) return false;
    // The leading key fields must be equal; the rest of the key may differ.
    size_t compared = static_cast<size_t>(indexes.KeyFieldsLength(index_, field_count));
    if (std::memcmp(at.Key.data(), low.data(), compared) != 0) return false;
    at_ = at;
    state_ = TState::kOn;
    record_no_ = at_.RecordNo;
    return true;
  });
}

void TTableCursor::SetRange(const uint8_t* low_record, int low_fields, const uint8_t* high_record,
                            int high_fields) {
  if (natural_) return;
  TIndexFile& indexes = file_.Indexes();
  range_low_.assign(static_cast<size_t>(indexes.KeyLength(index_)), 0);
  range_high_.assign(range_low_.size(), 0);
  indexes.BuildPartialKey(index_, low_record, low_fields, TKeyBound::kLower, range_low_.data());
  // The low key is built as a lower bound and the high key as an upper bound, each from as many
  // leading fields as the call gives.
  indexes.BuildPartialKey(index_, high_record, high_fields, TKeyBound::kUpper, range_high_.data());
  has_range_ = true;
  ForgetPosition();
}

void TTableCursor::CancelRange() {
  has_range_ = false;
  range_low_.clear();
  range_high_.clear();
}

void TTableCursor::RequireRecord(int status) const {
  // A nonzero status is raised as given; otherwise the error tells which end the cursor is off.
  if (state_ == TState::kOn) return;
  RaiseError(
      status != 0 ? status : (state_ == TState::kBeforeFirst ? kErrBeginningOfFile : kErrEndOfFile),
      file_.FileName());
}

// Used after a post so that, in an index, the cursor finds the record where its key now is; a
// missing key raises record-not-found.
void TTableCursor::StandOnRecord(const uint8_t* record, int32_t record_no) {
  record_no_ = record_no;
  state_ = TState::kOn;
  if (natural_) return;
  std::vector<uint8_t> key = file_.Indexes().BuildKey(index_, record);
  file_.RunOperation([&] {
    if (!Tree().FindExact(key.data(), &at_)) file_.Raise(kErrRecordNotFound);
  });
}

void TTableCursor::Edit(uint8_t* record) {
  RequireRecord(0);
  int32_t n = record_no_;
  // Locked first, then read again; if Current stepped to another record because this one was
  // deleted, the lock is released and the edit refused.
  file_.LockRecord(n);
  // Read again under the lock, so that the buffer shows the latest values.
  int status = Current(record);
  if (status != 0 || record_no_ != n) {
    file_.UnlockRecord(n);
    RaiseError(status != 0 ? status : kErrRecordNotFound, file_.FileName());
  }
}

void TTableCursor::CancelEdit() {
  if (record_no_ != 0) file_.UnlockRecord(record_no_);
}

void TTableCursor::PostEdit(uint8_t* record) {
  RequireRecord(0);
  int32_t n = record_no_;
  // The key may have changed, so the cursor is placed again from the written buffer once the lock
  // is released.
  file_.ModifyRecord(n, record);
  file_.UnlockRecord(n);
  StandOnRecord(record, n);
}

void TTableCursor::PostInsert(uint8_t* record) {
  int32_t n = file_.InsertRecord(record);
  // A known live map is updated in place instead of rebuilt, growing when the new record number
  // lies past its end.
  if (live_known_) {
    if (live_.size() <= static_cast<size_t>(n)) live_.resize(static_cast<size_t>(n) + 1, false);
    live_[static_cast<size_t>(n)] = true;
  }
  StandOnRecord(record, n);
}

void TTableCursor::Delete(const uint8_t* record) {
  RequireRecord(0);
  // The cursor keeps its record number; a known live map marks it deleted.
  file_.DeleteRecord(record_no_, RecordIdOf(record));
  if (live_known_ && static_cast<size_t>(record_no_) < live_.size()) {
    live_[static_cast<size_t>(record_no_)] = false;
  }
}

bool TTableCursor::Refresh() {
  return file_.Refresh();
}

}  // namespace cairn
