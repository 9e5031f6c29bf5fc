// TTableCursor: rows by position, for a grid over a large view.
#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/table/table_cursor.h"

namespace cairn {

// Rows are 0-based while selects and index positions are 1-based, so row 0 is Select(1) or the
// range's first entry; a negative row is in no view.
bool TTableCursor::FindRow(int32_t row, int32_t* record_no, TIndexPosition* at, int32_t* rec_no) {
  if (row < 0) return false;
  if (natural_) {
    // Physical order: the visible records are the rows, in record order.
    EnsureSets();
    *record_no = sets_.Visible().Select(row + 1);
    *rec_no = row + 1;
    // Select gives 0 when fewer than row + 1 records are visible.
    return *record_no != 0;
  }
  int32_t first;
  int32_t last;
  RangeBounds(&first, &last);
  // Without filters a row is an offset into the range: with the range starting at position 40, row
  // 3 is position 43.
  int32_t position = first + row;
  if (SetsInUse()) {
    // Filters hide entries: the row map knows where the visible ones are.
    EnsureSets();
    rows_.Update(Tree(), first, last, sets_.Visible(), sets_.Version());
    position = rows_.PositionOfRow(Tree(), sets_.Visible(), row);
    if (position == 0) return false;
  }
  // The number given is the place in the range, not the row: with filters hiding entries, row 0
  // may sit at position 45 when first is 40 and get number 6.
  if (position > last || !Tree().EntryAt(position, *at)) return false;
  *record_no = at->RecordNo;
  *rec_no = position - first + 1;
  return true;
}

bool TTableCursor::ReadRow(int32_t row, uint8_t* record, int32_t* rec_no,
                           std::vector<uint8_t>* bookmark) {
  return file_.RunOperation([&] {
    int32_t record_no = 0;
    TIndexPosition at;
    if (!FindRow(row, &record_no, &at, rec_no)) return false;
    if (natural_) {
      file_.ReadRecord(record_no, record);
    } else {
      file_.ReadRecordAlongIndex(Tree(), at, true, record);
    }
    *bookmark = BookmarkOf(at, record_no);
    return true;
  });
}

int32_t TTableCursor::RowOfBookmark(const std::vector<uint8_t>& bookmark) {
  if (bookmark.size() != static_cast<size_t>(BookmarkSize())) return -1;
  return file_.RunOperation([&]() -> int32_t {
    if (natural_) {
      EnsureSets();
      int32_t n = LoadI32(bookmark.data());
      // The row is the count of visible records up to n, less one: with records 2, 5 and 9
      // visible, record 5 is row 1.
      return sets_.Visible().Test(n) ? sets_.Visible().CountUpTo(n) - 1 : -1;
    }
    TIndexPosition at;
    if (!Tree().FindExact(bookmark.data(), &at) || !InRange(at.Key.data())) return -1;
    int32_t first;
    int32_t last;
    RangeBounds(&first, &last);
    if (!SetsInUse()) return at.Position - first;
    EnsureSets();
    // A record hidden by a filter has no row, and this test spares building the row map for it.
    if (!sets_.Visible().Test(at.RecordNo)) return -1;
    rows_.Update(Tree(), first, last, sets_.Visible(), sets_.Version());
    return rows_.RowOfPosition(Tree(), sets_.Visible(), at.Position);
  });
}

bool TTableCursor::SetRow(int32_t row) {
  return file_.RunOperation([&] {
    int32_t record_no = 0;
    int32_t rec_no = 0;
    TIndexPosition at;
    if (!FindRow(row, &record_no, &at, &rec_no)) return false;
    // The cursor takes the found entry only after FindRow succeeds, so a failed call leaves its
    // position unchanged.
    at_ = at;
    record_no_ = record_no;
    state_ = TState::kOn;
    return true;
  });
}

}  // namespace cairn
