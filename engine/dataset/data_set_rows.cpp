// TDataSet: rows by position, by walking the view (the defaults for small
// datasets), and the reading of a record outside the window.
#include <memory>

#include "engine/dataset/data_set.h"

namespace cairn {

bool TDataSet::ReadOutsideWindow(const std::function<bool(TRecordBuffer)>& fill,
                                 const std::function<void()>& read) {
  auto bytes = std::make_unique<uint8_t[]>(RecordBufferSize() + calc_fields_size_);
  TRecordBuffer buffer = bytes.get();
  // What the cursor attached to the buffer (an open BLOB) goes with it.
  struct TRelease {
    TDataSet& data_set;
    TRecordBuffer buffer;
    ~TRelease() { data_set.FreeRecordBuffer(buffer); }
  } release{*this, buffer};
  if (!fill(buffer)) return false;
  SetBookmarkFlag(buffer, bfCurrent);
  GetCalcFields(buffer);
  TTempStateScope scope(*this, dsCalcFields, buffer);
  read();
  return true;
}

TBookmark TDataSet::ActiveStoredBookmark() const {
  if (!Active() || state_ == dsInsert) return {};
  TRecordBuffer buffer = ActiveBuffer();
  if (buffer == nullptr || GetBookmarkFlag(buffer) != bfCurrent) return {};
  return GetBookmarkData(buffer);
}

bool TDataSet::WalkToRow(int row, TRecordBuffer buffer) {
  CursorPosChanged();
  InternalFirst();
  for (int i = 0; i <= row; ++i) {
    if (GetRecord(buffer, gmNext, true) != grOK) return false;
  }
  return true;
}

bool TDataSet::ReadViewRow(int row, const std::function<void()>& read) {
  // A closed dataset has no rows.
  if (!Active() || row < 0) return false;
  return ReadOutsideWindow([&](TRecordBuffer buffer) { return WalkToRow(row, buffer); }, read);
}

int TDataSet::ViewRow() {
  TBookmark active = ActiveStoredBookmark();
  if (active.empty()) return -1;
  CursorPosChanged();
  InternalFirst();
  TRecordBuffer buffer = TempBuffer();
  for (int row = 0; GetRecord(buffer, gmNext, true) == grOK; ++row) {
    if (CompareBookmarks(GetBookmarkData(buffer), active) == 0) return row;
  }
  return -1;
}

bool TDataSet::GotoViewRow(int row) {
  CheckBrowseMode();
  if (row < 0 || !WalkToRow(row, TempBuffer())) return false;
  TBookmark target = GetBookmarkData(TempBuffer());
  return ScrollTo([&] {
    InternalGotoBookmark(target);
    return true;
  });
}

}  // namespace cairn
