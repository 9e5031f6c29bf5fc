// TFilterList: the filters of one cursor, at most 128, each known by a
// handle that stays unknown once the filter is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/record_layout.h"
#include "engine/filter/filter.h"

namespace cairn {

using TFilterHandle = uint32_t;

inline constexpr size_t kMaxCursorFilters = 128;

class TFilterList {
 public:
  // `layout` (the cursor's field descriptors) must outlive the list;
  // `file_name` is the data file named in errors.
  TFilterList(const TRecordLayout& layout, std::string file_name);

  // Makes a filter from the expression buffer, or from `callback` when there
  // is no buffer, computes its levels with `finder` and appends it inactive.
  // Returns 0 and sets `*handle`, or returns 10051 when there is neither a
  // buffer nor a callback. Raises 9482 when 128 filters are held, and the
  // errors of TFilter::FromBuffer.
  [[nodiscard]] int Add(const uint8_t* buffer, size_t size, const TFilterCallback& callback,
                        const TIndexFinder& finder, TFilterHandle* handle);
  // Appends a copy of another cursor's filter (its tree copied deeply), with
  // levels computed for this cursor, active when `source` is. Raises 9482.
  TFilterHandle AddCopy(const TFilter& source, const TIndexFinder& finder);

  // 0, or 10050 when `handle` names no filter of this list.
  [[nodiscard]] int Activate(TFilterHandle handle);
  [[nodiscard]] int Deactivate(TFilterHandle handle);
  [[nodiscard]] int Drop(TFilterHandle handle);

  // The filter `handle` names; nullptr when none.
  TFilter* Find(TFilterHandle handle) const;
  size_t Count() const { return entries_.size(); }
  // The i-th filter held (0 ... Count() - 1).
  TFilter* At(size_t i) const { return entries_[i].filter.get(); }
  bool AnyActive() const;
  // Whether the record passes every active filter.
  bool PassesActive(const uint8_t* record, int32_t record_no) const;

 private:
  struct TEntry {
    TFilterHandle handle;
    std::unique_ptr<TFilter> filter;
  };

  void CheckRoom() const;
  TFilterHandle Append(std::unique_ptr<TFilter> filter);
  TEntry* Entry(TFilterHandle handle);

  const TRecordLayout& layout_;
  std::string file_name_;
  std::vector<TEntry> entries_;
  TFilterHandle last_handle_ = 0;
};

}  // namespace cairn
