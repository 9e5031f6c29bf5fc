#include "engine/table/table_cursor.h"

#include <algorithm>
#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/files/record_header.h"

namespace cairn {
namespace {

constexpr int kNaturalBookmarkSize = 4;

}  // namespace

TTableCursor::TTableCursor(TDataFile& file)
    : file_(file),
      filters_(std::make_unique<TFilterList>(file.Layout(), file.FileName())),
      sets_(file) {
  natural_ = file_.Indexes().IsNaturalOrder();
  index_ = file_.Indexes().CurrentIndex();
  OrderChanged();
  // Positions in an index find their keys again by themselves; the record
  // sets are computed anew.
  file_.SetChangeHandler([this] { sets_.Invalidate(); });
}

void TTableCursor::OrderChanged() {
  sets_.SetOrder(index_, has_range_ ? &range_low_ : nullptr, has_range_ ? &range_high_ : nullptr);
}

void TTableCursor::EnsureSets() {
  if (!SetsInUse() || sets_.Valid()) return;
  file_.RunOperation([&] { sets_.ComputeAll(*filters_); });
}

bool TTableCursor::IsVisible(int32_t r) {
  if (!SetsInUse()) return true;
  EnsureSets();
  return sets_.Visible().Test(r);
}

TTableCursor::~TTableCursor() {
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
  TIndexFile& indexes = file_.Indexes();
  // An unknown name (10022) and a failing read leave order, range and
  // position as they were.
  int number = indexes.IndexNumber(name);
  std::vector<uint8_t> record;
  bool on_record = OnRecord();
  if (on_record) {
    record.resize(static_cast<size_t>(file_.RecordSize()));
    file_.RunOperation([&] { file_.ReadRecord(record_no_, record.data()); });
  }
  int32_t record_no = record_no_;
  CancelRange();
  indexes.SelectIndex(number);
  index_ = indexes.CurrentIndex();
  natural_ = indexes.IsNaturalOrder();
  OrderChanged();
  ForgetPosition();
  // The cursor stays on its record, now in the new order; when another user
  // changed it meanwhile, the view starts again from its first record.
  if (on_record && !RecordIsDeleted(record.data())) {
    static_cast<void>(StandOnRecord(record.data(), record_no));
  }
}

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
  step_from_ = at_;
  int32_t record_no = record_no_;
  return file_.RunOperation([&] {
    state_ = state;
    at_ = step_from_;
    record_no_ = record_no;
    return natural_ ? MoveNatural(forward, record) : MoveIndexed(forward, record);
  });
}

int TTableCursor::MoveNatural(bool forward, uint8_t* record) {
  EnsureSets();
  const TRecordSet& visible = sets_.Visible();
  int32_t n = state_ == TState::kBeforeFirst ? 0
              : state_ == TState::kAfterLast ? file_.PhysicalRecordCount() + 1
                                             : record_no_;
  n = forward ? visible.Next(n) : visible.Prior(n);
  if (n == 0) {
    ForgetPosition();
    if (!forward) return kErrBeginningOfFile;
    state_ = TState::kAfterLast;
    return kErrEndOfFile;
  }
  file_.ReadRecord(n, record);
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
      int32_t last = tree.LastAtMost(range_high_.data());
      found = last > 0 && tree.EntryAt(last, at_);
    } else {
      found = tree.Last(at_);
    }
  } else {
    found = forward ? tree.Next(at_) : tree.Prior(at_);
  }
  // With filters, entries whose records are not in the view are skipped.
  while (found && InRange(at_.Key.data()) && !IsVisible(at_.RecordNo)) {
    found = forward ? tree.Next(at_) : tree.Prior(at_);
  }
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
      if (IsVisible(record_no_)) {
        file_.ReadRecord(record_no_, record);
        if (!RecordIsDeleted(record)) return 0;
      }
      // Gone from the view meanwhile: the record after it is current now.
      return MoveNatural(true, record);
    }
    TIndexTree& tree = Tree();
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
    if (!IsVisible(record_no_)) return MoveIndexed(true, record);
    file_.ReadRecordAlongIndex(tree, at_, true, record);
    return 0;
  });
}

