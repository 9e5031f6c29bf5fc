#include "engine/files/page_cache.h"

#include <algorithm>
#include <cassert>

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

bool TPageCache::Contains(int32_t offset) const {
  return std::find(offsets_.begin(), offsets_.end(), offset) != offsets_.end();
}

TPage* TPageCache::Find(int32_t offset) {
  auto it = std::find(offsets_.begin(), offsets_.end(), offset);
  if (it == offsets_.end()) return nullptr;
  const auto i = it - offsets_.begin();
  std::rotate(offsets_.begin(), it, it + 1);
  std::rotate(pages_.begin(), pages_.begin() + i, pages_.begin() + i + 1);
  return pages_.front().get();
}

void TPageCache::AddFront(std::unique_ptr<TPage> page) {
  offsets_.insert(offsets_.begin(), page->Offset());
  pages_.insert(pages_.begin(), std::move(page));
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
  for (auto it = pages_.rbegin(); it != pages_.rend(); ++it) {
    if ((*it)->pins_ == 0 && !(*it)->IsModified()) {
      assert(!(*it)->IsOverfull());
      // Its memory serves the next page read.
      spare_ = std::move(*it);
      const auto i = std::next(it).base() - pages_.begin();
      pages_.erase(pages_.begin() + i);
      offsets_.erase(offsets_.begin() + i);
      return true;
    }
  }
  return false;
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
  store_.WritePages(std::move(writable));
  if (!EvictOne()) store_.Raise(kErrIndexPagesCorrupt);
}

TPageRef TPageCache::Fetch(int32_t offset) {
  if (TPage* page = Find(offset)) return Pin(page);
  MakeRoom();
  std::unique_ptr<TPage> page = NewPage(offset);
  if (!page->Decode(store_.Page(offset))) store_.Raise(kErrIndexPagesCorrupt);
  AddFront(std::move(page));
  assert(Size() <= kCapacity || std::all_of(pages_.begin(), pages_.end(), [](const auto& cached) {
           return cached->pins_ != 0 || cached->IsModified();
         }));
  return Pin(pages_.front().get());
}

TPageRef TPageCache::Create(int32_t offset) {
  TPage* page = Find(offset);
  if (page == nullptr) {
    MakeRoom();
    AddFront(NewPage(offset));
    page = pages_.front().get();
  }
  // A page made anew has no user yet: a pin would be a reference into the
  // page it replaces.
  assert(page->pins_ == 0);
  page->Clear();
  return Pin(page);
}

std::vector<TPage*> TPageCache::ModifiedPages() const {
  std::vector<TPage*> modified;
  for (const auto& page : pages_) {
    if (page->IsModified()) modified.push_back(page.get());
  }
  return modified;
}

size_t TPageCache::WriteBack() {
  return store_.WritePages(ModifiedPages());
}

void TPageCache::Drop() {
  // A pinned page is in use by an operation that is still running.
  for (const auto& page : pages_) {
    if (page->pins_ != 0) store_.Raise(kErrIndexPagesCorrupt);
  }
  pages_.clear();
  offsets_.clear();
}

void TPageCache::SetFormat(const TPageFormat& format) {
  Drop();
  format_ = format;
}

}  // namespace cairn
