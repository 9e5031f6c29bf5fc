// TPageCopies: copies of an index file's pages as stored, for its page store.
//
// Two lists keep a long scan from washing out the pages that are used again
// and again (the tree's upper levels, the leaves of a range read over and
// over, the leaves of lookups by key):
//   - a page read for the first time goes on trial, in a ring of kOnTrial
//     pages that stays in the processor's caches, oldest out first;
//   - a page let go from trial is remembered by its number alone, for the
//     last kRemembered pages let go;
//   - a page read again while remembered is kept, in the long list of
//     kKept pages, least recently used out first.
// A scan longer than the long list passes through the ring only, and costs
// about what it would cost without copies; a range read twice is kept.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/files/index_header.h"
#include "engine/files/mru_cache.h"

namespace cairn {

// One page as stored, by its offset in the index file.
struct TStoredPage {
  int32_t offset = 0;
  std::array<uint8_t, kIndexPageSize> bytes{};

  int32_t Key() const { return offset; }
  bool IsPinned() const { return false; }
  bool IsModified() const { return false; }
  void SetModified(bool) {}
};

class TPageCopies {
 public:
  // At most 8 MB kept and 256 KB on trial per index file.
  static constexpr size_t kKept = 2048;
  static constexpr size_t kOnTrial = 64;
  static constexpr size_t kRemembered = 2048;

  TPageCopies();

  // The bytes of the copy of the page at `offset`, or nullptr.
  uint8_t* Find(int32_t offset);
  // Room for a copy of the page at `offset` (a multiple of the page size),
  // which has none: kept at once when it was let go from trial lately, on
  // trial otherwise. The caller fills its bytes.
  uint8_t* Add(int32_t offset);
  void Remove(int32_t offset);
  void Clear();

  size_t Count() const;
  bool IsKept(int32_t offset) const { return kept_.Contains(offset); }

 private:
  // The slot of the ring that holds `offset`, or kOnTrial.
  size_t TrialSlot(int32_t offset) const;
  bool IsRemembered(uint32_t page) const;
  void Remember(uint32_t page);
  void SetRemembered(uint32_t page, bool remembered);

  TMruCache<TStoredPage> kept_;
  std::unique_ptr<TStoredPage> spare_;
  // The ring: offsets (kFree for a free slot) and their bytes. A damaged
  // tree may name any offset, the header's 0 too, so none marks a free slot.
  static constexpr int32_t kFree = -1;
  std::array<int32_t, kOnTrial> trial_offsets_;
  std::unique_ptr<std::array<std::array<uint8_t, kIndexPageSize>, kOnTrial>> trial_bytes_;
  size_t trial_next_ = 0;
  // Pages let go from trial: a ring of their numbers, oldest next to go, and
  // one bit per page number, so that the question costs no search.
  static constexpr uint32_t kUnused = UINT32_MAX;
  std::array<uint32_t, kRemembered> remembered_order_;
  size_t remembered_next_ = 0;
  std::vector<uint64_t> remembered_bits_;
};

}  // namespace cairn
