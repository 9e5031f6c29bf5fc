/*
 * Keeps a cursor's filters in insertion order, each paired with a handle taken from a counter that
 * only grows. Add and AddCopy check for room, build the filter, level it with the cursor's index
 * finder and append it. Activate, Deactivate and Drop find an entry by a linear search over
 * handles. PassesActive is the record test and joins every active filter with AND.
 */
#include "engine/filter/filter_list.h"

#include <algorithm>
#include <utility>

#include "engine/core/cairn_error.h"

namespace cairn {

TFilterList::TFilterList(const TRecordLayout& layout, std::string file_name)
    : layout_(layout), file_name_(std::move(file_name)) {}

int TFilterList::Add(const uint8_t* buffer, size_t size, const TFilterCallback& callback,
                     const TIndexFinder& finder, TFilterHandle* handle) {
  // Room is checked before the filter is built, so a full list raises without reading the buffer.
  CheckRoom();
  std::unique_ptr<TFilter> filter;
  if (buffer != nullptr) {
    filter = TFilter::FromBuffer(buffer, size, layout_, file_name_);
  } else if (callback) {
    filter = TFilter::FromCallback(layout_, callback);
  } else {
    // *handle is left unchanged on this path.
    return kErrInvalidFilterExpression;
  }
  filter->ComputeLevels(finder);
  *handle = Append(std::move(filter));
  return 0;
}

TFilterHandle TFilterList::AddCopy(const TFilter& source, const TIndexFinder& finder) {
  CheckRoom();
  std::unique_ptr<TFilter> filter = source.Copy();
  filter->ComputeLevels(finder);
  // The copy takes the source's active state after its levels are computed again for this cursor's
  // indexes.
  filter->SetActive(source.Active());
  return Append(std::move(filter));
}

int TFilterList::Activate(TFilterHandle handle) {
  TEntry* entry = Entry(handle);
  if (entry == nullptr) return kErrInvalidFilterHandle;
  entry->filter->SetActive(true);
  return 0;
}

int TFilterList::Deactivate(TFilterHandle handle) {
  TEntry* entry = Entry(handle);
  if (entry == nullptr) return kErrInvalidFilterHandle;
  entry->filter->SetActive(false);
  return 0;
}

int TFilterList::Drop(TFilterHandle handle) {
  TEntry* entry = Entry(handle);
  if (entry == nullptr) return kErrInvalidFilterHandle;
  // Erasing shifts later entries down, but their handles move with them.
  entries_.erase(entries_.begin() + (entry - entries_.data()));
  return 0;
}

TFilter* TFilterList::Find(TFilterHandle handle) const {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [handle](const TEntry& e) { return e.handle == handle; });
  return it == entries_.end() ? nullptr : it->filter.get();
}

bool TFilterList::AnyActive() const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [](const TEntry& e) { return e.filter->Active(); });
}

bool TFilterList::PassesActive(const uint8_t* record, int32_t record_no) const {
  return std::all_of(entries_.begin(), entries_.end(), [&](const TEntry& e) {
    // Inactive filters pass every record, so an empty list or one with no active filter passes
    // everything.
    return !e.filter->Active() || e.filter->Test(record, record_no);
  });
}

void TFilterList::CheckRoom() const {
  if (entries_.size() >= kMaxCursorFilters) RaiseError(kErrTooManyFilters, file_name_);
}

// Handles count up and are never reused, so a dropped filter's handle stays
// unknown (10050) rather than naming a later filter.
TFilterHandle TFilterList::Append(std::unique_ptr<TFilter> filter) {
  // The pre-increment makes the first handle 1, so 0 is never issued.
  entries_.push_back(TEntry{++last_handle_, std::move(filter)});
  return last_handle_;
}

TFilterList::TEntry* TFilterList::Entry(TFilterHandle handle) {
  for (TEntry& e : entries_) {
    if (e.handle == handle) return &e;
  }
  return nullptr;
}

}  // namespace cairn
