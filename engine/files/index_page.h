// TPage: one 4096-byte page of an index tree, kept expanded in memory, and the
// codec between that form and the stored page.
//
// Stored page: a 13-byte header (PageType, EntryCount, PrevPage, NextPage,
// PageUsedBytes) and the entries packed after it; the rest of the page is
// zero. Branch entries are (key, child page, leaf entries under the child);
// leaf entries are (key, physical record number), stored whole (Compression
// 0) or compressed (1: leading bytes shared with the previous entry's key are
// left out, 2: trailing zero bytes are left out, 3: both).
//
// In memory a page holds its entries as an uncompressed page stores them, so
// that reading or writing one is a single copy: the whole key and the record
// number on a leaf, the whole key, the child page and the count on a branch.
// Compression is applied when the page is encoded; a compressed leaf keeps
// the number of bytes its entries will take (PageUsedBytes) up to date so
// that the tree knows when it must split.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace cairn {

inline constexpr int kPageHeaderSize = 13;
inline constexpr int kPageEntryArea = 4083;  // 4096 - kPageHeaderSize

// PageType values.
inline constexpr uint8_t kRootBranchPage = 0;
inline constexpr uint8_t kBranchPage = 1;
inline constexpr uint8_t kLeafPage = 2;
inline constexpr uint8_t kRootLeafPage = 3;

// Leaf compression modes (the descriptor's Compression).
inline constexpr int kCompressNone = 0;
inline constexpr int kCompressLeading = 1;
inline constexpr int kCompressTrailing = 2;
inline constexpr int kCompressBoth = 3;

// What the pages of one index look like.
struct TPageFormat {
  int KeyLength = 0;
  int Compression = kCompressNone;
  // Keys end with a 4-byte RecordID suffix that trailing-zero compression
  // skips over (secondary indexes that are not unique).
  bool HasSuffix = false;

  int BranchCapacity() const { return kPageEntryArea / (KeyLength + 10); }
  // Entry limit of an uncompressed leaf; compressed leaves are limited by
  // their PageUsedBytes instead.
  int LeafCapacity() const { return kPageEntryArea / (KeyLength + 6); }
};

// How one compressed leaf entry is stored: `p` leading key bytes taken from
// the previous entry, `t` zero bytes left out before the suffix (or at the
// end), and the resulting entry size in bytes.
struct TEntryShape {
  int p = 0;
  int t = 0;
  int size = 0;
};

// The shape of `key` stored after `previous` (nullptr for a page's first
// entry) on a leaf page of `format` (Compression 1-3).
TEntryShape CompressedEntryShape(const TPageFormat& format, const uint8_t* previous,
                                 const uint8_t* key);

class TPageCache;
class TPageRef;

// Leaves the bytes a vector grows by uninitialised: a page being decoded
// writes every byte of its entries, and clearing them first would cost as
// much as the copy.
template <typename T>
struct TUninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = TUninitialisedAllocator<U>;
  };
  template <typename U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... TArgs>
  void construct(U* at, TArgs&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<TArgs>(args)...);
  }
};

class TPage {
 public:
  TPage(int32_t offset, const TPageFormat& format);
  // Makes an evicted page an empty, clean, unpinned page at `offset`; its
  // memory serves again.
  void Reuse(int32_t offset, const TPageFormat& format);

  // The page's identity: its file offset.
  int32_t Offset() const { return offset_; }
  const TPageFormat& Format() const { return format_; }

  uint8_t PageType() const { return page_type_; }
  void SetPageType(uint8_t page_type);
  bool IsLeaf() const { return page_type_ == kLeafPage || page_type_ == kRootLeafPage; }
  bool IsRoot() const { return page_type_ == kRootBranchPage || page_type_ == kRootLeafPage; }
  bool IsCompressedLeaf() const { return IsLeaf() && format_.Compression != kCompressNone; }
  int32_t PrevPage() const { return prev_page_; }
  void SetPrevPage(int32_t offset);
  int32_t NextPage() const { return next_page_; }
  void SetNextPage(int32_t offset);

  int EntryCount() const { return count_; }
  const uint8_t* Key(int i) const { return Entry(i); }
  // Leaf: the physical record number. Branch: the child page.
  int32_t Ref(int i) const;
  // Branch: the number of leaf entries under the child.
  int32_t Count(int i) const;
  void SetKey(int i, const uint8_t* key);
  void SetCount(int i, int32_t count);
  void Insert(int i, const uint8_t* key, int32_t ref, int32_t count = 0);
  void Erase(int i);
  // Moves entries [from, from + n) of `source` to this page before entry
  // `at`, keeping their order.
  void MoveFrom(TPage& source, int from, int n, int at);
  // No entries, no links, PageType 0.
  void Clear();

