// TIndexTree: the B+-tree of one index of an index file.
//
// Leaf pages hold (key, physical record number) entries in key order; branch
// pages hold (smallest key under the child, child page, leaf entries under
// the child). The pages of each level are linked left to right. Invariants
// kept by every operation:
//   - all keys of the index are distinct;
//   - a branch entry's key is the smallest key under its child, and its count
//     is the number of leaf entries under its child;
//   - the root is PageType 3 (a leaf) or 0 (a branch with at least two
//     entries); every other page is PageType 1 or 2 and holds entries;
//   - PrevPage / NextPage link each level in key order, 0 at both ends;
//   - an uncompressed page holds at most its capacity, a compressed leaf at
//     most kPageEntryArea bytes of entries.
// An uncompressed page that falls below half its capacity is merged with or
// refilled from a sibling under the same parent; the only child of a parent
// has none (its level neighbours belong to other parents) and stays as it is
// until it is empty, when it is removed. Compressed leaves are removed when
// empty and split when an erase overfills them.
// Positions are 1-based ranks among all keys of the index; the counts make
// them cost one descent.
//
// Operations keep no page pinned between calls. A walk keeps its place in a
// TIndexPosition: the current key plus a hint (page and entry) that is used
// only while the tree has not changed since; otherwise the key is found again
// from the root.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/files/index_header.h"
#include "engine/files/index_key.h"
#include "engine/files/index_page.h"
#include "engine/files/page_cache.h"
#include "engine/files/page_store.h"

namespace cairn {

// More levels than any tree of the file can have: with at least two entries
// in every branch page, 31 levels would hold more keys than a file of
// 2,000,000,000 bytes.
inline constexpr int kMaxTreeDepth = 31;

// The most new pages one insert, delete or replace can take: a split on every
// level and a new root, for its delete and for its insert.
inline constexpr int kMostPagesPerChange = 2 * (kMaxTreeDepth + 1);

// Appending a page beyond this offset fails with 9479.
inline constexpr int64_t kMaxIndexFileOffset = 2000000000;

// Pages that can still be appended to an index file whose next page would
// go at `next_page_offset`.
inline int64_t PagesOfRoom(int64_t next_page_offset) {
  return std::max<int64_t>((kMaxIndexFileOffset - next_page_offset) / kIndexPageSize, 0);
}

// A place in an index: the entry a walk stands on.
struct TIndexPosition {
  std::vector<uint8_t> Key;  // empty: not on an entry
  int32_t RecordNo = 0;
  int32_t Position = 0;  // 1-based rank of Key
  // Where the entry was, valid while the tree's generation is unchanged.
  int Index = -1;
  uint64_t Generation = 0;
  int32_t Page = 0;
  int Entry = 0;

  bool OnEntry() const { return !Key.empty(); }
  void Clear() { *this = TIndexPosition(); }
};

// Receives entries of a scan; returns false to stop. `key` is valid only
// during the call, which must not change the index.
using TIndexVisitor = std::function<bool(const uint8_t* key, int32_t record_no)>;

class TIndexTree {
 public:
  // `header` and `header_modified` belong to the index file; the tree changes
  // RootPage and FirstFreePage of descriptor `index`, and NextPageOffset.
  // `generations` numbers tree states across all trees of the file.
  TIndexTree(int index, TIndexHeader& header, bool& header_modified, TPageStore& store,
             uint64_t& generations);

  int Index() const { return index_; }
  const TIndexDescriptor& Descriptor() const { return header_.Indexes[index_]; }
  const TPageFormat& Format() const { return format_; }
  int KeyLength() const { return format_.KeyLength; }
  int Compare(const uint8_t* a, const uint8_t* b) const { return comparer_.Compare(a, b); }
  // Replaces the byte order of keys (a table with a locale orders its string
  // fields by collation). Reconfigure goes back to byte order.
  void SetComparer(const TKeyComparer& comparer) {
    comparer_ = comparer;
    Bump();
  }
  // "Primary" for index 0, else the index's name.
  std::string DisplayName() const;

  int32_t RootPage() const { return Descriptor().RootPage; }
  bool IsEmpty() const { return RootPage() == 0; }
  // Changes with every change of the tree and every drop of its pages.
  uint64_t Generation() const { return generation_; }

