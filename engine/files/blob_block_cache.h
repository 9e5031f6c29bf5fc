// The BLOB file's block cache: TBlock holds one block of the file as plain
// (deciphered) bytes, TBlockCache keeps them in most-recently-used order.
//
// A pinned block is in use by an operation and is never evicted; a modified
// block is never evicted either, because it holds the only copy of its bytes
// until the owner writes it back. The cache does no I/O of its own: when
// MakeRoom finds nothing to evict, the owner writes the modified blocks back
// (they become clean) and asks again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/files/blob_header.h"
#include "engine/files/mru_cache.h"

namespace cairn {

// A block pinned this many times cannot be pinned once more.
inline constexpr int kMaxBlockPins = 64;

class TBlock {
 public:
  // A zero-filled, clean, unpinned block of `block_size` bytes.
  TBlock(int32_t offset, int block_size);

  int32_t Offset() const { return offset_; }
  int Size() const { return static_cast<int>(bytes_.size()); }
  // The whole block: the block header, then the data bytes.
  uint8_t* Bytes() { return bytes_.data(); }
  const uint8_t* Bytes() const { return bytes_.data(); }
  uint8_t* Data() { return bytes_.data() + kBlockHeaderSize; }
  const uint8_t* Data() const { return bytes_.data() + kBlockHeaderSize; }
  int DataSize() const { return Size() - kBlockHeaderSize; }

  TBlockHeader Header() const { return DecodeBlockHeader(bytes_.data()); }
  void SetHeader(const TBlockHeader& header) { EncodeBlockHeader(header, bytes_.data()); }
  // Zeroes the header and the data bytes.
  void Clear();
  // Makes this (evicted) block a new, clean, unpinned block at `offset`,
  // holding `bytes` (a whole block) or, without them, zeros.
  void Reuse(int32_t offset, const uint8_t* bytes = nullptr);

  // Changed through the cache (TBlockCache::MarkModified), which keeps the
  // list of blocks to write back.
  bool IsModified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

  int32_t Key() const { return offset_; }
  bool IsPinned() const { return pins_ > 0; }
  int PinCount() const { return pins_; }
  // False, and nothing changes, when the block is already pinned
  // kMaxBlockPins times.
  bool Pin();
  void Unpin();

 private:
  int32_t offset_;
  std::vector<uint8_t> bytes_;
  bool modified_ = false;
  int pins_ = 0;
};

// Holds one pin of a block for as long as it lives, so that an error raised
// in the middle of an operation cannot leave a block pinned.
class TBlockPin {
 public:
  TBlockPin() = default;
  // Adopts a pin the caller has already taken.
  explicit TBlockPin(TBlock* block) : block_(block) {}
  ~TBlockPin() { Release(); }
  TBlockPin(TBlockPin&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  TBlockPin& operator=(TBlockPin&& other) noexcept;
  TBlockPin(const TBlockPin&) = delete;
  TBlockPin& operator=(const TBlockPin&) = delete;

  TBlock* operator->() const { return block_; }
  TBlock& operator*() const { return *block_; }
  TBlock* Get() const { return block_; }
  void Release();

 private:
  TBlock* block_ = nullptr;
};

class TBlockCache {
 public:
  // Drops every block and sets the geometry of the blocks to come.
  void Reset(int capacity, int block_size);
  int Capacity() const { return static_cast<int>(cache_.Capacity()); }
  int Count() const { return static_cast<int>(cache_.Count()); }

  // The cached block at `offset` made the most recently used, or nullptr.
  TBlock* Find(int32_t offset) { return cache_.Find(offset); }
  bool Contains(int32_t offset) const { return cache_.Contains(offset); }

  // True when one more block fits, evicting the least recently used block
  // that is neither pinned nor modified if the cache is full. False when
  // every cached block is pinned or modified.
  bool MakeRoom();
  // A new clean block at `offset`, the most recently used, holding `bytes`
  // (a whole block) or, without them, zeros. The caller has made room for it
  // and `offset` is not cached yet.
  TBlock* Add(int32_t offset, const uint8_t* bytes = nullptr);

  void MarkModified(TBlock* block) { cache_.MarkModified(block); }
  // The modified blocks in ascending order of offset.
  std::vector<TBlock*> ModifiedBlocks() const { return cache_.ModifiedItems(); }
  // After the modified blocks were written back.
  void MarkAllClean() { cache_.MarkAllClean(); }
  // Drops every block, modified ones included.
  void Clear() { cache_.Clear(); }

 private:
  int block_size_ = 0;
  TMruCache<TBlock> cache_;
  // The last evicted block, whose memory the next new block takes.
  std::unique_ptr<TBlock> spare_;
};

}  // namespace cairn
