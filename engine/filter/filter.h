// TFilter: a record filter of one cursor, made from an expression buffer
// (or a copy of another filter's tree) or from a callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/files/record_layout.h"
#include "engine/filter/filter_level.h"
#include "engine/filter/filter_node.h"

namespace cairn {

// A per-record test supplied by the table: the stored record and its
// physical record number; true lets the record pass.
using TFilterCallback = std::function<bool(const uint8_t* record, int32_t record_no)>;

class TFilter {
 public:
  // Converts the buffer and binds it to `layout`'s field descriptors (see
  // ReadFilterTree: 9985 for an unknown field name, 10051 for a malformed
  // buffer, with `file_name` as context). The buffer may be freed afterwards.
  // `layout` must outlive the filter.
  static std::unique_ptr<TFilter> FromBuffer(const uint8_t* buffer, size_t size,
                                             const TRecordLayout& layout,
                                             std::string_view file_name);
  static std::unique_ptr<TFilter> FromCallback(const TRecordLayout& layout,
                                               TFilterCallback callback);
  // A filter of the same table with a deep copy of this one's tree (or the
  // same callback), inactive.
  std::unique_ptr<TFilter> Copy() const;

  TFilter(const TFilter&) = delete;
  TFilter& operator=(const TFilter&) = delete;

  bool IsCallback() const { return root_ == nullptr; }
  // The evaluation tree; nullptr for a callback filter.
  TFilterNode* Root() { return root_.get(); }
  const TFilterNode* Root() const { return root_.get(); }

  // Sets the nodes' levels (and may exchange the operands of ANDs); a
  // callback filter is always read record by record.
  void ComputeLevels(const TIndexFinder& finder);
  // The level of the filter as a whole.
  uint8_t Level() const { return root_ ? root_->Level : kLevelScan; }

  // Whether the stored record (RecordSize bytes) passes.
  bool Test(const uint8_t* record, int32_t record_no) const;

  bool Active() const { return active_; }
  void SetActive(bool active) { active_ = active; }

 private:
  TFilter(const TRecordLayout& layout, std::unique_ptr<TFilterNode> root, TFilterCallback callback);

  const TRecordLayout& layout_;
  std::unique_ptr<TFilterNode> root_;
  TFilterCallback callback_;
  bool active_ = false;
};

}  // namespace cairn
