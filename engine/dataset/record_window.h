// The window of record buffers a dataset keeps: the records around the
// active one, in view order, as many as its data links want to show.
//
// Rows 0 .. Count()-1 hold records; the rows after them are free, and there
// is always at least one (the spare a record is read into before it joins the
// window). Moving rows moves buffers, never bytes. Origin() counts how far
// the window has slid through the records: it goes up by one when the first
// row drops out at the front and down by one when a row joins there, so that
// a data link can keep its rows on the same records while the window moves.
// When the window is read anew (First, Last, a resync) the origin is put
// back, so that links keep their rows at the same indexes instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/dataset/db_types.h"

namespace cairn {

class TRecordWindow {
 public:
  // `capacity` record rows plus the spare, each `buffer_size` bytes, zeroed.
  void Allocate(int capacity, size_t buffer_size);
  // Drops every buffer (the caller has released what it attached to them).
  void Release();
  bool Allocated() const { return !rows_.empty(); }
  size_t BufferSize() const { return buffer_size_; }
  int Capacity() const { return static_cast<int>(rows_.size()) - 1; }
  // Every buffer, in use or not.
  const std::vector<std::unique_ptr<uint8_t[]>>& Buffers() const { return rows_; }

  int Count() const { return count_; }
  void SetCount(int count) { count_ = count; }
  int Active() const { return active_; }
  void SetActive(int index) { active_ = index; }
  // The row whose record the cursor stands on; -1 when not known.
  int Current() const { return current_; }
  void SetCurrent(int index) { current_ = index; }
  int64_t Origin() const { return origin_; }
  void ShiftOrigin(int64_t by) { origin_ += by; }
  // After the window was read anew: rows keep their index for the links.
  void SetOrigin(int64_t origin) { origin_ = origin; }

  TRecordBuffer Row(int index) const { return rows_.at(static_cast<size_t>(index)).get(); }
  TRecordBuffer ActiveRow() const { return count_ > 0 ? Row(active_) : nullptr; }
  // The first free row.
  TRecordBuffer Spare() const { return Row(count_); }

  // No records.
  void Clear();
  // One record, in row 0, active and current.
  void Activate();
  // Takes the buffer of row `from` out and puts it back at `to`; the rows in
  // between close up.
  void MoveRow(int from, int to);

  // Adds free rows up to `capacity`.
  void Grow(int capacity);
  // Keeps `capacity` rows around the active one; returns the buffers no
  // longer needed, for the caller to release.
  std::vector<std::unique_ptr<uint8_t[]>> Shrink(int capacity);

 private:
  std::unique_ptr<uint8_t[]> NewBuffer() const;

  std::vector<std::unique_ptr<uint8_t[]>> rows_;
  size_t buffer_size_ = 0;
  int count_ = 0;
  int active_ = 0;
  int current_ = -1;
  int64_t origin_ = 0;
};

}  // namespace cairn
