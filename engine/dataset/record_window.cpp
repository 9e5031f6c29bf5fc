/*
 * Manages the row buffers behind a dataset's record window. Allocate makes the buffers, Grow and
 * Shrink resize the window, and MoveRow reorders rows by moving pointers. Clear and Activate reset
 * the counters. Shrink also keeps the active row in the window and shifts the origin.
 */
#include "engine/dataset/record_window.h"

#include <algorithm>

namespace cairn {

std::unique_ptr<uint8_t[]> TRecordWindow::NewBuffer() const {
  return std::make_unique<uint8_t[]>(buffer_size_);  // value-initialised: zeroed
}

void TRecordWindow::Allocate(int capacity, size_t buffer_size) {
  buffer_size_ = buffer_size;
  rows_.clear();
  // The loop runs to capacity inclusive, which allocates the extra spare row: capacity 5 gives 6
  // buffers.
  for (int i = 0; i <= capacity; ++i)
    rows_.push_back(NewBuffer());
  // Clear resets the row counters but leaves the origin as it was.
  Clear();
}

void TRecordWindow::Release() {
  rows_.clear();
  Clear();
}

void TRecordWindow::Clear() {
  count_ = 0;
  active_ = 0;
  current_ = -1;
}

void TRecordWindow::Activate() {
  count_ = 1;
  active_ = 0;
  current_ = 0;
}

void TRecordWindow::MoveRow(int from, int to) {
  if (from == to) return;
  auto begin = rows_.begin();
  if (from < to) {
    std::rotate(begin + from, begin + from + 1, begin + to + 1);
  } else {
    std::rotate(begin + to, begin + from, begin + from + 1);
  }
}

void TRecordWindow::Grow(int capacity) {
  while (Capacity() < capacity)
    rows_.push_back(NewBuffer());
}

std::vector<std::unique_ptr<uint8_t[]>> TRecordWindow::Shrink(int capacity) {
  std::vector<std::unique_ptr<uint8_t[]>> dropped;
  if (capacity >= Capacity()) return dropped;
  // The first row kept is chosen so the active row ends up as the last of the rows kept. With
  // capacity 3 and active 5, rows 3 to 5 stay.
  int start = std::max(0, active_ - (capacity - 1));
  if (start > 0 && count_ > 0) {
    // The rows that fall off the front are rotated to the back, where the loop below hands them
    // out. Count, active, current and origin then all shift by the same amount. In the example,
    // count 7 becomes 4, active becomes 2 and origin rises by 3.
    std::rotate(rows_.begin(), rows_.begin() + start, rows_.end());
    count_ -= start;
    active_ -= start;
    current_ = current_ >= start ? current_ - start : -1;
    origin_ += start;
  }
  // Rows past the new capacity are cut from the tail. A current row among them becomes unknown.
  if (count_ > capacity) {
    count_ = capacity;
    if (current_ >= capacity) current_ = -1;
  }
  while (Capacity() > capacity) {
    dropped.push_back(std::move(rows_.back()));
    rows_.pop_back();
  }
  return dropped;
}

}  // namespace cairn
