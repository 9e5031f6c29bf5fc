#include "engine/files/blob_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/core/cipher.h"
#include "engine/files/run_writer.h"
#include "engine/files/table_file_names.h"

namespace cairn {
namespace {

constexpr uint8_t kBlobFormatVersion = 3;
// BlobLength is a signed 32-bit count, so no value can be longer.
constexpr int64_t kMaxBlobLength = std::numeric_limits<int32_t>::max();

// The handle a negative reference in a record buffer stands for; 0 (no
// handle) for the one negative number that has no positive counterpart.
int32_t HandleOf(int32_t reference) {
  return reference == std::numeric_limits<int32_t>::min() ? 0 : -reference;
}

// Sizes a value's bytes (a byte vector or string); running out of memory is
// raised as the engine's error, with `file` as context.
template <typename TBytes>
void ResizeOrRaise(const TFileHandler& file, TBytes& bytes, int64_t length) {
  try {
    bytes.resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    file.Raise(kErrOutOfMemory);
  }
}

}  // namespace

TBlobFile::TBlobFile() = default;
TBlobFile::~TBlobFile() = default;

std::string TBlobFile::ComposeFileName(const std::string& name) const {
  return ComposeTableFileName(name, ".BLB");
}

void TBlobFile::Attach(const TRecordLayout* layout, int block_size, bool encrypted) {
  layout_ = layout;
  block_size_ = block_size == 0 ? kDefaultBlockSize : block_size;
  encrypted_ = encrypted;
}

// ---------------------------------------------------------------------------
// File and header

void TBlobFile::OpenFile() {
  // A block must hold its header and at least one data byte, and UsedBytes
  // must be able to count its data bytes; anything else cannot be walked.
  if (block_size_ < kMinBlockSize || block_size_ > kMaxBlockSize) {
    Raise(kErrBlobFieldsOrBlockSize);
  }
  cache_.Reset(std::min(kBlockCacheBytes / block_size_, kMaxCachedBlocks), block_size_);
  values_ahead_.Clear();
  Open();
  try {
    ReadHeader();
  } catch (...) {
    Close();
    throw;
  }
}

void TBlobFile::CloseFile() {
  for (std::optional<TBlobBuffer>& buffer : buffers_)
    buffer.reset();
  DropCachedBlocks();
  header_modified_ = false;
  blocks_written_ = false;
  Close();
}

void TBlobFile::ReadHeader() {
  DropCachedBlocks();
  std::array<uint8_t, kBlobHeaderSize> bytes;
  ReadAt(0, bytes.data(), bytes.size());
  if (encrypted_) Cipher(bytes.data(), bytes.size(), kRecordCipher);
  TBlobHeader header = DecodeBlobHeader(bytes.data());
  if (header.FormatVersion != kBlobFormatVersion) Raise(kErrWrongVersion);
  header_ = header;
  header_modified_ = false;
  blocks_written_ = false;
}

void TBlobFile::WriteHeader(bool force) {
  // Other users notice changes by the ChangeCount alone, so a value
  // rewritten in place, which changes blocks but no header field, must still
  // move it.
  if (!header_modified_ && !blocks_written_ && !force) return;
  TBlobHeader header = header_;
  header.ChangeCount = static_cast<int32_t>(static_cast<uint32_t>(header.ChangeCount) + 1);
  header.HeaderModified = header_modified_ ? 1 : 0;
  std::array<uint8_t, kBlobHeaderSize> bytes;
  EncodeBlobHeader(header, bytes.data());
  if (encrypted_) Cipher(bytes.data(), bytes.size(), kRecordCipher);
  WriteAt(0, bytes.data(), bytes.size());
  header_ = header;
  header_modified_ = false;
  blocks_written_ = false;
}

void TBlobFile::WriteBack(bool force_header) {
  WriteBlocks();
  WriteHeader(force_header);
}

void TBlobFile::DiscardCache() {
  DropCachedBlocks();
}

void TBlobFile::DropCachedBlocks() {
  cache_.Clear();
  values_ahead_.Clear();
}

void TBlobFile::MarkBlockModified(TBlock* block) {
  cache_.MarkModified(block);
  // A value read ahead may hold the block's old bytes.
  values_ahead_.Clear();
}

int32_t TBlobFile::StoredChangeCount() {
  uint8_t bytes[4];
  ReadAt(0, bytes, sizeof bytes);
  if (encrypted_) Cipher(bytes, sizeof bytes, kRecordCipher);
  return LoadI32(bytes);
}

// ---------------------------------------------------------------------------
// Blocks

bool TBlobFile::IsBlockOffset(int32_t offset) const {
  return offset >= kBlobHeaderSize && offset < header_.NextBlockOffset &&
         (offset - kBlobHeaderSize) % block_size_ == 0;
}

void TBlobFile::CipherBlock(uint8_t* block) const {
  // The block header and the data bytes are two streams of their own.
  Cipher(block, kBlockHeaderSize, kRecordCipher);
  Cipher(block + kBlockHeaderSize, static_cast<size_t>(DataSize()), kRecordCipher);
}

TBlockPin TBlobFile::PinBlock(TBlock* block) const {
  if (!block->Pin()) Raise(kErrBlobBuffersCorrupt);
  return TBlockPin(block);
}

TBlock* TBlobFile::NewCachedBlock(int32_t offset, const uint8_t* bytes) {
  if (!cache_.MakeRoom()) {
    // Written back, the modified blocks become clean and may be evicted.
    WriteBlocks();
    if (!cache_.MakeRoom()) Raise(kErrBlobBuffersCorrupt);
  }
  return cache_.Add(offset, bytes);
}

TBlockPin TBlobFile::GetBlock(int32_t offset, int64_t wanted) {
  if (!IsBlockOffset(offset)) Raise(kErrBlobBuffersCorrupt);
  if (TBlock* cached = cache_.Find(offset)) return PinBlock(cached);
  return ReadBlocks(offset, wanted);
}

int64_t TBlobFile::BlocksInRead(int32_t offset, int64_t wanted) const {
  const int64_t size = block_size_;
  return std::max<int64_t>(1, std::min({int64_t{kMaxBlockReadBytes} / size, wanted,
                                        (int64_t{header_.NextBlockOffset} - offset) / size}));
}

int64_t TBlobFile::LongestValue() const {
  return (int64_t{header_.NextBlockOffset} - kBlobHeaderSize) / block_size_ * DataSize();
}

TBlockPin TBlobFile::ReadBlocks(int32_t offset, int64_t wanted) {
  // Consecutive blocks are likely the rest of the chain, so they come in with
  // the same read. The read stops before the first block already cached: the
  // cached copy may be newer than the file, and must not be replaced.
  const int64_t size = block_size_;
  int64_t count = BlocksInRead(offset, wanted);
  for (int64_t i = 1; i < count; ++i) {
    if (cache_.Contains(static_cast<int32_t>(offset + i * size))) {
      count = i;
      break;
    }
  }
  run_.resize(static_cast<size_t>(count * size));
  ReadAt(offset, run_.data(), run_.size());

  TBlockPin first;
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t* stored = run_.data() + i * size;
    TBlock* block;
    if (i == 0) {
      block = NewCachedBlock(offset, stored);
    } else {
      // Neighbours are only a guess: they take free or clean room, never
      // force modified blocks out.
      if (!cache_.MakeRoom()) break;
      block = cache_.Add(static_cast<int32_t>(offset + i * size), stored);
    }
    if (encrypted_) CipherBlock(block->Bytes());
    // Pinned at once: making room for the neighbours must not evict it.
    if (i == 0) first = PinBlock(block);
  }
  return first;
}

