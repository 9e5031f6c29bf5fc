// TIndexRowMap: the rows of a filtered view in index order.
//
// Such a view shows the entries of its index, between the positions of its
// range, whose records are in the visible set; its row k is the k-th of them.
// Positions in the index cost one descent each (the branch pages count the
// entries under them), but the visible entries are spread among the others
// in any way a filter makes. So the map keeps, for every block of
// kBlockEntries consecutive positions of the span, the number of visible
// entries before the block. The entry at a row is then found by a binary
// search over the blocks and a walk of at most one block; the row of an entry
// by its block's count and a walk of the block up to it. Neither grows with
// the row nor, beyond the descent, with the table.
//
// Checkpoints by position, rather than every N visible entries, keep each
// walk within kBlockEntries entries however few records the filter passes.
// The map is built by one walk of the span, when it is first needed after
// the visible set was computed again or the tree changed (the record sets'
// version and the tree's generation tell).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/files/index_tree.h"
#include "engine/filter/record_set.h"

namespace cairn {

class TIndexRowMap {
 public:
  static constexpr int32_t kBlockEntries = 64;

  // Makes the map describe the visible entries of `tree` at positions
  // first ... last, unless it does already for this state of the tree, this
  // span and visible set number `version`.
  void Update(TIndexTree& tree, int32_t first, int32_t last, const TRecordSet& visible,
              uint64_t version);
  // Visible entries in the span.
  int32_t Rows() const { return counts_.empty() ? 0 : counts_.back(); }
  // The position of the entry at `row` (0-based); 0 when there is none.
  int32_t PositionOfRow(TIndexTree& tree, const TRecordSet& visible, int32_t row) const;
  // The row of the visible entry at `position`; -1 outside the span.
  int32_t RowOfPosition(TIndexTree& tree, const TRecordSet& visible, int32_t position) const;

 private:
  bool valid_ = false;
  int index_ = -1;
  uint64_t generation_ = 0;
  uint64_t version_ = 0;
  int32_t first_ = 1;
  int32_t last_ = 0;
  // counts_[b]: visible entries at positions first_ ... first_ + b *
  // kBlockEntries - 1; the last one counts the whole span.
  std::vector<int32_t> counts_;
};

}  // namespace cairn
