// TBlobFile: the BLOB file of a table (.BLB). Each value is a chain of
// fixed-size blocks; a record's TypeBlob field holds the offset of the first
// block. Values are opened whole into memory (TBlobBuffer), changed there and
// written back when the record is posted.
//
// Field-level operations report errors as status codes (0 = success); the
// caller decides whether to raise them. File-level failures raise.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/file_handler.h"
#include "engine/files/blob_block_cache.h"
#include "engine/files/blob_buffer.h"
#include "engine/files/blob_chain.h"
#include "engine/files/blob_header.h"
#include "engine/files/blob_values_ahead.h"
#include "engine/files/record_layout.h"

namespace cairn {

// A table has at most this many values open at once.
inline constexpr int kMaxOpenBlobs = 64;
// No block is appended past this offset.
inline constexpr int32_t kMaxBlockOffset = 2000000000;
// One read of consecutive blocks moves at most this many bytes.
inline constexpr int kMaxBlockReadBytes = 65535;
// The first read of a value takes this many bytes of blocks (at least one
// block): most values are short, and their blocks follow one another.
inline constexpr int kFirstBlobReadBytes = 2048;
// The block cache holds at most min(kBlockCacheBytes / B, kMaxCachedBlocks)
// blocks of B bytes.
inline constexpr int kBlockCacheBytes = 262140;
inline constexpr int kMaxCachedBlocks = 4096;
// Block sizes that leave room for the block header and at least one data
// byte, and whose data bytes a block header's UsedBytes can count.
inline constexpr int kMinBlockSize = kBlockHeaderSize + 1;
inline constexpr int kMaxBlockSize = kBlockHeaderSize + 65535;

class TBlobFile : public TFileHandler, public TOpenBlobLengths {
 public:
  TBlobFile();
  ~TBlobFile() override;

  std::string ComposeFileName(const std::string& name) const override;

  // The table this BLOB file belongs to; set before OpenFile. `block_size` is
  // the data header's effective block size (0 is taken as 512).
  void Attach(const TRecordLayout* layout, int block_size, bool encrypted);

  // Opens the file and reads its header (12035 for a wrong version, 9498 for
  // a block size outside kMinBlockSize ... kMaxBlockSize).
  void OpenFile();
  // Drops open values and cached blocks (modified ones too) and closes the
  // file.
  void CloseFile();

  const TBlobHeader& Header() const { return header_; }
  int BlockSize() const { return block_size_; }

  // Field-level operations; each returns a status code. Handles run from 1 to
  // kMaxOpenBlobs; the record buffer holds the negated handle while its value
  // is open. A chain found corrupt while a value is read raises (8963, 8711,
  // 10029 for a negative BlobLength) and leaves the field closed.
  //
  // Opens field `field_no` of `record` (record number `record_no`): replaces
  // the reference in the buffer by the negated handle and reads the value.
  // 10753: not a BLOB field; 9998: a negative reference that is no open value
  // of this field; 9494: kMaxOpenBlobs values already open. A field already
  // open returns 0 and changes nothing. Opened write-only, a value whose first
  // block belongs to another record is taken as empty with no blocks.
  [[nodiscard]] int OpenValue(uint8_t* record, int32_t record_no, int field_no, TBlobOpenMode mode);
  // The whole value of a BLOB field of `record` (physical number
  // `record_no`) into `value`, without opening it: the bytes of its open
  // buffer when it is open, else its chain read from the file. Returns the
  // error code OpenValue would return; a broken chain raises as there.
  [[nodiscard]] int ReadWholeValue(const uint8_t* record, int32_t record_no, int field_no,
                                   std::string* value);
  // Releases the field's value (unsaved changes are dropped) and puts the
  // first-block offset back into the buffer. 10030 when the field is not open.
  [[nodiscard]] int CloseValue(uint8_t* record, int field_no);
  // Copies min(count, length - position) bytes and sets `*done` (when given)
  // to their number; 8711 when fewer than count, 9998 for a position at or
  // past the end (or negative).
  [[nodiscard]] int ReadBlob(int32_t handle, int64_t position, int64_t count, void* destination,
                             int64_t* done);
  // Grows the value to position + count when shorter (the gap reads as zero)
  // and copies the bytes; 10029 when the value would pass 2^31 - 1 bytes.
  [[nodiscard]] int WriteBlob(int32_t handle, int64_t position, int64_t count, const void* source);
  // Cuts or extends the value; extended bytes are zero.
  [[nodiscard]] int SetLength(int32_t handle, int64_t length);
  // The value's length, or -1 when `handle` names no open value.
  int64_t Length(int32_t handle) const;
  bool IsOpenHandle(int32_t handle) const;
  int64_t OpenBlobLength(int32_t handle) const override;

  // What a save changes of an open value: a post that fails afterwards puts
  // it back, so that the value is saved again, whole, when the post is tried
  // again.
  struct TValueState {
    int32_t Handle;
    int32_t RecordNo;
    int32_t FirstBlock;
    bool Modified;
  };
  using TValueStates = std::vector<TValueState>;