int64_t TBlobFile::FirstReadBlocks() const {
  return std::max<int64_t>(1, kFirstBlobReadBytes / block_size_);
}

void TBlobFile::ReadAheadValues(std::vector<TValueRef> values) {
  // In file order, so that values written one after another come in with
  // few reads. At most half the block cache's bytes are read ahead, so that
  // a batch costs no more memory than its blocks would.
  values_ahead_.Clear();
  auto key = [](const TValueRef& value) { return std::pair(value.FirstBlock, value.Owner); };
  std::sort(values.begin(), values.end(),
            [&](const TValueRef& a, const TValueRef& b) { return key(a) < key(b); });
  values.erase(
      std::unique(values.begin(), values.end(),
                  [&](const TValueRef& a, const TValueRef& b) { return key(a) == key(b); }),
      values.end());
  int64_t budget = int64_t{cache_.Capacity()} / 2 * DataSize();
  // Scattered values are each a wait on memory: asking for all of them
  // first lets those waits overlap.
  for (const TValueRef& value : values) {
    if (IsBlockOffset(value.FirstBlock)) {
      WillRead(value.FirstBlock, static_cast<size_t>(FirstReadBlocks() * block_size_));
    }
  }
  for (const TValueRef& value : values) {
    if (budget <= 0) break;
    ReadValueAhead(value, &budget);
  }
}