  // Searches. Positions are 1-based.
  // Whether `key` is in the index; `at` (optional) is set on it when it is.
  bool FindExact(const uint8_t* key, TIndexPosition* at = nullptr);
  // The position of the first entry >= `key` (EntryCount() + 1 when there is
  // none); `at` (optional) is set on that entry, or cleared.
  int32_t FindNearest(const uint8_t* key, TIndexPosition* at = nullptr);
  // The position of the last entry <= `key` (0 when there is none).
  int32_t LastAtMost(const uint8_t* key);
  // 9729 naming the index when `key` is in the index.
  void CheckUnique(const uint8_t* key);

  // Changes.
  // Adds (key, record_no); 9729 when the key is already there, 9479 when the
  // file cannot grow by the pages its splits take. Nothing changes on these
  // errors. (8965 from a compressed leaf whose halves cannot both be made to
  // fit is raised in the middle of the split.)
  void Insert(const uint8_t* key, int32_t record_no);
  // Removes `key`; 8708 naming the index when it is missing, 9479 when a
  // compressed leaf the erase overfills cannot be split for want of pages
  // (nothing changes on either).
  void Delete(const uint8_t* key);
  // Delete `old_key`, insert (new_key, record_no). A missing old key (8708)
  // and want of pages (9479) are raised before anything changes; a new key
  // already in the tree (9729) only after the old key went, so the caller
  // either made sure it is not there or undoes the change as a whole.
  void Replace(const uint8_t* old_key, const uint8_t* new_key, int32_t record_no);

  // Walking. Each returns false (and leaves `at` unchanged) when there is no
  // such entry. Next from a position not on an entry is First, Prior is Last.
  // A position whose key has been deleted moves to the neighbours of where
  // that key would be.
  bool First(TIndexPosition& at);
  bool Last(TIndexPosition& at);
  bool Next(TIndexPosition& at);
  bool Prior(TIndexPosition& at);
  // Rank of the position's key; 0 when it is not in the index.
  int32_t PositionOf(const TIndexPosition& at);
  // Sets `at` on the entry at `position` (1 ... EntryCount()).
  bool EntryAt(int32_t position, TIndexPosition& at);

  int32_t EntryCount();
  // Levels from the root to the leaves; 0 for an empty index.
  int Height();

  // Ranges. `low` and `high` are (partial) keys; nullptr is an open end.
  // Entries with low <= key <= high.
  int32_t CountRange(const uint8_t* low, const uint8_t* high);
  void ScanRange(const uint8_t* low, const uint8_t* high, const TIndexVisitor& visit);
  // Entries at positions first ... last, in order, until `visit(key,
  // record_no)` returns false. A template: a filter's key range visits up to
  // a million entries, and an indirect call for each would cost more than
  // the visit.
  template <typename TVisit>
  void ScanPositions(int32_t first, int32_t last, TVisit&& visit);

  // Pages: the tree's cache, and checked access for verification and tests.
  TPageCache& Cache() { return cache_; }
  // A page fetched this way may be changed by its user: the remembered
  // descents no longer hold.
  TPageRef FetchPage(int32_t offset) {
    for (TDescent& memo : memos_)
      memo.generation = 0;
    return Fetch(offset);
  }
  // Pages on this index's free chain, counting at most `limit`.
  int FreePagesUpTo(int limit);
  // New pages a change takes: one for each page it splits, and one more when
  // the root splits. Inserting and deleting are counted exactly; a replace
  // counts its delete and the most an insert can take (a split on every
  // level and a new root), as the delete reshapes the tree.
  int PagesNeededForInsert(const uint8_t* key);
  int PagesNeededForDelete(const uint8_t* key);
  int PagesNeededForReplace(const uint8_t* old_key);
  // 9479 when the free chain and the room left before the file's size limit
  // hold fewer than `needed` pages.
  void ReservePages(int needed);
  // Whether the file can grow by kMostPagesPerChange pages: then no change
  // needs its pages counted, which would take a descent.
  bool HasRoomForAnyChange() const;
  // Forgets every cached page (modified ones included).
  void DropPages();
  // Takes the key length, compression and order from the descriptor again
  // (after the header was re-read) and drops every cached page.
  void Reconfigure();