  // At post: writes every modified open value of `record` (now known to be
  // physical record `record_no`) and stores each open value's first-block
  // offset into the record buffer. The values stay open (close them through
  // a buffer that still holds their handles). Raises 8963 when another
  // record's value is modified too, 9998 for a negative reference that is no
  // open value of its field, and any error of the chains. `before`, when
  // given, receives the values' states as they were.
  void SaveRecordValues(uint8_t* record, int32_t record_no, TValueStates* before = nullptr);
  // Puts back the states a save changed (values closed since are skipped).
  void RestoreValueStates(const TValueStates& states);
  // Closes every open value of `record` without saving.
  void CloseRecordValues(uint8_t* record);
  // Frees the chain starting at `first_block` owned by `owner_record` (0 is
  // no chain). A chain that breaks a rule raises 8963 before any block is
  // freed.
  void FreeValue(int32_t first_block, int32_t owner_record);
  // Reads the values whose chains start at the given blocks, each whole, so
  // that opening them reads nothing, as far as half the block cache's bytes
  // allow; they replace the values read ahead before. A chain that breaks a
  // rule is left for its reading.
  struct TValueRef {
    int32_t FirstBlock;
    int32_t Owner;  // the physical record number
  };
  void ReadAheadValues(std::vector<TValueRef> values);

  // Writes modified blocks (runs of consecutive blocks in one write each),
  // then the header as WriteHeader(force_header) does.
  void WriteBack(bool force_header = false);
  // Writes the header when it is modified, when blocks have been written
  // since the header was last written, or always with `force`. ChangeCount
  // grows by 1, so that other users see every change of the file;
  // HeaderModified is 1 only when the header itself changed.
  void WriteHeader(bool force);
  // Re-reads the header and drops every cached block.
  void ReadHeader();
  // Drops every cached block, modified ones too.
  void DiscardCache();
  // The ChangeCount as stored in the file now (deciphered when enciphered).
  int32_t StoredChangeCount();
  int32_t ChangeCount() const { return header_.ChangeCount; }

  // Block access for verification and repair. A block offset is at least 512,
  // below NextBlockOffset and on a block boundary.
  bool IsBlockOffset(int32_t offset) const;
  // The header of block `offset` (8963 when it is no block offset).
  TBlockHeader BlockHeader(int32_t offset);
  // Replaces the header of block `offset`; written back with the blocks.
  void SetBlockHeader(int32_t offset, const TBlockHeader& header);
  // Puts block `offset` at the head of the free chain.
  void ReleaseBlock(int32_t offset) { FreeBlock(offset); }
  // Repair: drops every cached block and starts the header again on a file
  // of `file_length` bytes: no free blocks, NextBlockOffset at the end.
  void RestartHeader(int32_t file_length);

 private:
  int DataSize() const { return block_size_ - kBlockHeaderSize; }
  void CipherBlock(uint8_t* block) const;
  void MarkHeaderModified() { header_modified_ = true; }

  // Blocks. `wanted` is how many blocks the caller expects to follow in the
  // chain, so that consecutive ones come in with the same read.
  TBlockPin PinBlock(TBlock* block) const;
  // A new clean cached block holding `bytes` (a whole block), or zeros.
  TBlock* NewCachedBlock(int32_t offset, const uint8_t* bytes = nullptr);
  TBlockPin GetBlock(int32_t offset, int64_t wanted);
  // Reads block `offset` (not cached) and up to `wanted` - 1 blocks after
  // it into the cache; returns the first, pinned.
  TBlockPin ReadBlocks(int32_t offset, int64_t wanted);
  // How many blocks one read from `offset` takes when `wanted` are wanted:
  // at least one, at most kMaxBlockReadBytes, none past the last block.
  int64_t BlocksInRead(int32_t offset, int64_t wanted) const;
  // The longest value the file's blocks could hold: a longer length is
  // broken, and is not allocated.
  int64_t LongestValue() const;
  int64_t FirstReadBlocks() const;
  // Drops every cached block and every value read ahead.
  void DropCachedBlocks();
  // A cached block changed: values read ahead may hold its old bytes.
  void MarkBlockModified(TBlock* block);
  void ReadValueAhead(const TValueRef& value, int64_t* budget);
  int32_t AppendBlock();
  int32_t AllocateBlock();
  void FreeBlock(int32_t offset);
  void WriteBlocks();

  // Chains.
  TChainFault FollowLink(TBlobChainWalk& walk, int32_t next, int64_t wanted, TBlockPin* block);
  TBlockPin FollowLinkOrRaise(TBlobChainWalk& walk, int32_t next, int64_t wanted);
  int64_t BlocksFor(int64_t length) const;
  std::vector<int32_t> CollectChain(int32_t first_block, int32_t owner);
  void FreeChain(int32_t first_block, int32_t owner);
  void ReadValue(TBlobBuffer& buffer);
  // Reads the chain starting at `first_block`, owned by record `owner`,
  // into `bytes` (a byte vector or string). A first block of another record
  // returns false when `foreign_allowed`, and raises otherwise, as does
  // every other broken rule.
  template <typename TBytes>
  bool ReadChain(int32_t first_block, int32_t owner, bool foreign_allowed, TBytes& bytes);
  void WriteValue(TBlobBuffer& buffer);

  // Open values.
  TBlobBuffer* Buffer(int32_t handle);
  const TBlobBuffer* Buffer(int32_t handle) const;
  int32_t Reference(const uint8_t* record, int field_no) const;
  void StoreReference(uint8_t* record, int field_no, int32_t reference) const;
  void ResizeValue(TBlobBuffer& buffer, int64_t length) const;

  const TRecordLayout* layout_ = nullptr;
  int block_size_ = kDefaultBlockSize;
  bool encrypted_ = false;
  TBlobHeader header_;
  bool header_modified_ = false;
  // Blocks reached the file after the last header write.
  bool blocks_written_ = false;
  TBlockCache cache_;
  TBlobValuesAhead values_ahead_;
  std::vector<uint8_t> run_;  // the bytes of the last read of blocks
  std::array<std::optional<TBlobBuffer>, kMaxOpenBlobs> buffers_;
};

}  // namespace cairn