int32_t TTableCursor::RangeFirst() {
  return has_range_ ? Tree().FindNearest(range_low_.data()) : 1;
}

void TTableCursor::RangeBounds(int32_t* first, int32_t* last) {
  TIndexTree& tree = Tree();
  *first = RangeFirst();
  *last = has_range_ ? tree.LastAtMost(range_high_.data()) : tree.EntryCount();
}

int32_t TTableCursor::RecordCount() {
  if (SetsInUse()) {
    EnsureSets();
    return sets_.VisibleCount();
  }
  if (!has_range_) return file_.LiveRecordCount();
  return file_.RunOperation([&] {
    int32_t first;
    int32_t last;
    RangeBounds(&first, &last);
    return std::max(0, last - first + 1);
  });
}

int32_t TTableCursor::RecNo() {
  if (!OnRecord()) return 0;
  if (natural_) {
    // Physical order counts only the records in the view.
    EnsureSets();
    return sets_.Visible().CountUpTo(record_no_);
  }
  // Only the range's start counts: every step of a walk asks for its number.
  return file_.RunOperation([&] { return std::max(0, Tree().PositionOf(at_) - RangeFirst() + 1); });
}

bool TTableCursor::SetRecNo(int32_t rec_no) {
  if (rec_no < 1) return false;
  if (natural_) {
    // Physical order numbers the visible records: the rec_no-th of them.
    EnsureSets();
    int32_t n = sets_.Visible().Select(rec_no);
    if (n == 0) return false;
    state_ = TState::kOn;
    record_no_ = n;
    return true;
  }
  return file_.RunOperation([&] {
    int32_t first;
    int32_t last;
    RangeBounds(&first, &last);
    TIndexPosition at;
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
  if (!OnRecord()) return {};
  return BookmarkOf(at_, record_no_);
}

void TTableCursor::StoreBookmark(uint8_t* out, size_t size) const {
  std::memset(out, 0, size);
  if (OnRecord()) WriteBookmark(at_, record_no_, out, size);
}

std::vector<uint8_t> TTableCursor::BookmarkOf(const TIndexPosition& at, int32_t record_no) const {
  std::vector<uint8_t> bookmark(natural_ ? kNaturalBookmarkSize : at.Key.size());
  WriteBookmark(at, record_no, bookmark.data(), bookmark.size());
  return bookmark;
}

void TTableCursor::WriteBookmark(const TIndexPosition& at, int32_t record_no, uint8_t* out,
                                 size_t size) const {
  if (natural_) {
    uint8_t number[kNaturalBookmarkSize];
    StoreI32(number, record_no);
    std::memcpy(out, number, std::min(size, sizeof number));
  } else {
    std::memcpy(out, at.Key.data(), std::min(size, at.Key.size()));
  }
}

bool TTableCursor::GotoBookmark(const std::vector<uint8_t>& bookmark) {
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
    if (!Tree().FindExact(bookmark.data(), &at) || !InRange(at.Key.data())) return false;
    at_ = at;
    state_ = TState::kOn;
    record_no_ = at_.RecordNo;
    return true;
  });
}

void TTableCursor::GotoNearest(const std::vector<uint8_t>& bookmark) {
  if (GotoBookmark(bookmark) || bookmark.size() != static_cast<size_t>(BookmarkSize())) return;
  file_.RunOperation([&] {
    if (natural_) {
      // Current passes over a deleted slot to the record after it.
      int32_t n = LoadI32(bookmark.data());
      if (n < 1 || n > file_.PhysicalRecordCount()) {
        ForgetPosition();
        state_ = n < 1 ? TState::kBeforeFirst : TState::kAfterLast;
        return;
      }
      record_no_ = n;
      state_ = TState::kOn;
      return;
    }
    TIndexPosition at;
    Tree().FindNearest(bookmark.data(), &at);
    if (!at.OnEntry() || !InRange(at.Key.data())) {
      ForgetPosition();
      state_ = TState::kAfterLast;
      return;
    }
    at_ = at;
    record_no_ = at_.RecordNo;
    state_ = TState::kOn;
  });
}

