#include "engine/files/page_cache.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "engine/core/error_codes.h"
#include "engine/files/index_header.h"

namespace cairn {

TPageRef& TPageRef::operator=(TPageRef&& other) noexcept {
  if (this != &other) {
    Release();
    page_ = other.page_;
    other.page_ = nullptr;
  }
  return *this;
}

void TPageRef::Release() {
  if (page_ != nullptr) {
    // Every pin is released once, by the reference that took it.
    assert(page_->pins_ > 0);
    --page_->pins_;
  }
  page_ = nullptr;
}

TPageCache::TPageCache(TPageStore& store, const TPageFormat& format)
    : store_(store), format_(format) {}

TPageCache::~TPageCache() {
  // A reference still pinning a page would outlive it.
  assert(std::none_of(pages_.begin(), pages_.end(),
                      [](const auto& page) { return page->pins_ != 0; }));
}

size_t TPageCache::SlotOf(int32_t offset) const {
  // Eight offsets at a time in two vector compares; the slot is looked for
  // one by one only within the eight that hold it.
  using TFour = int32_t __attribute__((vector_size(16)));
  const size_t n = offsets_.size();
  const int32_t* at = offsets_.data();
  const TFour wanted = {offset, offset, offset, offset};
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    TFour low, high;
    std::memcpy(&low, at + i, sizeof low);
    std::memcpy(&high, at + i + 4, sizeof high);
    const TFour equal = (low == wanted) | (high == wanted);
    uint64_t lanes[2];
    std::memcpy(lanes, &equal, sizeof lanes);
    if ((lanes[0] | lanes[1]) != 0) break;
  }
  for (; i < n; ++i) {
    if (at[i] == offset) return i;
  }
  return n;
}

bool TPageCache::Contains(int32_t offset) const {
  return SlotOf(offset) < offsets_.size();
}

TPage* TPageCache::Find(int32_t offset) {
  const size_t slot = SlotOf(offset);
  if (slot == offsets_.size()) return nullptr;
  used_[slot] = ++clock_;
  return pages_[slot].get();
}

TPage* TPageCache::Add(std::unique_ptr<TPage> page) {
  offsets_.push_back(page->Offset());
  used_.push_back(++clock_);
  pages_.push_back(std::move(page));
  return pages_.back().get();
}

TPageRef TPageCache::Pin(TPage* page) {
  if (page->pins_ >= kMaxPins) store_.Raise(kErrIndexPagesCorrupt);
  return TPageRef(page);
}

std::unique_ptr<TPage> TPageCache::NewPage(int32_t offset) {
  if (!spare_) return std::make_unique<TPage>(offset, format_);
  std::unique_ptr<TPage> page = std::move(spare_);
  page->Reuse(offset, format_);
  return page;
}

bool TPageCache::EvictOne() {
  auto evictable = [this](size_t slot) {
    return pages_[slot]->pins_ == 0 && !pages_[slot]->IsModified();
  };
  // The least recently used page is nearly always free to go: pinned and
  // modified pages belong to the operation under way, which used them last.
  // Only when it is not are the pages themselves looked at.
  size_t oldest = static_cast<size_t>(std::min_element(used_.begin(), used_.end()) - used_.begin());
  if (oldest < pages_.size() && !evictable(oldest)) {
    oldest = pages_.size();
    for (size_t slot = 0; slot < pages_.size(); ++slot) {
      if (evictable(slot) && (oldest == pages_.size() || used_[slot] < used_[oldest])) {
        oldest = slot;
      }
    }
  }
  if (oldest == pages_.size()) return false;
  assert(!pages_[oldest]->IsOverfull());
  // Its memory serves the next page read; the last slot takes its place.
  spare_ = std::move(pages_[oldest]);
  pages_[oldest] = std::move(pages_.back());
  offsets_[oldest] = offsets_.back();
  used_[oldest] = used_.back();
  pages_.pop_back();
  offsets_.pop_back();
  used_.pop_back();
  return true;
}

void TPageCache::MakeRoom() {
  if (Size() < kCapacity) return;
  if (EvictOne()) return;
  // Pinned pages belong to an operation under way and may be half changed
  // (an overfull page waiting for its split); they cannot go anyway.
  std::vector<TPage*> writable;
  for (const auto& page : pages_) {
    if (page->IsModified() && page->pins_ == 0 && !page->IsOverfull()) {
      writable.push_back(page.get());
    }
  }
  store_.WritePages(writable);
  if (!EvictOne()) store_.Raise(kErrIndexPagesCorrupt);
}

TPageRef TPageCache::Fetch(int32_t offset) {
  if (TPage* page = Find(offset)) return Pin(page);
  MakeRoom();
  std::unique_ptr<TPage> page = NewPage(offset);
  if (!page->Decode(store_.Page(offset))) store_.Raise(kErrIndexPagesCorrupt);
  TPage* added = Add(std::move(page));
  assert(Size() <= kCapacity || std::all_of(pages_.begin(), pages_.end(), [](const auto& cached) {
           return cached->pins_ != 0 || cached->IsModified();
         }));
  return Pin(added);
}

TPageRef TPageCache::Create(int32_t offset) {
  TPage* page = Find(offset);
  if (page == nullptr) {
    MakeRoom();
    page = Add(NewPage(offset));
  }
  // A page made anew has no user yet: a pin would be a reference into the
  // page it replaces.
  assert(page->pins_ == 0);
  page->Clear();
  return Pin(page);
}

void TPageCache::ModifiedPages(std::vector<TPage*>& modified) {
  // Pages not used since the mark are clean and skipped unread. The mark
  // moves up to just before the first use of a page still modified or
  // pinned: every page used earlier is neither, and changing one would take
  // a Fetch, which marks it used again.
  if (clean_through_ >= clock_) return;  // nothing used since
  uint64_t first_busy = clock_ + 1;
  for (size_t slot = 0; slot < pages_.size(); ++slot) {
    if (used_[slot] <= clean_through_) continue;
    const TPage& page = *pages_[slot];
    if (page.IsModified()) modified.push_back(pages_[slot].get());
    if (page.IsModified() || page.pins_ != 0) first_busy = std::min(first_busy, used_[slot]);
  }
  clean_through_ = first_busy - 1;
}

size_t TPageCache::WriteBack() {
  std::vector<TPage*> modified;
  ModifiedPages(modified);
  return store_.WritePages(modified);
}

void TPageCache::Drop() {
  // A pinned page is in use by an operation that is still running.
  for (const auto& page : pages_) {
    if (page->pins_ != 0) store_.Raise(kErrIndexPagesCorrupt);
  }
  pages_.clear();
  offsets_.clear();
  used_.clear();
  clean_through_ = clock_;
}

void TPageCache::SetFormat(const TPageFormat& format) {
  Drop();
  format_ = format;
}

}  // namespace cairn
