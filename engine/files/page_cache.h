// TPageCache: the pages of one index held in memory, decoded,
// and TPageRef, a pin that keeps a page in the cache while it is used.
//
// At most kCapacity pages are cached. A larger cache decodes fewer pages
// again, but 127 pages an index measured slower than 31: the decoded pages no
// longer stayed in the processor's caches. A new page takes the place of the
// least recently used page that is neither pinned nor modified; when every
// page is pinned or modified, the modified pages that are not pinned are
// written back first. A page that is pinned is never evicted, so a TPageRef
// stays valid for its lifetime.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/files/index_page.h"
#include "engine/files/page_store.h"

namespace cairn {

class TPageRef {
 public:
  TPageRef() = default;
  ~TPageRef() { Release(); }
  TPageRef(TPageRef&& other) noexcept : page_(other.page_) { other.page_ = nullptr; }
  TPageRef& operator=(TPageRef&& other) noexcept;
  TPageRef(const TPageRef&) = delete;
  TPageRef& operator=(const TPageRef&) = delete;

  TPage* operator->() const { return page_; }
  TPage& operator*() const { return *page_; }
  TPage* get() const { return page_; }
  explicit operator bool() const { return page_ != nullptr; }
  void Release();

 private:
  friend class TPageCache;
  explicit TPageRef(TPage* page) : page_(page) { ++page_->pins_; }
  TPage* page_ = nullptr;
};

class TPageCache {
 public:
  static constexpr int kCapacity = 31;
  static constexpr int kMaxPins = 64;

  TPageCache(TPageStore& store, const TPageFormat& format);
  ~TPageCache();
  TPageCache(const TPageCache&) = delete;
  TPageCache& operator=(const TPageCache&) = delete;

  // The page at `offset`, read and decoded when it is not cached (8965 when
  // the stored page is malformed).
  TPageRef Fetch(int32_t offset);
  // A page that is about to be rewritten whole (a page appended to the file):
  // cached without reading, empty, PageType 0, modified.
  TPageRef Create(int32_t offset);
  // Pins `page` once more (8965 beyond kMaxPins pins).
  TPageRef Pin(TPage* page);

  // Appends the modified pages to `modified`. Only pages used since the last
  // call that found everything before them clean are looked at, so that a
  // post looks at the few pages it used, not at the whole cache.
  void ModifiedPages(std::vector<TPage*>& modified);
  // Writes this cache's modified pages; returns how many were written.
  size_t WriteBack();
  // Forgets every page, modified or not. No page may be pinned.
  void Drop();
  // Drops every page and caches pages of `format` from now on.
  void SetFormat(const TPageFormat& format);

  int Size() const { return static_cast<int>(pages_.size()); }
  bool Contains(int32_t offset) const;

 private:
  // The slot of the page at `offset`, or Size() when it is not cached.
  size_t SlotOf(int32_t offset) const;
  // The cached page at `offset`, marked as used now; nullptr when absent.
  TPage* Find(int32_t offset);
  // Caches `page`, marked as used now.
  TPage* Add(std::unique_ptr<TPage> page);
  // Makes room for one more page.
  void MakeRoom();
  bool EvictOne();
  // A page object for `offset`: the last evicted one when there is one.
  std::unique_ptr<TPage> NewPage(int32_t offset);

  TPageStore& store_;
  TPageFormat format_;
  // The cached pages in no order, and beside them, slot for slot, their
  // offsets (a search reads these few bytes instead of every page) and when
  // each was last used (the least recently used goes first). Using a page
  // moves nothing.
  std::vector<std::unique_ptr<TPage>> pages_;
  std::vector<int32_t> offsets_;
  std::vector<uint64_t> used_;
  uint64_t clock_ = 0;
  // Every page last used at or before this tick is neither modified nor
  // pinned.
  uint64_t clean_through_ = 0;
  std::unique_ptr<TPage> spare_;
};

}  // namespace cairn
