/*
 * A filter holds either an evaluation tree read from a buffer or a callback, never both. Test
 * evaluates the tree against the layout when there is one, and otherwise asks the callback.
 */
#include "engine/filter/filter.h"

#include <utility>

#include "engine/filter/filter_eval.h"
#include "engine/filter/filter_tree_reader.h"

namespace cairn {

TFilter::TFilter(const TRecordLayout& layout, std::unique_ptr<TFilterNode> root,
                 TFilterCallback callback)
    : layout_(layout), root_(std::move(root)), callback_(std::move(callback)) {}

std::unique_ptr<TFilter> TFilter::FromBuffer(const uint8_t* buffer, size_t size,
                                             const TRecordLayout& layout,
                                             std::string_view file_name) {
  return std::unique_ptr<TFilter>(
      new TFilter(layout, ReadFilterTree(buffer, size, layout, file_name), nullptr));
}

std::unique_ptr<TFilter> TFilter::FromCallback(const TRecordLayout& layout,
                                               TFilterCallback callback) {
  return std::unique_ptr<TFilter>(new TFilter(layout, nullptr, std::move(callback)));
}

std::unique_ptr<TFilter> TFilter::Copy() const {
  // The copy clones the tree and copies the callback object; active_ starts false, so the copy is
  // inactive.
  return std::unique_ptr<TFilter>(
      new TFilter(layout_, root_ ? root_->Clone() : nullptr, callback_));
}

void TFilter::ComputeLevels(const TIndexFinder& finder) {
  // A callback filter has no tree, so there are no levels to set.
  if (root_) ComputeFilterLevels(*root_, finder);
}

bool TFilter::Test(const uint8_t* record, int32_t record_no) const {
  if (root_) return EvaluateFilter(*root_, layout_, record);
  // A filter with neither a tree nor a callback lets no record pass.
  return callback_ && callback_(record, record_no);
}

}  // namespace cairn
