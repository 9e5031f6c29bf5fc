#include "engine/files/blob_block_cache.h"

#include <algorithm>

namespace cairn {

TBlock::TBlock(int32_t offset, int block_size)
    : offset_(offset), bytes_(static_cast<size_t>(block_size), 0) {}

void TBlock::Clear() {
  std::fill(bytes_.begin(), bytes_.end(), uint8_t{0});
}

bool TBlock::Pin() {
  if (pins_ >= kMaxBlockPins) return false;
  ++pins_;
  return true;
}

void TBlock::Unpin() {
  if (pins_ > 0) --pins_;
}

TBlockPin& TBlockPin::operator=(TBlockPin&& other) noexcept {
  if (this != &other) {
    Release();
    block_ = other.block_;
    other.block_ = nullptr;
  }
  return *this;
}

void TBlockPin::Release() {
  if (block_ != nullptr) block_->Unpin();
  block_ = nullptr;
}

void TBlockCache::Reset(int capacity, int block_size) {
  Clear();
  capacity_ = capacity;
  block_size_ = block_size;
}

TBlock* TBlockCache::Find(int32_t offset) {
  auto found = index_.find(offset);
  if (found == index_.end()) return nullptr;
  blocks_.splice(blocks_.begin(), blocks_, found->second);
  return &*found->second;
}

bool TBlockCache::MakeRoom() {
  if (Count() < capacity_) return true;
  for (auto it = blocks_.end(); it != blocks_.begin();) {
    --it;
    if (it->PinCount() == 0 && !it->IsModified()) {
      index_.erase(it->Offset());
      blocks_.erase(it);
      return true;
    }
  }
  return false;
}

TBlock* TBlockCache::Add(int32_t offset) {
  blocks_.emplace_front(offset, block_size_);
  index_[offset] = blocks_.begin();
  return &blocks_.front();
}

std::vector<TBlock*> TBlockCache::ModifiedBlocks() {
  std::vector<TBlock*> modified;
  for (TBlock& block : blocks_) {
    if (block.IsModified()) modified.push_back(&block);
  }
  std::sort(modified.begin(), modified.end(),
            [](const TBlock* a, const TBlock* b) { return a->Offset() < b->Offset(); });
  return modified;
}

void TBlockCache::Clear() {
  index_.clear();
  blocks_.clear();
}

}  // namespace cairn
