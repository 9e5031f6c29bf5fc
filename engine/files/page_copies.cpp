/*
 * Keeps stored page bytes in two tiers: a ring of kOnTrial slots whose bytes share one heap block,
 * and kept_, a most-recently-used list of whole copies. Add chooses the tier by page number: a
 * number still remembered goes straight to kept_, and any other takes the next trial slot, whose
 * previous offset is then remembered. Find looks in kept_ first, then in the ring; Remove and
 * Clear keep the ring, the remembered numbers and kept_ in step.
 */
#include "engine/files/page_copies.h"

#include <algorithm>

namespace cairn {

TPageCopies::TPageCopies()
    : trial_bytes_(std::make_unique<std::array<std::array<uint8_t, kIndexPageSize>, kOnTrial>>()) {
  kept_.SetCapacity(kKept);
  // The arrays start unset; Clear marks every trial slot kFree and every remembered slot kUnused.
  Clear();
}

size_t TPageCopies::TrialSlot(int32_t offset) const {
  return static_cast<size_t>(std::find(trial_offsets_.begin(), trial_offsets_.end(), offset) -
                             trial_offsets_.begin());
}

uint8_t* TPageCopies::Find(int32_t offset) {
  if (TStoredPage* copy = kept_.Find(offset)) return copy->bytes.data();
  size_t slot = TrialSlot(offset);
  return slot < kOnTrial ? (*trial_bytes_)[slot].data() : nullptr;
}

uint8_t* TPageCopies::Add(int32_t offset) {
  // Page numbers, not offsets, are remembered: with 4096-byte pages, offset 12288 is page 3.
  const auto page = static_cast<uint32_t>(offset) / kIndexPageSize;
  if (IsRemembered(page)) {
    // Copies are never pinned or modified: there is always one to let go,
    // whose memory serves the new copy.
    kept_.MakeRoom(&spare_);
    std::unique_ptr<TStoredPage> copy =
        spare_ ? std::move(spare_) : std::make_unique<TStoredPage>();
    copy->offset = offset;
    return kept_.Insert(std::move(copy))->bytes.data();
  }
  const size_t slot = trial_next_;
  // Slots are reused in turn, one full lap after they were filled; the page a slot pushes out is
  // remembered, so its next Add keeps it.
  trial_next_ = (trial_next_ + 1) % kOnTrial;
  if (trial_offsets_[slot] != kFree)
    Remember(static_cast<uint32_t>(trial_offsets_[slot]) / kIndexPageSize);
  trial_offsets_[slot] = offset;
  return (*trial_bytes_)[slot].data();
}

bool TPageCopies::IsRemembered(uint32_t page) const {
  const size_t word = page / 64;
  // Page 130 is bit 2 of word 2; a page past the end of the vector was never remembered.
  return word < remembered_bits_.size() && (remembered_bits_[word] >> (page % 64) & 1) != 0;
}

void TPageCopies::SetRemembered(uint32_t page, bool remembered) {
  const size_t word = page / 64;
  if (word >= remembered_bits_.size()) {
    // Clearing a bit that was never set needs no growth.
    if (!remembered) return;
    remembered_bits_.resize(word + 1);
  }
  const uint64_t bit = uint64_t{1} << (page % 64);
  remembered_bits_[word] =
      remembered ? remembered_bits_[word] | bit : remembered_bits_[word] & ~bit;
}

void TPageCopies::Remember(uint32_t page) {
  if (IsRemembered(page)) return;
  // The oldest number in the ring is forgotten to make room.
  uint32_t& slot = remembered_order_[remembered_next_];
  remembered_next_ = (remembered_next_ + 1) % kRemembered;
  if (slot != kUnused) SetRemembered(slot, false);
  slot = page;
  SetRemembered(page, true);
}

void TPageCopies::Remove(int32_t offset) {
  kept_.Remove(offset);
  size_t slot = TrialSlot(offset);
  if (slot < kOnTrial) trial_offsets_[slot] = kFree;
}

void TPageCopies::Clear() {
  kept_.Clear();
  trial_offsets_.fill(kFree);
  trial_next_ = 0;
  remembered_order_.fill(kUnused);
  remembered_next_ = 0;
  remembered_bits_.clear();
}

size_t TPageCopies::Count() const {
  size_t on_trial = 0;
  for (int32_t offset : trial_offsets_)
    on_trial += offset != kFree ? 1 : 0;
  return kept_.Count() + on_trial;
}

}  // namespace cairn