 private:
  struct TStep {
    int32_t page;
    int entry;
  };
  // Root first, the leaf last; the leaf's entry is where `key` is or would go.
  // Kept inline: every lookup and every change builds one, and no tree is
  // deeper than kMaxTreeDepth (a deeper descent is raised as corrupt first).
  class TPath {
   public:
    TPath() = default;
    TPath(const TPath& other) { *this = other; }
    TPath& operator=(const TPath& other) {
      size_ = other.size_;
      std::copy_n(other.steps_.begin(), size_, steps_.begin());
      return *this;
    }
    void Clear() { size_ = 0; }
    void PushBack(const TStep& step) {
      assert(size_ < kMaxTreeDepth);
      steps_[static_cast<size_t>(size_++)] = step;
    }
    int Size() const { return size_; }
    TStep& Back() { return steps_[static_cast<size_t>(size_ - 1)]; }
    const TStep& Back() const { return steps_[static_cast<size_t>(size_ - 1)]; }
    TStep& operator[](int level) { return steps_[static_cast<size_t>(level)]; }
    const TStep& operator[](int level) const { return steps_[static_cast<size_t>(level)]; }

   private:
    std::array<TStep, kMaxTreeDepth> steps_;
    int size_ = 0;
  };
  struct TSearch {
    bool exact = false;
    int32_t position = 0;  // rank of the leaf entry the path ends on
  };

  void Bump();
  TPageRef Fetch(int32_t offset);
  // Fetch for a page met at `level` of a descent: root types at level 0,
  // others below; 8965 otherwise.
  TPageRef FetchOnLevel(int32_t offset, int level);
  TPageRef FetchLeaf(int32_t offset);
  TSearch Descend(const uint8_t* key, TPath& path);
  // Moves `leaf` on to the next leaf; false at the last one.
  bool StepToNextLeaf(TPageRef& leaf);
  TSearch DescendFromRoot(const uint8_t* key, TPath& path);
  // First entry of `page` that is >= key / last branch entry <= key.
  int LowerBound(const TPage& page, const uint8_t* key) const;
  int ChildFor(const TPage& page, const uint8_t* key) const;
  void SetPosition(TIndexPosition& at, const TPage& leaf, int entry, int32_t position) const;
  // Steps to the entry at `entry` of leaf `page`, following leaf links when
  // it is before the first or after the last entry.
  bool MoveTo(TIndexPosition& at, TPageRef leaf, int entry, int32_t position);
  // Where a position stands now: its leaf and entry (the hint when valid),
  // whether the key is still there, and the rank of that entry.
  TSearch Locate(const TIndexPosition& at, TPageRef& leaf, int& entry);
  bool HintValid(const TIndexPosition& at) const;

  // Pages.
  // Pages taken when the leaf `path` ends on overflows: splits climb while
  // the parent is full, and a split root needs a new root.
  int PagesForSplits(const TPath& path);
  TPageRef TakePage();
  void FreePage(TPage& page);
  void Unlink(TPage& page);

  // Tree changes along `path`.
  void InsertAlongPath(TPath& path, const uint8_t* key, int32_t record_no);
  void DeleteAlongPath(TPath& path);
  void FixParentKeys(const TPath& path, int level);
  void Split(TPath& path, int level);
  void BalanceCompressed(TPage& left, TPage& right);
  void RemoveEntry(TPath& path, int level);
  void Rebalance(TPath& path, int level);
  void CollapseRoot();
  void SetRoot(int32_t offset);
  static TPageFormat FormatOf(int index, const TIndexDescriptor& descriptor);

  int index_;
  TIndexHeader& header_;
  bool& header_modified_;
  TPageStore& store_;
  uint64_t& generations_;
  uint64_t generation_;
  TPageFormat format_;
  TKeyComparer comparer_;
  TPageCache cache_;
  // The last two descents, each valid while the generation is the one it
  // was made in.
  struct TDescent {
    std::vector<uint8_t> key;
    TPath path;
    TSearch search;
    uint64_t generation = 0;
  };
  std::array<TDescent, 2> memos_;
};

template <typename TVisit>
void TIndexTree::ScanPositions(int32_t first, int32_t last, TVisit&& visit) {
  first = std::max(first, 1);
  TIndexPosition at;
  if (first > last || !EntryAt(first, at)) return;
  TPageRef leaf = Fetch(at.Page);
  int entry = at.Entry;
  for (int32_t position = first; position <= last; ++position, ++entry) {
    if (entry >= leaf->EntryCount()) {
      if (!StepToNextLeaf(leaf)) return;
      entry = 0;
    }
    if (!visit(leaf->Key(entry), leaf->Ref(entry))) return;
  }
}

}  // namespace cairn