void TBlobFile::ReadValueAhead(const TValueRef& value, int64_t* budget) {
  // Anything out of the ordinary leaves the value to be read block by block
  // when it is used, where a broken chain is reported: a rule the chain
  // breaks, a value longer than the budget, or a block in the cache, which
  // may be newer than the file.
  const int64_t size = block_size_;
  TBlobChainWalk walk(value.Owner);
  int64_t length = -1;
  int64_t copied = 0;
  uint8_t* bytes = nullptr;
  // run_ holds the blocks [run_first, run_first + run_count * size).
  int64_t run_first = 0;
  int64_t run_count = 0;
  auto give_up = [&] {
    if (bytes != nullptr) values_ahead_.Drop();
  };
  for (int32_t offset = value.FirstBlock;;) {
    if (!IsBlockOffset(offset) || walk.Met(offset) || cache_.Contains(offset)) return give_up();
    if (offset < run_first || offset >= run_first + run_count * size) {
      // The first block alone, then the blocks its length asks for:
      // blocks past a value's end are seldom the next value read.
      const int64_t wanted = length < 0 ? 1 : BlocksFor(length - copied);
      run_count = BlocksInRead(offset, wanted);
      run_first = offset;
      run_.resize(static_cast<size_t>(run_count * size));
      ReadAt(offset, run_.data(), run_.size());
      if (encrypted_) {
        for (int64_t i = 0; i < run_count; ++i)
          CipherBlock(run_.data() + i * size);
      }
    }
    const uint8_t* block = run_.data() + (offset - run_first);
    const TBlockHeader header = DecodeBlockHeader(block);
    if (header.OwnerRecord != value.Owner) return give_up();
    walk.Enter(offset);
    if (bytes == nullptr) {
      length = header.BlobLength;
      if (length < 0 || length > LongestValue() || length > *budget) return;
      bytes = values_ahead_.Prepare(static_cast<size_t>(length));
    }
    const int64_t n = std::min<int64_t>(DataSize(), length - copied);
    if (header.UsedBytes < n) return give_up();
    if (n > 0) std::memcpy(bytes + copied, block + kBlockHeaderSize, static_cast<size_t>(n));
    copied += n;
    if (copied == length) break;
    if (header.NextBlock == 0) return give_up();
    offset = header.NextBlock;
  }
  values_ahead_.Keep(value.FirstBlock, value.Owner);
  *budget -= length;
}

TBlockHeader TBlobFile::BlockHeader(int32_t offset) {
  return GetBlock(offset, 1)->Header();
}

void TBlobFile::SetBlockHeader(int32_t offset, const TBlockHeader& header) {
  TBlockPin block = GetBlock(offset, 1);
  block->SetHeader(header);
  MarkBlockModified(block.Get());
}

void TBlobFile::RestartHeader(int32_t file_length) {
  DropCachedBlocks();
  header_.FormatVersion = kBlobFormatVersion;
  header_.FirstFreeBlock = 0;
  header_.NextBlockOffset = file_length;
  MarkHeaderModified();
}

int32_t TBlobFile::AppendBlock() {
  int32_t offset = header_.NextBlockOffset;
  if (offset > kMaxBlockOffset) Raise(kErrFileFull);
  // Appending anywhere but on a block boundary, or over a block still cached,
  // would make two blocks overlap.
  if (offset < kBlobHeaderSize || (offset - kBlobHeaderSize) % block_size_ != 0 ||
      cache_.Contains(offset)) {
    Raise(kErrBlobBuffersCorrupt);
  }
  // Zero-filled and modified, so that the file grows when it is written back.
  MarkBlockModified(NewCachedBlock(offset));
  header_.NextBlockOffset = offset + block_size_;
  MarkHeaderModified();
  return offset;
}