int TTableCursor::CompareBookmarks(const std::vector<uint8_t>& a,
                                   const std::vector<uint8_t>& b) const {
  if (natural_) {
    int32_t x = LoadI32(a.data());
    int32_t y = LoadI32(b.data());
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  return file_.Indexes().CompareKeys(index_, a.data(), b.data());
}

bool TTableCursor::GotoKey(const uint8_t* key_record, int field_count, int partial_length) {
  if (natural_) return false;
  return file_.RunOperation([&] {
    TIndexFile& indexes = file_.Indexes();
    std::vector<uint8_t> low(static_cast<size_t>(indexes.KeyLength(index_)));
    indexes.BuildPartialKey(index_, key_record, field_count, TKeyBound::kLower, low.data());
    // The leading key fields must be equal; the rest of the key may differ.
    size_t compared = static_cast<size_t>(
        partial_length > 0 ? indexes.KeyFieldsLength(index_, field_count - 1) + 1 + partial_length
                           : indexes.KeyFieldsLength(index_, field_count));
    auto matches = [&](const TIndexPosition& at) {
      return at.OnEntry() && InRange(at.Key.data()) &&
             std::memcmp(at.Key.data(), low.data(), compared) == 0;
    };
    TIndexPosition at;
    Tree().FindNearest(low.data(), &at);
    // The first matching entry in the view: hidden ones are passed over.
    while (matches(at) && !IsVisible(at.RecordNo)) {
      if (!Tree().Next(at)) at.Clear();
    }
    if (!matches(at)) return false;
    at_ = at;
    state_ = TState::kOn;
    record_no_ = at_.RecordNo;
    // The record found is read next, with its BLOB values: read now, they
    // come under the read lock this search holds.
    file_.ReadRecordsAhead({record_no_});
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
  indexes.BuildPartialKey(index_, high_record, high_fields, TKeyBound::kUpper, range_high_.data());
  has_range_ = true;
  OrderChanged();
  ForgetPosition();
}

void TTableCursor::CancelRange() {
  bool had_range = has_range_;
  has_range_ = false;
  range_low_.clear();
  range_high_.clear();
  if (had_range) OrderChanged();
}

void TTableCursor::RequireRecord(int status) const {
  if (state_ == TState::kOn) return;
  RaiseError(
      status != 0 ? status : (state_ == TState::kBeforeFirst ? kErrBeginningOfFile : kErrEndOfFile),
      file_.FileName());
}

bool TTableCursor::StandOnRecord(const uint8_t* record, int32_t record_no) {
  std::vector<uint8_t> key;
  if (!natural_) {
    key = file_.Indexes().BuildKey(index_, record);
    TIndexPosition at;
    if (!file_.RunOperation([&] { return Tree().FindExact(key.data(), &at); })) {
      ForgetPosition();
      return false;
    }
    at_ = at;
  }
  record_no_ = record_no;
  state_ = TState::kOn;
  return true;
}

void TTableCursor::StandOnStoredRecord(const uint8_t* record, int32_t record_no) {
  if (!StandOnRecord(record, record_no)) RaiseError(kErrRecordNotFound, file_.FileName());
}

void TTableCursor::Edit(uint8_t* record) {
  RequireRecord(0);
  int32_t n = record_no_;
  file_.LockRecord(n);
  // Read again under the lock, so that the buffer shows the latest values.
  // The read goes to a buffer of its own: when the record is gone, Current
  // has gone on to another one, whose values must not take the place of the
  // record the caller shows (a later delete would remove that other one).
  std::vector<uint8_t> latest(static_cast<size_t>(file_.RecordSize()));
  int status = Current(latest.data());
  if (status == 0 && record_no_ == n) std::copy(latest.begin(), latest.end(), record);
  if (status != 0 || record_no_ != n) {
    file_.UnlockRecord(n);
    // Another user deleted the record meanwhile: Current went on to the
    // record after it, or past the last one. Either way the record to edit
    // is not found; only a real failure keeps its own code.
    bool moved_on = status == 0 || status == kErrEndOfFile || status == kErrBeginningOfFile;
    RaiseError(moved_on ? kErrRecordNotFound : status, file_.FileName());
  }
}

void TTableCursor::CancelEdit() {
  if (record_no_ != 0) file_.UnlockRecord(record_no_);
}

void TTableCursor::RecordStored(const uint8_t* record, int32_t n) {
  if (!sets_.Valid()) return;
  bool in_range = true;
  if (has_range_ && !natural_) {
    std::vector<uint8_t> key = file_.Indexes().BuildKey(index_, record);
    in_range = InRange(key.data());
  }
  sets_.RecordStored(n, record, in_range);
}

void TTableCursor::PostEdit(uint8_t* record) {
  RequireRecord(0);
  int32_t n = record_no_;
  file_.PostEdit(n, record);
  RecordStored(record, n);
  StandOnStoredRecord(record, n);
}

void TTableCursor::PostInsert(uint8_t* record) {
  int32_t n = file_.InsertRecord(record);
  RecordStored(record, n);
  StandOnStoredRecord(record, n);
}

void TTableCursor::Delete(const uint8_t* record) {
  RequireRecord(0);
  file_.DeleteRecord(record_no_, RecordIdOf(record), [this] { ReadAheadFollowing(); });
  sets_.RecordDeleted(record_no_);
}

void TTableCursor::ReadAheadFollowing() {
  // After a delete the cursor moves to the entry that followed the deleted
  // one. Its record is read now, while the delete still holds the write lock,
  // so that the move finds it in memory instead of taking the read lock for
  // it: on a shared table that lock is a tenth of a delete's time.
  if (natural_ || !at_.OnEntry()) return;
  try {
    TIndexPosition next;
    Tree().FindNearest(at_.Key.data(), &next);
    if (next.OnEntry()) file_.ReadAhead(next.RecordNo, 1);
  } catch (const ECairnEngineError&) {
    // Only a head start: the move reads the record again and reports the
    // failure there, where it belongs; the delete itself has succeeded.
  }
}

bool TTableCursor::Refresh() {
  bool changed = file_.Refresh();
  sets_.Invalidate();
  return changed;
}

int TTableCursor::AddFilter(const uint8_t* buffer, size_t size, const TFilterCallback& callback,
                            TFilterHandle* handle) {
  return filters_->Add(buffer, size, callback, sets_.Finder(), handle);
}

TFilterHandle TTableCursor::AddFilterCopy(const TFilter& source) {
  TFilterHandle handle = filters_->AddCopy(source, sets_.Finder());
  // A copy of an active filter arrives active: its set is computed when the
  // cursor activates it.
  Check(filters_->Deactivate(handle));
  return handle;
}

int TTableCursor::ActivateFilter(TFilterHandle handle) {
  int status = filters_->Activate(handle);
  if (status != 0) return status;
  TFilter* filter = filters_->Find(handle);
  try {
    file_.RunOperation([&] { sets_.FilterActivated(*filters_, *filter); });
  } catch (...) {
    // A computation that failed half way leaves the filter inactive and every
    // set to be computed again.
    static_cast<void>(filters_->Deactivate(handle));
    sets_.FilterDeactivated(filter);
    sets_.Invalidate();
    throw;
  }
  return 0;
}

int TTableCursor::DeactivateFilter(TFilterHandle handle) {
  int status = filters_->Deactivate(handle);
  if (status == 0) sets_.FilterDeactivated(filters_->Find(handle));
  return status;
}

int TTableCursor::DropFilter(TFilterHandle handle) {
  TFilter* filter = filters_->Find(handle);
  int status = filters_->Drop(handle);
  if (status == 0) sets_.FilterDeactivated(filter);
  return status;
}

}  // namespace cairn