  // Leaf entries under this page: its EntryCount for a leaf, the sum of its
  // counts for a branch.
  int32_t LeafCount() const;
  // Branch: the leaf entries under its entries before `end`.
  int32_t CountsBefore(int end) const;
  // Bytes the entries take when stored (PageUsedBytes of a compressed leaf,
  // EntryCount times the entry size otherwise).
  int UsedBytes() const;
  // More entries than the page may hold: over capacity for an uncompressed
  // page, over kPageEntryArea bytes for a compressed leaf.
  bool IsOverfull() const;
  // Capacity of an uncompressed page (branch or Compression 0 leaf).
  int Capacity() const;
  // Whether the page would be overfull after inserting `key` at i, or after
  // erasing entry i. Erasing can overfill a leaf compressed in both ways: the
  // next key may have shared leading bytes with the erased one that its new
  // predecessor does not share, and those bytes may have been zeros the
  // erased entry left out.
  bool OverfullAfterInsert(int i, const uint8_t* key) const;
  bool OverfullAfterErase(int i) const;

  bool IsModified() const { return modified_; }
  // The page was written (false): the file holds it as it is now.
  void SetModified(bool modified) {
    modified_ = modified;
    counts_only_ = false;
    if (!modified) MarkStored();
  }
  // Whether the only changes since the page was read or written are branch
  // counts: the stored page then differs from the file in the bytes
  // [DirtyBegin, DirtyEnd) alone, which EncodeCounts produces.
  bool CountsOnly() const { return modified_ && counts_only_; }
  int DirtyBegin() const { return dirty_begin_; }
  int DirtyEnd() const { return dirty_end_; }
  void EncodeCounts(uint8_t* bytes) const;
  int PinCount() const { return pins_; }

  // Where the page differs from the file, once encoded: from byte
  // `changed_from` (see Encode) to StoredEnd() or the end of its entries,
  // whichever is further, and in its header. The entries before the first
  // one changed since the page was read or written are stored as they were;
  // so is everything after the longer of the two lists of entries (zeros).
  // A page the file has never held counts as changed from its first entry.
  int StoredEnd() const { return kPageHeaderSize + stored_used_; }

  // Encodes the page into `bytes` (4096). False when it does not fit.
  // `changed_from`, when given, receives the offset in the page of the first
  // entry that may differ from the file (the end of the entries when none).
  bool Encode(uint8_t* bytes, int* changed_from = nullptr) const;
  // Replaces the page's contents by the stored page `bytes`. False when the
  // bytes are not a well-formed page of this format (the page is then empty).
  bool Decode(const uint8_t* bytes);

 private:
  friend class TPageCache;
  friend class TPageRef;

  // Entries are kept as an uncompressed page stores them: key and record
  // number on a leaf, key, child page and count on a branch.
  int Stride() const { return format_.KeyLength + (IsLeaf() ? 4 : 8); }
  uint8_t* Entry(int i) { return data_.data() + static_cast<size_t>(i) * Stride(); }
  const uint8_t* Entry(int i) const { return data_.data() + static_cast<size_t>(i) * Stride(); }
  // Stored size of entry i after its predecessor on this page.
  int StoredSize(int i) const;
  void RecomputeUsedBytes();
  // Any change but a count, to entries `from` on (EntryCount(): to the
  // header alone).
  void Touch(int from) {
    modified_ = true;
    counts_only_ = false;
    first_changed_ = std::min(first_changed_, from);
  }
  // The file holds the page as it is now.
  void MarkStored() {
    first_changed_ = kNothingChanged;
    stored_used_ = UsedBytes();
  }

  int32_t offset_;
  TPageFormat format_;
  uint8_t page_type_ = kRootBranchPage;
  int32_t prev_page_ = 0;
  int32_t next_page_ = 0;
  int count_ = 0;
  std::vector<uint8_t, TUninitialisedAllocator<uint8_t>> data_;
  int used_bytes_ = 0;  // compressed leaves only
  bool modified_ = false;
  bool counts_only_ = false;
  int dirty_begin_ = 0;
  int dirty_end_ = 0;
  // Entries before this one are stored in the file as they are now (for a
  // compressed leaf an entry's stored form depends on the entry before it,
  // so a change of entry i may change the stored form of every entry after
  // it, never of one before).
  static constexpr int kNothingChanged = 1 << 30;
  int first_changed_ = 0;
  // The bytes of entries the file holds for this page; all of the entry
  // area while unknown.
  int stored_used_ = kPageEntryArea;
  int pins_ = 0;
};

}  // namespace cairn