int32_t TBlobFile::AllocateBlock() {
  if (header_.FirstFreeBlock == 0) return AppendBlock();
  int32_t offset = header_.FirstFreeBlock;
  TBlockPin block = GetBlock(offset, 1);
  header_.FirstFreeBlock = block->Header().NextBlock;
  MarkHeaderModified();
  block->Clear();
  MarkBlockModified(block.Get());
  return offset;
}

void TBlobFile::FreeBlock(int32_t offset) {
  // A freed block keeps its other header fields and its data bytes.
  TBlockPin block = GetBlock(offset, 1);
  TBlockHeader header = block->Header();
  header.NextBlock = header_.FirstFreeBlock;
  block->SetHeader(header);
  MarkBlockModified(block.Get());
  header_.FirstFreeBlock = offset;
  MarkHeaderModified();
}

void TBlobFile::WriteBlocks() {
  std::vector<TBlock*> blocks = cache_.ModifiedBlocks();
  WriteInRuns(
      *this, blocks, static_cast<size_t>(block_size_),
      [](const TBlock* block) { return block->Offset(); },
      [this](const TBlock* block, uint8_t* bytes) {
        std::memcpy(bytes, block->Bytes(), static_cast<size_t>(block_size_));
        if (encrypted_) CipherBlock(bytes);
      });
  if (!blocks.empty()) blocks_written_ = true;
  cache_.MarkAllClean();
}

// ---------------------------------------------------------------------------
// Chains

TChainFault TBlobFile::FollowLink(TBlobChainWalk& walk, int32_t next, int64_t wanted,
                                  TBlockPin* block) {
  if (!IsBlockOffset(next)) return TChainFault::kLinkOutOfRange;
  if (walk.Met(next)) return TChainFault::kLoop;
  TBlockPin got = GetBlock(next, wanted);
  if (got->Header().OwnerRecord != walk.Owner()) return TChainFault::kForeignOwner;
  walk.Enter(next);
  *block = std::move(got);
  return TChainFault::kNone;
}

TBlockPin TBlobFile::FollowLinkOrRaise(TBlobChainWalk& walk, int32_t next, int64_t wanted) {
  TBlockPin block;
  if (FollowLink(walk, next, wanted, &block) != TChainFault::kNone) {
    Raise(kErrBlobBuffersCorrupt);
  }
  return block;
}

int64_t TBlobFile::BlocksFor(int64_t length) const {
  return (length + DataSize() - 1) / DataSize();
}

std::vector<int32_t> TBlobFile::CollectChain(int32_t first_block, int32_t owner) {
  TBlobChainWalk walk(owner);
  std::vector<int32_t> chain;
  TBlockPin block = FollowLinkOrRaise(walk, first_block, 1);
  int64_t expected = BlocksFor(std::max(block->Header().BlobLength, 0));
  while (true) {
    chain.push_back(block->Offset());
    int32_t next = block->Header().NextBlock;
    if (next == 0) break;
    int64_t wanted = std::max<int64_t>(expected - static_cast<int64_t>(chain.size()), 1);
    block = FollowLinkOrRaise(walk, next, wanted);
  }
  return chain;
}

void TBlobFile::FreeChain(int32_t first_block, int32_t owner) {
  // The whole chain is checked before the first block is freed, so that a
  // broken chain leaves no record pointing at blocks already freed.
  for (int32_t offset : CollectChain(first_block, owner))
    FreeBlock(offset);
}

void TBlobFile::ReadValue(TBlobBuffer& buffer) {
  if (!ReadChain(buffer.FirstBlock, buffer.RecordNo, buffer.Mode == kBlobWrite, buffer.Bytes)) {
    // Opened to be overwritten: the old contents do not matter, and another
    // record's chain must not be rewritten or freed through this field.
    buffer.FirstBlock = 0;
    buffer.Bytes.clear();
  }
}

