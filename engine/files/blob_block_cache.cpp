/*
 * Implements the block and pin bookkeeping and recycles evicted blocks: MakeRoom keeps the block
 * the cache evicts as spare_, and the next Add reuses its memory when its size still matches the
 * cache's block size.
 */
#include "engine/files/blob_block_cache.h"

#include <algorithm>
#include <memory>

namespace cairn {

TBlock::TBlock(int32_t offset, int block_size)
    : offset_(offset), bytes_(static_cast<size_t>(block_size), 0) {}

void TBlock::Clear() {
  std::fill(bytes_.begin(), bytes_.end(), uint8_t{0});
}

// bytes must point at a whole block, since bytes_.size() bytes are copied; the modified flag and
// pins are reset so a recycled block never carries the old block's state.
void TBlock::Reuse(int32_t offset, const uint8_t* bytes) {
  offset_ = offset;
  if (bytes == nullptr) {
    Clear();
  } else {
    std::copy(bytes, bytes + bytes_.size(), bytes_.begin());
  }
  modified_ = false;
  pins_ = 0;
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
  // Without this check a self-move would release the pin it keeps.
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
  spare_.reset();
  cache_.SetCapacity(static_cast<size_t>(capacity));
  block_size_ = block_size;
}

bool TBlockCache::MakeRoom() {
  std::unique_ptr<TBlock> evicted;
  bool room = cache_.MakeRoom(&evicted);
  if (evicted) spare_ = std::move(evicted);
  return room;
}

TBlock* TBlockCache::Add(int32_t offset, const uint8_t* bytes) {
  if (!spare_ || spare_->Size() != block_size_)
    spare_ = std::make_unique<TBlock>(offset, block_size_);
  spare_->Reuse(offset, bytes);
  return cache_.Insert(std::move(spare_));
}

}  // namespace cairn
