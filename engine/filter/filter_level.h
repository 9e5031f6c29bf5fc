// Index-use levels of a filter's nodes: which parts of a filter indexes can
// answer (level 0), which need records read and tested (level 2), and ANDs
// that mix both (level 1). The record sets of a cursor are computed from
// them.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/filter/filter_node.h"

namespace cairn {

// The letter-case condition a test puts on an index. A string field's index
// must ignore case exactly when the test does; tests on other types, and
// blank tests, take any index on the field.
enum class TIndexCaseRule {
  kAny,
  kCaseSensitive,
  kCaseInsensitive,
};

// Whether the cursor has an index whose first field is `field_no` and that
// meets `rule`.
using TIndexFinder = std::function<bool(int field_no, TIndexCaseRule rule)>;

// Sets the level of every node under `node`, from the leaves up, and returns
// the level of `node`:
//   is-blank, is-not-blank  0 when an index serves the field, else 2
//   NOT                     its operand's level
//   field against constant  0 when an index serves the field, else 2
//                           (two fields compared: 2)
//   compare node            0 when an index with its case rule serves the
//                           field, else 2
//   AND                     0 when both are 0, 2 when both are 2, else 1; the
//                           operands are exchanged when the left one's level
//                           is higher, so the left one is the one indexes
//                           serve better
//   OR                      0 when both are 0, else 2
//   fields and constants    2
uint8_t ComputeFilterLevels(TFilterNode& node, const TIndexFinder& finder);

}  // namespace cairn