template <typename TBytes>
bool TBlobFile::ReadChain(int32_t first_block, int32_t owner, bool foreign_allowed, TBytes& bytes) {
  if (const TBlobValuesAhead::TValue* ahead = values_ahead_.Find(first_block, owner)) {
    ResizeOrRaise(*this, bytes, static_cast<int64_t>(ahead->Length));
    if (ahead->Length > 0) std::memcpy(bytes.data(), values_ahead_.Bytes(*ahead), ahead->Length);
    return true;
  }
  TBlobChainWalk walk(owner);
  TBlockPin block;
  // The value's length is in its first block: a guess at it brings the
  // blocks that usually follow with the same read.
  TChainFault fault = FollowLink(walk, first_block, FirstReadBlocks(), &block);
  if (fault == TChainFault::kForeignOwner && foreign_allowed) return false;
  if (fault != TChainFault::kNone) Raise(kErrBlobBuffersCorrupt);

  int64_t length = block->Header().BlobLength;
  if (length < 0) Raise(kErrInvalidBlobLength);
  // A length that no chain of this file could hold would only end short;
  // saying so now avoids allocating it.
  if (length > LongestValue()) Raise(kErrEndOfBlob);
  ResizeOrRaise(*this, bytes, length);

  int64_t copied = 0;
  while (true) {
    TBlockHeader header = block->Header();
    int64_t n = std::min<int64_t>(DataSize(), length - copied);
    if (header.UsedBytes < n) break;
    // An empty value has no bytes to copy into.
    if (n > 0) std::memcpy(bytes.data() + copied, block->Data(), static_cast<size_t>(n));
    copied += n;
    if (copied == length || header.NextBlock == 0) break;
    block = FollowLinkOrRaise(walk, header.NextBlock, BlocksFor(length - copied));
  }
  if (copied != length) Raise(kErrEndOfBlob);
  return true;
}

int TBlobFile::ReadWholeValue(const uint8_t* record, int32_t record_no, int field_no,
                              std::string* value) {
  if (!layout_->HasField(field_no) || layout_->Field(field_no).FieldType != TypeBlob) {
    return kErrInvalidBlobField;
  }
  int32_t reference = Reference(record, field_no);
  if (reference < 0) {
    // Open in this record: its buffer holds the value, changes included.
    const TBlobBuffer* open = Buffer(HandleOf(reference));
    if (open == nullptr || open->FieldNo != field_no) return kErrInvalidBlobOffset;
    value->assign(open->Bytes.begin(), open->Bytes.end());
    return 0;
  }
  value->clear();
  if (reference != 0) ReadChain(reference, record_no, false, *value);
  return 0;
}

void TBlobFile::WriteValue(TBlobBuffer& buffer) {
  const int64_t length = buffer.Length();
  if (length == 0) {
    if (buffer.FirstBlock != 0) FreeChain(buffer.FirstBlock, buffer.RecordNo);
    buffer.FirstBlock = 0;
    return;
  }

  // The old chain is checked whole before any of it is rewritten; its blocks
  // are reused in order, so the first block keeps its offset and the
  // record's reference stays valid.
  std::vector<int32_t> old_chain;
  if (buffer.FirstBlock != 0) old_chain = CollectChain(buffer.FirstBlock, buffer.RecordNo);

  const size_t blocks = static_cast<size_t>(BlocksFor(length));
  const int32_t first = old_chain.empty() ? AllocateBlock() : old_chain[0];
  int32_t current = first;
  int32_t previous = 0;
  int64_t written = 0;
  for (size_t i = 0; i < blocks; ++i) {
    int32_t next = 0;
    if (i + 1 < blocks) next = i + 1 < old_chain.size() ? old_chain[i + 1] : AllocateBlock();
    int64_t n = std::min<int64_t>(DataSize(), length - written);
    TBlockPin block = GetBlock(current, static_cast<int64_t>(blocks - i));
    TBlockHeader header = block->Header();
    header.PrevBlock = previous;
    header.NextBlock = next;
    header.UsedBytes = static_cast<uint16_t>(n);
    header.OwnerRecord = buffer.RecordNo;
    header.BlobLength = i == 0 ? static_cast<int32_t>(length) : 0;
    block->SetHeader(header);
    std::memcpy(block->Data(), buffer.Bytes.data() + written, static_cast<size_t>(n));
    MarkBlockModified(block.Get());
    written += n;
    previous = current;
    current = next;
  }
  // What is left of a longer old value goes to the free chain in chain
  // order, so its last block ends up at the head.
  for (size_t i = blocks; i < old_chain.size(); ++i)
    FreeBlock(old_chain[i]);
  buffer.FirstBlock = first;
}

