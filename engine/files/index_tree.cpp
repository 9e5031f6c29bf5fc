#include "engine/files/index_tree.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "engine/core/error_codes.h"

namespace cairn {

TIndexTree::TIndexTree(int index, TIndexHeader& header, bool& header_modified, TPageStore& store,
                       uint64_t& generations)
    : index_(index),
      header_(header),
      header_modified_(header_modified),
      store_(store),
      generations_(generations),
      generation_(++generations),
      format_(FormatOf(index, header.Indexes[index])),
      comparer_(header.Indexes[index].KeyLength, header.Indexes[index].Descending != 0),
      cache_(store, format_) {}

std::string TIndexTree::DisplayName() const {
  return index_ == 0 ? std::string(kPrimaryIndexName) : Descriptor().IndexName;
}

TPageFormat TIndexTree::FormatOf(int index, const TIndexDescriptor& descriptor) {
  TPageFormat format;
  format.KeyLength = descriptor.KeyLength;
  format.Compression = descriptor.Compression;
  format.HasSuffix = IndexHasSuffix(index, descriptor);
  return format;
}

void TIndexTree::Bump() {
  generation_ = ++generations_;
}

void TIndexTree::Reconfigure() {
  format_ = FormatOf(index_, Descriptor());
  comparer_ = TKeyComparer(Descriptor().KeyLength, Descriptor().Descending != 0);
  cache_.SetFormat(format_);
  Bump();
}

void TIndexTree::DropPages() {
  cache_.Drop();
  Bump();
}

// ---------------------------------------------------------------------------
// Pages

TPageRef TIndexTree::Fetch(int32_t offset) {
  if (offset < kIndexPageSize || offset % kIndexPageSize != 0 || offset >= header_.NextPageOffset) {
    store_.Raise(kErrIndexPagesCorrupt);
  }
  return cache_.Fetch(offset);
}

TPageRef TIndexTree::FetchOnLevel(int32_t offset, int level) {
  if (level >= kMaxTreeDepth) store_.Raise(kErrIndexPagesCorrupt);
  TPageRef page = Fetch(offset);
  if (page->IsRoot() != (level == 0) || page->EntryCount() == 0) {
    store_.Raise(kErrIndexPagesCorrupt);
  }
  return page;
}

TPageRef TIndexTree::FetchLeaf(int32_t offset) {
  TPageRef page = Fetch(offset);
  if (page->PageType() != kLeafPage || page->EntryCount() == 0) {
    store_.Raise(kErrIndexPagesCorrupt);
  }
  return page;
}

int TIndexTree::FreePagesUpTo(int limit) {
  int found = 0;
  int32_t offset = Descriptor().FirstFreePage;
  while (offset != 0 && found < limit) {
    TPageRef page = Fetch(offset);
    ++found;
    offset = page->NextPage();
  }
  return found;
}

int TIndexTree::PagesForSplits(const TPath& path) {
  int needed = 0;
  for (int level = path.Size() - 1; level >= 0; --level) {
    ++needed;
    if (level == 0) return needed + 1;
    TPageRef parent = Fetch(path[level - 1].page);
    if (parent->EntryCount() + 1 <= parent->Capacity()) return needed;
  }
  return needed;
}

int TIndexTree::PagesNeededForInsert(const uint8_t* key) {
  if (IsEmpty()) return 1;
  TPath path;
  Descend(key, path);
  TPageRef leaf = Fetch(path.Back().page);
  bool overflows = leaf->OverfullAfterInsert(path.Back().entry, key);
  leaf.Release();
  return overflows ? PagesForSplits(path) : 0;
}

int TIndexTree::PagesNeededForDelete(const uint8_t* key) {
  if (IsEmpty()) return 0;
  TPath path;
  if (!Descend(key, path).exact) return 0;
  TPageRef leaf = Fetch(path.Back().page);
  bool overflows = leaf->EntryCount() > 1 && leaf->OverfullAfterErase(path.Back().entry);
  leaf.Release();
  return overflows ? PagesForSplits(path) : 0;
}

int TIndexTree::PagesNeededForReplace(const uint8_t* old_key) {
  return PagesNeededForDelete(old_key) + Height() + 1;
}

bool TIndexTree::HasRoomForAnyChange() const {
  return PagesOfRoom(header_.NextPageOffset) >= kMostPagesPerChange;
}

void TIndexTree::ReservePages(int needed) {
  const int64_t room = PagesOfRoom(header_.NextPageOffset);
  if (room >= needed) return;
  if (room + FreePagesUpTo(needed - static_cast<int>(room)) < needed) {
    store_.Raise(kErrFileFull);
  }
}

TPageRef TIndexTree::TakePage() {
  TIndexDescriptor& descriptor = header_.Indexes[index_];
  if (descriptor.FirstFreePage != 0) {
    TPageRef page = Fetch(descriptor.FirstFreePage);
    // A free page holds no entries; anything else is not free.
    if (page->EntryCount() != 0) store_.Raise(kErrIndexPagesCorrupt);
    descriptor.FirstFreePage = page->NextPage();
    header_modified_ = true;
    page->Clear();
    return page;
  }
  int64_t offset = header_.NextPageOffset;
  if (offset < kIndexPageSize || offset % kIndexPageSize != 0) {
    store_.Raise(kErrIndexPagesCorrupt);
  }
  if (offset + kIndexPageSize > kMaxIndexFileOffset) store_.Raise(kErrFileFull);
  header_.NextPageOffset = static_cast<int32_t>(offset + kIndexPageSize);
  header_modified_ = true;
  return cache_.Create(static_cast<int32_t>(offset));
}

void TIndexTree::FreePage(TPage& page) {
  TIndexDescriptor& descriptor = header_.Indexes[index_];
  page.Clear();
  page.SetNextPage(descriptor.FirstFreePage);
  descriptor.FirstFreePage = page.Offset();
  header_modified_ = true;
}

void TIndexTree::Unlink(TPage& page) {
  if (page.PrevPage() != 0) {
    TPageRef left = Fetch(page.PrevPage());
    left->SetNextPage(page.NextPage());
  }
  if (page.NextPage() != 0) {
    TPageRef right = Fetch(page.NextPage());
    right->SetPrevPage(page.PrevPage());
  }
}

void TIndexTree::SetRoot(int32_t offset) {
  header_.Indexes[index_].RootPage = offset;
  header_modified_ = true;
}

// ---------------------------------------------------------------------------
// Searching

int TIndexTree::LowerBound(const TPage& page, const uint8_t* key) const {
  int lo = 0;
  int hi = page.EntryCount();
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (Compare(page.Key(mid), key) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

int TIndexTree::ChildFor(const TPage& page, const uint8_t* key) const {
  // The last entry whose key is <= key; the first when key is smaller than
  // every key (it then belongs at the very front of the first child).
  int lo = 0;
  int hi = page.EntryCount();
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (Compare(page.Key(mid), key) <= 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo > 0 ? lo - 1 : 0;
}

TIndexTree::TSearch TIndexTree::Descend(const uint8_t* key, TPath& path) {
  // The same key in the same state of the tree leads the same way: a write
  // checks its keys (the old one is there, the new one is not), then changes
  // the tree along the same paths.
  for (TDescent& memo : memos_) {
    if (memo.generation == generation_ &&
        std::memcmp(memo.key.data(), key, static_cast<size_t>(format_.KeyLength)) == 0) {
      path = memo.path;
      return memo.search;
    }
  }
  TSearch search = DescendFromRoot(key, path);
  // The older of the two remembered descents gives way.
  std::swap(memos_[0], memos_[1]);
  TDescent& memo = memos_[0];
  memo.key.assign(key, key + format_.KeyLength);
  memo.path = path;
  memo.search = search;
  memo.generation = generation_;
  return search;
}

TIndexTree::TSearch TIndexTree::DescendFromRoot(const uint8_t* key, TPath& path) {
  path.Clear();
  int32_t before = 0;
  int32_t offset = RootPage();
  for (int level = 0;; ++level) {
    TPageRef page = FetchOnLevel(offset, level);
    if (page->IsLeaf()) {
      int i = LowerBound(*page, key);
      path.PushBack({offset, i});
      TSearch search;
      search.exact = i < page->EntryCount() && Compare(page->Key(i), key) == 0;
      search.position = before + i + 1;
      return search;
    }
    int e = ChildFor(*page, key);
    before += page->CountsBefore(e);
    path.PushBack({offset, e});
    offset = page->Ref(e);
  }
}

void TIndexTree::SetPosition(TIndexPosition& at, const TPage& leaf, int entry,
                             int32_t position) const {
  at.Key.assign(leaf.Key(entry), leaf.Key(entry) + format_.KeyLength);
  at.RecordNo = leaf.Ref(entry);
  at.Position = position;
  at.Index = index_;
  at.Generation = generation_;
  at.Page = leaf.Offset();
  at.Entry = entry;
}

bool TIndexTree::FindExact(const uint8_t* key, TIndexPosition* at) {
  if (IsEmpty()) return false;
  TPath path;
  TSearch search = Descend(key, path);
  if (search.exact && at != nullptr) {
    TPageRef leaf = Fetch(path.Back().page);
    SetPosition(*at, *leaf, path.Back().entry, search.position);
  }
  return search.exact;
}

int32_t TIndexTree::FindNearest(const uint8_t* key, TIndexPosition* at) {
  if (IsEmpty()) {
    if (at != nullptr) at->Clear();
    return 1;
  }
  TPath path;
  TSearch search = Descend(key, path);
  if (at != nullptr) {
    TPageRef leaf = Fetch(path.Back().page);
    if (!MoveTo(*at, std::move(leaf), path.Back().entry, search.position)) at->Clear();
  }
  return search.position;
}

int32_t TIndexTree::LastAtMost(const uint8_t* key) {
  if (IsEmpty()) return 0;
  TPath path;
  TSearch search = Descend(key, path);
  return search.exact ? search.position : search.position - 1;
}

void TIndexTree::CheckUnique(const uint8_t* key) {
  if (FindExact(key)) store_.RaiseForIndex(kErrDuplicateKey, DisplayName());
}

// ---------------------------------------------------------------------------
// Walking

bool TIndexTree::HintValid(const TIndexPosition& at) const {
  return at.Index == index_ && at.Generation == generation_ && at.Page != 0;
}

TIndexTree::TSearch TIndexTree::Locate(const TIndexPosition& at, TPageRef& leaf, int& entry) {
  if (at.Key.size() != static_cast<size_t>(format_.KeyLength)) {
    store_.Raise(kErrIndexPagesCorrupt);
  }
  if (HintValid(at)) {
    leaf = Fetch(at.Page);
    entry = at.Entry;
    TSearch search;
    search.exact = true;
    search.position = at.Position;
    return search;
  }
  TPath path;
  TSearch search = Descend(at.Key.data(), path);
  leaf = Fetch(path.Back().page);
  entry = path.Back().entry;
  return search;
}

bool TIndexTree::MoveTo(TIndexPosition& at, TPageRef leaf, int entry, int32_t position) {
  // Keys grow strictly from each leaf to the next, so a step across leaves
  // that does not move on in key order follows a broken (maybe looping) link.
  if (entry >= leaf->EntryCount()) {
    int32_t next = leaf->NextPage();
    if (next == 0) return false;
    TPageRef left = std::move(leaf);
    leaf = FetchLeaf(next);
    entry = 0;
    if (left->EntryCount() > 0 && Compare(left->Key(left->EntryCount() - 1), leaf->Key(0)) >= 0) {
      store_.Raise(kErrIndexPagesCorrupt);
    }
  } else if (entry < 0) {
    int32_t prev = leaf->PrevPage();
    if (prev == 0) return false;
    TPageRef right = std::move(leaf);
    leaf = FetchLeaf(prev);
    entry = leaf->EntryCount() - 1;
    if (right->EntryCount() > 0 && Compare(leaf->Key(entry), right->Key(0)) >= 0) {
      store_.Raise(kErrIndexPagesCorrupt);
    }
  }
  SetPosition(at, *leaf, entry, position);
  return true;
}

bool TIndexTree::First(TIndexPosition& at) {
  if (IsEmpty()) return false;
  int32_t offset = RootPage();
  for (int level = 0;; ++level) {
    TPageRef page = FetchOnLevel(offset, level);
    if (page->IsLeaf()) {
      SetPosition(at, *page, 0, 1);
      return true;
    }
    offset = page->Ref(0);
  }
}

bool TIndexTree::Last(TIndexPosition& at) {
  if (IsEmpty()) return false;
  int32_t total = EntryCount();
  int32_t offset = RootPage();
  for (int level = 0;; ++level) {
    TPageRef page = FetchOnLevel(offset, level);
    if (page->IsLeaf()) {
      SetPosition(at, *page, page->EntryCount() - 1, total);
      return true;
    }
    offset = page->Ref(page->EntryCount() - 1);
  }
}

bool TIndexTree::Next(TIndexPosition& at) {
  if (!at.OnEntry()) return First(at);
  if (IsEmpty()) return false;
  TPageRef leaf;
  int entry = 0;
  TSearch search = Locate(at, leaf, entry);
  // On the key: the entry after it. Key gone: the entry now in its place.
  if (search.exact) return MoveTo(at, std::move(leaf), entry + 1, search.position + 1);
  return MoveTo(at, std::move(leaf), entry, search.position);
}

bool TIndexTree::Prior(TIndexPosition& at) {
  if (!at.OnEntry()) return Last(at);
  if (IsEmpty()) return false;
  TPageRef leaf;
  int entry = 0;
  TSearch search = Locate(at, leaf, entry);
  return MoveTo(at, std::move(leaf), entry - 1, search.position - 1);
}

int32_t TIndexTree::PositionOf(const TIndexPosition& at) {
  if (!at.OnEntry() || IsEmpty()) return 0;
  if (HintValid(at)) return at.Position;
  if (at.Key.size() != static_cast<size_t>(format_.KeyLength)) {
    store_.Raise(kErrIndexPagesCorrupt);
  }
  TPath path;
  TSearch search = Descend(at.Key.data(), path);
  return search.exact ? search.position : 0;
}

bool TIndexTree::EntryAt(int32_t position, TIndexPosition& at) {
  if (IsEmpty() || position < 1) return false;
  int32_t remaining = position;
  int32_t offset = RootPage();
  for (int level = 0;; ++level) {
    TPageRef page = FetchOnLevel(offset, level);
    if (page->IsLeaf()) {
      // The counts above led here, so the leaf must hold the entry.
      if (remaining > page->EntryCount()) store_.Raise(kErrIndexPagesCorrupt);
      SetPosition(at, *page, remaining - 1, position);
      return true;
    }
    int e = 0;
    while (e < page->EntryCount() && remaining > page->Count(e)) {
      remaining -= page->Count(e);
      ++e;
    }
    if (e == page->EntryCount()) return false;  // beyond the last entry
    offset = page->Ref(e);
  }
}

int32_t TIndexTree::EntryCount() {
  if (IsEmpty()) return 0;
  return FetchOnLevel(RootPage(), 0)->LeafCount();
}

int TIndexTree::Height() {
  if (IsEmpty()) return 0;
  int32_t offset = RootPage();
  for (int level = 0;; ++level) {
    TPageRef page = FetchOnLevel(offset, level);
    if (page->IsLeaf()) return level + 1;
    offset = page->Ref(0);
  }
}

int32_t TIndexTree::CountRange(const uint8_t* low, const uint8_t* high) {
  int32_t first = low != nullptr ? FindNearest(low) : 1;
  int32_t last = high != nullptr ? LastAtMost(high) : EntryCount();
  return std::max(0, last - first + 1);
}

void TIndexTree::ScanRange(const uint8_t* low, const uint8_t* high, const TIndexVisitor& visit) {
  int32_t first = low != nullptr ? FindNearest(low) : 1;
  int32_t last = high != nullptr ? LastAtMost(high) : EntryCount();
  ScanPositions(first, last, visit);
}

bool TIndexTree::StepToNextLeaf(TPageRef& leaf) {
  int32_t next = leaf->NextPage();
  if (next == 0) return false;
  TPageRef left = std::move(leaf);
  leaf = FetchLeaf(next);
  // As in MoveTo: a link that does not move on in key order is broken.
  if (Compare(left->Key(left->EntryCount() - 1), leaf->Key(0)) >= 0) {
    store_.Raise(kErrIndexPagesCorrupt);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Inserting

void TIndexTree::Insert(const uint8_t* key, int32_t record_no) {
  if (IsEmpty()) {
    ReservePages(1);
    Bump();
    TPageRef page = TakePage();
    page->SetPageType(kRootLeafPage);
    page->Insert(0, key, record_no);
    SetRoot(page->Offset());
    return;
  }
  TPath path;
  TSearch search = Descend(key, path);
  if (search.exact) store_.RaiseForIndex(kErrDuplicateKey, DisplayName());
  {
    TPageRef leaf = Fetch(path.Back().page);
    bool overflows = leaf->OverfullAfterInsert(path.Back().entry, key);
    leaf.Release();
    if (overflows) ReservePages(PagesForSplits(path));
  }
  Bump();
  InsertAlongPath(path, key, record_no);
}

void TIndexTree::InsertAlongPath(TPath& path, const uint8_t* key, int32_t record_no) {
  const int leaf_level = path.Size() - 1;
  for (int level = 0; level < leaf_level; ++level) {
    TPageRef page = Fetch(path[level].page);
    page->SetCount(path[level].entry, page->Count(path[level].entry) + 1);
  }
  TPageRef leaf = Fetch(path[leaf_level].page);
  const int i = path[leaf_level].entry;
  leaf->Insert(i, key, record_no);
  bool overfull = leaf->IsOverfull();
  leaf.Release();
  if (i == 0) FixParentKeys(path, leaf_level);
  if (overfull) Split(path, leaf_level);
}

void TIndexTree::FixParentKeys(const TPath& path, int level) {
  std::vector<uint8_t> first;
  {
    TPageRef page = Fetch(path[level].page);
    first.assign(page->Key(0), page->Key(0) + format_.KeyLength);
  }
  // The smallest key of a subtree is the key of its first entry, so a change
  // travels up while the changed entry is the first of its page.
  for (int l = level; l > 0; --l) {
    TPageRef parent = Fetch(path[l - 1].page);
    int e = path[l - 1].entry;
    if (std::memcmp(parent->Key(e), first.data(), first.size()) != 0) {
      parent->SetKey(e, first.data());
    }
    if (e != 0) break;
  }
}

void TIndexTree::Split(TPath& path, int level) {
  TPageRef full = Fetch(path[level].page);
  TPageRef upper = TakePage();
  const bool leaf = full->IsLeaf();
  const bool was_root = full->IsRoot();
  const int entries = full->EntryCount();
  // The lower half stays (the larger one for an odd count).
  const int kept = (entries + 1) / 2;
  [[maybe_unused]] const int32_t leaf_entries = full->LeafCount();

  // 1. Both halves are pages of their level; a root that splits gets a new
  //    root above them (step 5).
  full->SetPageType(leaf ? kLeafPage : kBranchPage);
  upper->SetPageType(leaf ? kLeafPage : kBranchPage);
  // 2. The upper half moves to the new page, in order.
  upper->MoveFrom(*full, kept, entries - kept, 0);

  // 3. The new page joins the level's chain right after the split one.
  upper->SetPrevPage(full->Offset());
  upper->SetNextPage(full->NextPage());
  if (full->NextPage() != 0) {
    TPageRef after = Fetch(full->NextPage());
    after->SetPrevPage(upper->Offset());
  }
  full->SetNextPage(upper->Offset());

  // 4. Compressed leaves are full by bytes, not entries: the halves are
  //    evened out until both fit.
  if (full->IsCompressedLeaf()) BalanceCompressed(*full, *upper);

  // Every entry is in one of the halves, in key order, and both fit.
  assert(full->LeafCount() + upper->LeafCount() == leaf_entries);
  assert(full->EntryCount() > 0 && upper->EntryCount() > 0);
  assert(!full->IsOverfull() && !upper->IsOverfull());
  assert(Compare(full->Key(full->EntryCount() - 1), upper->Key(0)) < 0);
  assert(full->NextPage() == upper->Offset() && upper->PrevPage() == full->Offset());

  // 5. The parent counts the entries under each half and gains an entry for
  //    the new page, which may overfill it in turn.
  if (was_root) {
    TPageRef root = TakePage();
    root->Insert(0, full->Key(0), full->Offset(), full->LeafCount());
    root->Insert(1, upper->Key(0), upper->Offset(), upper->LeafCount());
    SetRoot(root->Offset());
    assert(root->LeafCount() == leaf_entries);
    return;
  }
  TPageRef parent = Fetch(path[level - 1].page);
  const int entry_in_parent = path[level - 1].entry;
  // The parent's count was made for the page before it split.
  assert(parent->Count(entry_in_parent) == leaf_entries);
  parent->SetCount(entry_in_parent, full->LeafCount());
  parent->Insert(entry_in_parent + 1, upper->Key(0), upper->Offset(), upper->LeafCount());
  const bool parent_overfull = parent->IsOverfull();
  full.Release();
  upper.Release();
  parent.Release();
  if (parent_overfull) Split(path, level - 1);
}

void TIndexTree::BalanceCompressed(TPage& left, TPage& right) {
  auto fits = [](const TPage& page) { return page.UsedBytes() <= kPageEntryArea; };
  while (!fits(left) && left.EntryCount() > 1) {
    right.MoveFrom(left, left.EntryCount() - 1, 1, 0);
  }
  while (!fits(right) && right.EntryCount() > 1) {
    left.MoveFrom(right, 0, 1, left.EntryCount());
    if (!fits(left)) {
      right.MoveFrom(left, left.EntryCount() - 1, 1, 0);
      break;
    }
  }
  if (!fits(left) || !fits(right)) store_.Raise(kErrIndexPagesCorrupt);
}

// ---------------------------------------------------------------------------
// Deleting

void TIndexTree::Delete(const uint8_t* key) {
  if (IsEmpty()) store_.RaiseForIndex(kErrKeyNotFound, DisplayName());
  TPath path;
  if (!Descend(key, path).exact) store_.RaiseForIndex(kErrKeyNotFound, DisplayName());
  if (!HasRoomForAnyChange()) ReservePages(PagesNeededForDelete(key));
  Bump();
  DeleteAlongPath(path);
}

void TIndexTree::DeleteAlongPath(TPath& path) {
  const int leaf_level = path.Size() - 1;
  for (int level = 0; level < leaf_level; ++level) {
    TPageRef page = Fetch(path[level].page);
    page->SetCount(path[level].entry, page->Count(path[level].entry) - 1);
  }
  RemoveEntry(path, leaf_level);
}

void TIndexTree::RemoveEntry(TPath& path, int level) {
  TPageRef page = Fetch(path[level].page);
  const int i = path[level].entry;
  page->Erase(i);
  const int left = page->EntryCount();
  if (level == 0) {
    if (left == 0) {
      FreePage(*page);
      SetRoot(0);
    } else if (!page->IsLeaf() && left == 1) {
      page.Release();
      CollapseRoot();
    } else if (page->IsOverfull()) {
      page.Release();
      Split(path, 0);
    }
    return;
  }
  if (page->IsCompressedLeaf()) {
    // Compressed leaves have no minimum fill; only an empty one goes, and
    // one that the erase overfilled is split.
    if (left == 0) {
      Unlink(*page);
      FreePage(*page);
      page.Release();
      RemoveEntry(path, level - 1);
      return;
    }
    const bool overfull = page->IsOverfull();
    page.Release();
    if (i == 0) FixParentKeys(path, level);
    if (overfull) Split(path, level);
    return;
  }
  const bool underfull = left < page->Capacity() / 2;
  page.Release();
  if (i == 0 && left > 0) FixParentKeys(path, level);
  if (underfull) Rebalance(path, level);
}

void TIndexTree::Rebalance(TPath& path, int level) {
  TPageRef underfull = Fetch(path[level].page);
  TPageRef parent = Fetch(path[level - 1].page);
  const int entry_in_parent = path[level - 1].entry;
  if (parent->EntryCount() == 1) {
    // The only child of its parent has no sibling to merge with (its level
    // neighbours belong to other parents). It stays underfull unless empty.
    if (underfull->EntryCount() == 0) {
      Unlink(*underfull);
      FreePage(*underfull);
      underfull.Release();
      parent.Release();
      RemoveEntry(path, level - 1);
    }
    return;
  }
  // 1. The sibling under the same parent: the left one, except for the
  //    first child, which takes the right one.
  const int sibling_in_parent = entry_in_parent == 0 ? 1 : entry_in_parent - 1;
  const bool sibling_is_left = sibling_in_parent < entry_in_parent;
  TPageRef sibling = Fetch(parent->Ref(sibling_in_parent));
  const int own_entries = underfull->EntryCount();
  const int sibling_entries = sibling->EntryCount();
  if (sibling_entries == 0) store_.Raise(kErrIndexPagesCorrupt);
  [[maybe_unused]] const int32_t leaf_entries = underfull->LeafCount() + sibling->LeafCount();
  // The parent counts what is under both pages.
  assert(parent->Count(entry_in_parent) + parent->Count(sibling_in_parent) == leaf_entries);

  if (own_entries + sibling_entries < underfull->Capacity()) {
    // 2a. Both fit in one page: the sibling takes every entry, at its end
    //     or its front, and the empty page leaves the chain and the parent.
    sibling->MoveFrom(*underfull, 0, own_entries, sibling_is_left ? sibling_entries : 0);
    Unlink(*underfull);
    FreePage(*underfull);
    parent->SetKey(sibling_in_parent, sibling->Key(0));
    parent->SetCount(sibling_in_parent, sibling->LeafCount());
    assert(sibling->LeafCount() == leaf_entries && !sibling->IsOverfull());
    underfull.Release();
    sibling.Release();
    parent.Release();
    RemoveEntry(path, level - 1);
    return;
  }
  // 2b. Too many for one page: the entries are shared out, the left page
  //     keeping the larger half when the sibling is on the left.
  TPage& left = sibling_is_left ? *sibling : *underfull;
  TPage& right = sibling_is_left ? *underfull : *sibling;
  const int total = own_entries + sibling_entries;
  const int want_left = sibling_is_left ? (total + 1) / 2 : total / 2;
  if (left.EntryCount() > want_left) {
    right.MoveFrom(left, want_left, left.EntryCount() - want_left, 0);
  } else if (left.EntryCount() < want_left) {
    left.MoveFrom(right, 0, want_left - left.EntryCount(), left.EntryCount());
  }
  // Both pages are at least half full now, and neither is overfull.
  assert(left.LeafCount() + right.LeafCount() == leaf_entries);
  assert(left.EntryCount() >= left.Capacity() / 2 && right.EntryCount() >= right.Capacity() / 2);
  assert(!left.IsOverfull() && !right.IsOverfull());
  assert(left.NextPage() == right.Offset() && right.PrevPage() == left.Offset());
  // 3. The parent's keys and counts follow; a new first key of the left page
  //    travels up.
  const int left_in_parent = std::min(entry_in_parent, sibling_in_parent);
  parent->SetKey(left_in_parent, left.Key(0));
  parent->SetCount(left_in_parent, left.LeafCount());
  parent->SetKey(left_in_parent + 1, right.Key(0));
  parent->SetCount(left_in_parent + 1, right.LeafCount());
  underfull.Release();
  sibling.Release();
  parent.Release();
  if (left_in_parent == 0) FixParentKeys(path, level - 1);
}

void TIndexTree::CollapseRoot() {
  for (int level = 0;; ++level) {
    if (level >= kMaxTreeDepth) store_.Raise(kErrIndexPagesCorrupt);
    TPageRef root = Fetch(RootPage());
    if (root->IsLeaf() || root->EntryCount() != 1) return;
    const int32_t child_offset = root->Ref(0);
    FreePage(*root);
    root.Release();
    TPageRef child = Fetch(child_offset);
    child->SetPageType(child->IsLeaf() ? kRootLeafPage : kRootBranchPage);
    child->SetPrevPage(0);
    child->SetNextPage(0);
    SetRoot(child_offset);
  }
}

// ---------------------------------------------------------------------------
// Replacing

void TIndexTree::Replace(const uint8_t* old_key, const uint8_t* new_key, int32_t record_no) {
  if (IsEmpty()) store_.RaiseForIndex(kErrKeyNotFound, DisplayName());
  TPath path;
  if (!Descend(old_key, path).exact) store_.RaiseForIndex(kErrKeyNotFound, DisplayName());
  if (!HasRoomForAnyChange()) ReservePages(PagesNeededForReplace(old_key));
  Bump();
  DeleteAlongPath(path);
  Insert(new_key, record_no);
}

}  // namespace cairn
