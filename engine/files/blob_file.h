// TBlobFile: the BLOB file of a table (.BLB). Each value is a chain of
// fixed-size blocks; a record's TypeBlob field holds the offset of the first
// block. Values are opened whole into memory (TBlobBuffer), changed there and
// written back when the record is posted.
//
// Field-level operations report errors as status codes (0 = success); the
// caller decides whether to raise them. File-level failures raise.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/file_handler.h"
#include "engine/files/blob_header.h"
#include "engine/files/record_layout.h"

namespace cairn {

enum TBlobOpenMode : int { kBlobRead = 0, kBlobWrite = 1, kBlobReadWrite = 2 };

// A table has at most this many values open at once.
inline constexpr int kMaxOpenBlobs = 64;

class TBlobFile : public TFileHandler, public TOpenBlobLengths {
 public:
  TBlobFile();
  ~TBlobFile() override;

  std::string ComposeFileName(const std::string& name) const override;

  // The table this BLOB file belongs to; set before OpenFile. `block_size` is
  // the data header's effective block size.
  void Attach(const TRecordLayout* layout, int block_size, bool encrypted);

  // Opens the file and reads its header (12035 for a wrong version).
  void OpenFile();
  // Drops open values and cached blocks and closes the file.
  void CloseFile();

  const TBlobHeader& Header() const { return header_; }
  int BlockSize() const { return block_size_; }

  // Field-level operations; each returns a status code.
  // Opens field `field_no` of `record` (record number `record_no`): replaces
  // the reference in the buffer by the negated handle and reads the value.
  int OpenValue(uint8_t* record, int32_t record_no, int field_no, TBlobOpenMode mode);
  // Releases the field's value (unsaved changes are dropped) and puts the
  // first-block offset back into the buffer.
  int CloseValue(uint8_t* record, int field_no);
  // Copies min(count, length - position) bytes; 8711 when fewer than count.
  int ReadBlob(int32_t handle, int64_t position, int64_t count, void* destination, int64_t* done);
  int WriteBlob(int32_t handle, int64_t position, int64_t count, const void* source);
  int SetLength(int32_t handle, int64_t length);
  int64_t Length(int32_t handle) const;
  bool IsOpenHandle(int32_t handle) const;
  int64_t OpenBlobLength(int32_t handle) const override;

  // At post: writes every modified open value of `record` (now known to be
  // physical record `record_no`) and stores each open value's first-block
  // offset into the record buffer. Raises on failure.
  void SaveRecordValues(uint8_t* record, int32_t record_no);
  // Closes every open value of `record` without saving.
  void CloseRecordValues(uint8_t* record);
  // Frees the chain starting at `first_block` owned by `owner_record`.
  void FreeValue(int32_t first_block, int32_t owner_record);

  // Writes modified blocks (runs of consecutive blocks in one write each),
  // then the header when modified or `force_header`.
  void WriteBack(bool force_header = false);
  void WriteHeader(bool force);
  // Re-reads the header and drops every cached block.
  void ReadHeader();
  void DiscardCache();
  int32_t StoredChangeCount();
  int32_t ChangeCount() const { return header_.ChangeCount; }

 private:
  class TImpl;
  const TRecordLayout* layout_ = nullptr;
  int block_size_ = kDefaultBlockSize;
  bool encrypted_ = false;
  TBlobHeader header_;
};

}  // namespace cairn