void TBlobFile::FreeValue(int32_t first_block, int32_t owner_record) {
  if (first_block != 0) FreeChain(first_block, owner_record);
}

// ---------------------------------------------------------------------------
// Open values

TBlobBuffer* TBlobFile::Buffer(int32_t handle) {
  if (handle < 1 || handle > kMaxOpenBlobs) return nullptr;
  std::optional<TBlobBuffer>& slot = buffers_[static_cast<size_t>(handle - 1)];
  return slot ? &*slot : nullptr;
}

const TBlobBuffer* TBlobFile::Buffer(int32_t handle) const {
  if (handle < 1 || handle > kMaxOpenBlobs) return nullptr;
  const std::optional<TBlobBuffer>& slot = buffers_[static_cast<size_t>(handle - 1)];
  return slot ? &*slot : nullptr;
}

int32_t TBlobFile::Reference(const uint8_t* record, int field_no) const {
  return LoadI32(TRecordLayout::ValueBytes(record, layout_->Field(field_no)));
}

void TBlobFile::StoreReference(uint8_t* record, int field_no, int32_t reference) const {
  uint8_t bytes[4];
  StoreI32(bytes, reference);
  layout_->SetField(record, field_no, bytes, this);
}

void TBlobFile::ResizeValue(TBlobBuffer& buffer, int64_t length) const {
  ResizeOrRaise(*this, buffer.Bytes, length);
}

int TBlobFile::OpenValue(uint8_t* record, int32_t record_no, int field_no, TBlobOpenMode mode) {
  if (!layout_->HasField(field_no) || layout_->Field(field_no).FieldType != TypeBlob) {
    return kErrInvalidBlobField;
  }
  int32_t reference = Reference(record, field_no);
  if (reference < 0) {
    const TBlobBuffer* open = Buffer(HandleOf(reference));
    return open != nullptr && open->FieldNo == field_no ? 0 : kErrInvalidBlobOffset;
  }
  auto slot = std::find_if(buffers_.begin(), buffers_.end(),
                           [](const std::optional<TBlobBuffer>& b) { return !b.has_value(); });
  if (slot == buffers_.end()) return kErrTooManyBlobs;

  TBlobBuffer buffer;
  buffer.FieldNo = field_no;
  buffer.RecordNo = record_no;
  buffer.FirstBlock = reference;
  buffer.Mode = mode;
  if (reference != 0) ReadValue(buffer);
  *slot = std::move(buffer);
  int32_t handle = static_cast<int32_t>(slot - buffers_.begin()) + 1;
  StoreReference(record, field_no, -handle);
  return 0;
}

int TBlobFile::CloseValue(uint8_t* record, int field_no) {
  if (!layout_->HasField(field_no) || layout_->Field(field_no).FieldType != TypeBlob) {
    return kErrInvalidBlobField;
  }
  int32_t reference = Reference(record, field_no);
  int32_t handle = reference < 0 ? HandleOf(reference) : 0;
  const TBlobBuffer* buffer = Buffer(handle);
  if (buffer == nullptr || buffer->FieldNo != field_no) return kErrInvalidBlobHandle;
  int32_t first_block = buffer->FirstBlock;
  buffers_[static_cast<size_t>(handle - 1)].reset();
  StoreReference(record, field_no, first_block);
  return 0;
}

void TBlobFile::CloseRecordValues(uint8_t* record) {
  for (int field_no : layout_->BlobFields()) {
    int32_t reference = Reference(record, field_no);
    if (reference >= 0) continue;
    const TBlobBuffer* buffer = Buffer(HandleOf(reference));
    if (buffer != nullptr && buffer->FieldNo == field_no) Check(CloseValue(record, field_no));
  }
}

