/*
 * Builds and queries the block counts of TIndexRowMap. Update walks the span once and records a
 * running visible count every kBlockEntries positions. PositionOfRow and RowOfPosition each start
 * from one block's count and walk only inside that block, so Update must have run for the current
 * state first.
 */
#include "engine/filter/index_row_map.h"

#include <algorithm>

namespace cairn {

void TIndexRowMap::Update(TIndexTree& tree, int32_t first, int32_t last, const TRecordSet& visible,
                          uint64_t version) {
  // Nothing has changed since the last build, so the existing counts stand.
  if (valid_ && index_ == tree.Index() && generation_ == tree.Generation() && version_ == version &&
      first_ == first && last_ == last) {
    return;
  }
  // Built aside: a walk that another user's change interrupts leaves the
  // old map, still marked for its own state.
  std::vector<int32_t> counts = {0};
  int32_t seen = 0;
  int32_t visible_seen = 0;
  tree.ScanPositions(first, last, [&](const uint8_t*, int32_t record_no) {
    if (visible.Test(record_no)) ++visible_seen;
    if (++seen % kBlockEntries == 0) counts.push_back(visible_seen);
    return true;
  });
  // Example: 130 entries push at 64 and at 128 and then the total; with 128 entries the push at
  // 128 already is the total, and an empty span gets [0, 0].
  if (seen % kBlockEntries != 0 || seen == 0) counts.push_back(visible_seen);
  counts_ = std::move(counts);
  valid_ = true;
  index_ = tree.Index();
  generation_ = tree.Generation();
  version_ = version;
  first_ = first;
  last_ = last;
}

int32_t TIndexRowMap::PositionOfRow(TIndexTree& tree, const TRecordSet& visible,
                                    int32_t row) const {
  if (row < 0 || row >= Rows()) return 0;
  // The last block with at most `row` visible entries before it holds it.
  auto after = std::upper_bound(counts_.begin(), counts_.end(), row);
  // Example: counts [0, 3, 5] and row 4 give upper_bound at the 5, so block 1 with 1 remaining.
  auto block = static_cast<int32_t>(after - counts_.begin()) - 1;
  int32_t remaining = row - counts_[static_cast<size_t>(block)];
  int32_t start = first_ + block * kBlockEntries;
  int32_t end = std::min(last_, start + kBlockEntries - 1);
  int32_t found = 0;
  int32_t position = start;
  tree.ScanPositions(start, end, [&](const uint8_t*, int32_t record_no) {
    if (visible.Test(record_no) && remaining-- == 0) {
      found = position;
      return false;
    }
    ++position;
    return true;
  });
  // found stays 0 if the walk ends without reaching the row.
  return found;
}

int32_t TIndexRowMap::RowOfPosition(TIndexTree& tree, const TRecordSet& visible,
                                    int32_t position) const {
  if (position < first_ || position > last_) return -1;
  int32_t block = (position - first_) / kBlockEntries;
  int32_t row = counts_[static_cast<size_t>(block)];
  int32_t start = first_ + block * kBlockEntries;
  // The result counts the visible entries before `position`, whether or not the entry at
  // `position` is itself visible.
  if (start < position) {
    tree.ScanPositions(start, position - 1, [&](const uint8_t*, int32_t record_no) {
      if (visible.Test(record_no)) ++row;
      return true;
    });
  }
  return row;
}

}  // namespace cairn