int TBlobFile::ReadBlob(int32_t handle, int64_t position, int64_t count, void* destination,
                        int64_t* done) {
  if (done != nullptr) *done = 0;
  const TBlobBuffer* buffer = Buffer(handle);
  if (buffer == nullptr) return kErrInvalidBlobHandle;
  if (position < 0 || count < 0) return kErrInvalidBlobOffset;
  if (count == 0) return 0;
  if (position >= buffer->Length()) return kErrInvalidBlobOffset;
  int64_t n = std::min(count, buffer->Length() - position);
  std::memcpy(destination, buffer->Bytes.data() + position, static_cast<size_t>(n));
  if (done != nullptr) *done = n;
  return n < count ? kErrEndOfBlob : 0;
}

int TBlobFile::WriteBlob(int32_t handle, int64_t position, int64_t count, const void* source) {
  TBlobBuffer* buffer = Buffer(handle);
  if (buffer == nullptr) return kErrInvalidBlobHandle;
  if (position < 0 || count < 0) return kErrInvalidBlobOffset;
  if (position > kMaxBlobLength - count) return kErrInvalidBlobLength;
  if (position + count > buffer->Length()) ResizeValue(*buffer, position + count);
  if (count > 0) std::memcpy(buffer->Bytes.data() + position, source, static_cast<size_t>(count));
  buffer->Modified = true;
  return 0;
}

int TBlobFile::SetLength(int32_t handle, int64_t length) {
  TBlobBuffer* buffer = Buffer(handle);
  if (buffer == nullptr) return kErrInvalidBlobHandle;
  if (length < 0 || length > kMaxBlobLength) return kErrInvalidBlobLength;
  ResizeValue(*buffer, length);
  buffer->Modified = true;
  return 0;
}

int64_t TBlobFile::Length(int32_t handle) const {
  const TBlobBuffer* buffer = Buffer(handle);
  return buffer == nullptr ? -1 : buffer->Length();
}

bool TBlobFile::IsOpenHandle(int32_t handle) const {
  return Buffer(handle) != nullptr;
}

int64_t TBlobFile::OpenBlobLength(int32_t handle) const {
  return Length(handle);
}

void TBlobFile::RestoreValueStates(const TValueStates& states) {
  for (const TValueState& state : states) {
    TBlobBuffer* buffer = Buffer(state.Handle);
    if (buffer == nullptr) continue;
    buffer->RecordNo = state.RecordNo;
    buffer->FirstBlock = state.FirstBlock;
    buffer->Modified = state.Modified;
  }
}

void TBlobFile::SaveRecordValues(uint8_t* record, int32_t record_no, TValueStates* before) {
  // The record's own values are the ones its buffer holds handles of.
  std::vector<std::pair<int, TBlobBuffer*>> own;
  std::array<bool, kMaxOpenBlobs> is_own{};
  for (int field_no : layout_->BlobFields()) {
    int32_t reference = Reference(record, field_no);
    if (reference >= 0) continue;
    int32_t handle = HandleOf(reference);
    TBlobBuffer* buffer = Buffer(handle);
    // A negative reference must never reach the file.
    if (buffer == nullptr || buffer->FieldNo != field_no) {
      RaiseError(kErrInvalidBlobOffset, FileName(), layout_->Field(field_no).FieldName);
    }
    own.emplace_back(field_no, buffer);
    is_own[static_cast<size_t>(handle - 1)] = true;
    if (before != nullptr) {
      before->push_back({handle, buffer->RecordNo, buffer->FirstBlock, buffer->Modified});
    }
  }
  for (size_t i = 0; i < buffers_.size(); ++i) {
    if (buffers_[i] && buffers_[i]->Modified && !is_own[i]) Raise(kErrBlobBuffersCorrupt);
  }
  for (auto& [field_no, buffer] : own) {
    buffer->RecordNo = record_no;
    if (!buffer->Modified) continue;
    WriteValue(*buffer);
    buffer->Modified = false;
  }
  for (auto& [field_no, buffer] : own)
    StoreReference(record, field_no, buffer->FirstBlock);
}

}  // namespace cairn
