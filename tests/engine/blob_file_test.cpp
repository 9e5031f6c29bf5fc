/*
 * Tests TBlobFile, which stores BLOB field values in a .BLB file of fixed-size blocks after a
 * header, using in-memory files. Record buffers are byte vectors laid out by Layout(). A BLOB
 * field holds a block offset while its value is closed, and the negated handle of the value while
 * it is open; Ref, SetRef and HandleIn read and write these. StoreValue and LoadValue run the
 * whole open, write or read, save and close sequence. The fixture creates and reopens files and
 * inspects them through a second raw handle, deciphering when encrypted_ is set, so tests can
 * check block headers and links byte for byte.
 */
#include "engine/files/blob_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/core/cipher.h"
#include "engine/core/file_session.h"
#include "tests/support/raised.h"

namespace cairn {
namespace {

using testing::ErrorCodeOf;
using testing::MessageOf;

// Field numbers as Layout declares them. Title is a string field, so the BLOB operations must
// refuse it.
constexpr int kMemo = 1;
constexpr int kTitle = 2;
constexpr int kPicture = 3;
constexpr char kTableName[] = "blobtest";
constexpr char kBlobFileName[] = "blobtest.BLB";

TFieldDescriptor MakeField(int no, const char* name, uint8_t type, uint8_t phys_size,
                           uint16_t offset) {
  TFieldDescriptor field;
  field.FieldNo = static_cast<int16_t>(no);
  field.FieldName = name;
  field.FieldType = type;
  field.PhysSize = phys_size;
  field.Offset = offset;
  // A string field's Size is one less than its physical size: Title's 5 bytes hold 4 characters.
  if (type == TypeString) field.Size = static_cast<uint8_t>(phys_size - 1);
  return field;
}

// Memo (BLOB) at 9, Title (a 4-character string) at 14, Picture (BLOB) at 20.
const TRecordLayout& Layout() {
  // Attach takes the layout's address, so it must outlive every TBlobFile; a function-local static
  // lasts for the whole run.
  static const TRecordLayout layout(
      {MakeField(kMemo, "Memo", TypeBlob, 4, 9), MakeField(kTitle, "Title", TypeString, 5, 14),
       MakeField(kPicture, "Picture", TypeBlob, 4, 20)},
      25);
  return layout;
}

using TRecord = std::vector<uint8_t>;

TRecord NewRecord() {
  return TRecord(static_cast<size_t>(Layout().RecordSize()), 0);
}

// The field's four bytes as a 32-bit integer: 0 for no value, a first block offset when the value
// is closed, negative while it is open.
int32_t Ref(const TRecord& record, int field_no) {
  return LoadI32(TRecordLayout::ValueBytes(record.data(), Layout().Field(field_no)));
}

void SetRef(TRecord& record, int field_no, int32_t reference) {
  uint8_t bytes[4];
  StoreI32(bytes, reference);
  Layout().SetField(record.data(), field_no, bytes);
}

// An open value's field holds minus its handle, so a field holding -3 gives handle 3.
int32_t HandleIn(const TRecord& record, int field_no) {
  return -Ref(record, field_no);
}

// Bytes that differ from block to block and from value to value, so that a
// block read from the wrong place or in the wrong order shows.
std::string Pattern(size_t length, int seed) {
  std::string value(length, '\0');
  for (size_t i = 0; i < length; ++i) {
    // i * 131 alone repeats every 256 bytes; the i / 509 term shifts it once every 509 bytes, and
    // the seed moves the whole pattern, so different values differ byte for byte.
    value[i] = static_cast<char>((i * 131 + i / 509 + static_cast<size_t>(seed) * 71) & 0xff);
  }
  return value;
}

TBlockHeader Block(int32_t prev, int32_t next, uint16_t used, int32_t owner, int32_t length) {
  return TBlockHeader{prev, next, used, owner, length};
}

// A tuple of the header fields, so that EXPECT_EQ compares whole block headers and prints every
// field on a mismatch.
auto Fields(const TBlockHeader& h) {
  return std::tuple(h.PrevBlock, h.NextBlock, h.UsedBytes, h.OwnerRecord, h.BlobLength);
}

std::vector<uint8_t> Enciphered(std::vector<uint8_t> bytes) {
  // The same call works both ways: RawHeader and RawBlock use it to decipher what the file holds,
  // and EncipheredBlocksHoldHeaderAndDataAsTwoStreams uses it to encipher what it expects.
  Cipher(bytes.data(), bytes.size(), kRecordCipher);
  return bytes;
}

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// Opens the field write-only, replaces its value and posts the record as
// `record_no` the way the data file does: the posted copy gets the offsets,
// and the edit buffer gets them back when its values are closed.
void StoreValue(TBlobFile& blob, TRecord& record, int32_t record_no, int field_no,
                const std::string& value) {
  ASSERT_EQ(blob.OpenValue(record.data(), record_no, field_no, kBlobWrite), 0);
  // OpenValue has replaced the field's offset with the negated handle.
  int32_t handle = HandleIn(record, field_no);
  // Length 0 first, so a shorter value leaves no tail of the old one.
  ASSERT_EQ(blob.SetLength(handle, 0), 0);
  ASSERT_EQ(blob.WriteBlob(handle, 0, static_cast<int64_t>(value.size()), value.data()), 0);
  // SaveRecordValues places the values in blocks and writes their first offsets into the posted
  // copy. CloseRecordValues then closes the handles in the edit buffer, which must end up byte for
  // byte equal to the posted copy.
  TRecord posted = record;
  blob.SaveRecordValues(posted.data(), record_no);
  blob.CloseRecordValues(record.data());
  ASSERT_EQ(record, posted);
}

std::string LoadValue(TBlobFile& blob, TRecord& record, int32_t record_no, int field_no) {
  int status = blob.OpenValue(record.data(), record_no, field_no, kBlobRead);
  EXPECT_EQ(status, 0);
  if (status != 0) return {};
  int32_t handle = HandleIn(record, field_no);
  std::string value(static_cast<size_t>(blob.Length(handle)), '\0');
  int64_t done = 0;
  // ReadBlob is skipped for an empty value, where the read would start at its end.
  if (!value.empty()) {
    EXPECT_EQ(blob.ReadBlob(handle, 0, static_cast<int64_t>(value.size()), value.data(), &done), 0);
  }
  EXPECT_EQ(blob.CloseValue(record.data(), field_no), 0);
  return value;
}

class BlobFileTest : public ::testing::Test {
 protected:
  // Makes a new in-memory .BLB holding only `header`.
  void MakeFile(int block_size = kDefaultBlockSize, bool encrypted = false,
                const TBlobHeader& header = {}) {
    // Closing first lets one test build several files in a row on the same blob_.
    blob_.CloseFile();
    block_size_ = block_size;
    encrypted_ = encrypted;
    TFileHandler raw;
    raw.SetInMemory(true);
    raw.SetExclusive(true);
    raw.SetFileName(kBlobFileName);
    raw.Create();
    raw.Close();
    // The header is written after the file is created, enciphered when encrypted_ is set, so a
    // test can start from any header, such as a preset NextBlockOffset or a wrong format version.
    WriteRawHeader(header);
  }
  void CreateFile(int block_size = kDefaultBlockSize, bool encrypted = false,
                  const TBlobHeader& header = {}) {
    MakeFile(block_size, encrypted, header);
    Open();
  }
  void Open() { OpenOn(blob_); }
  void OpenOn(TBlobFile& blob) {
    blob.SetInMemory(true);
    blob.SetFileName(kTableName);
    // The block size and encryption must match what the file was made with;
    // OpeningChecksVersionAndBlockSize shows that opening checks them.
    blob.Attach(&Layout(), block_size_, encrypted_);
    blob.OpenFile();
  }
  // Writes back and opens the file again: whatever is read afterwards comes
  // from what reached the file.
  void Reopen() {
    // WriteBack runs first, so the reopened file holds every change and not only the blocks that
    // eviction happened to write.
    blob_.WriteBack();
    blob_.CloseFile();
    Open();
  }

  void Store(TRecord& record, int32_t record_no, int field_no, const std::string& value) {
    StoreValue(blob_, record, record_no, field_no, value);
  }
  std::string Load(TRecord& record, int32_t record_no, int field_no) {
    return LoadValue(blob_, record, record_no, field_no);
  }
  int BlocksFor(size_t length) const {
    size_t data = static_cast<size_t>(block_size_ - kBlockHeaderSize);
    // The number of blocks a value needs, rounded up: with 512-byte blocks and 494 data bytes
    // each, 1000 bytes take 3 blocks.
    return static_cast<int>((length + data - 1) / data);
  }

  // The file as a second handle sees it.
  template <typename F>
  void WithRaw(F action) {
    // Each call opens a fresh, non-exclusive handle on the same in-memory file, which sees what
    // blob_ has written so far.
    TFileHandler raw;
    raw.SetInMemory(true);
    raw.SetFileName(kBlobFileName);
    raw.Open();
    action(raw);
  }
  std::vector<uint8_t> RawBytes(int64_t offset, size_t count) {
    std::vector<uint8_t> bytes(count);
    WithRaw([&](TFileHandler& raw) { raw.ReadAt(offset, bytes.data(), count); });
    return bytes;
  }
  int64_t RawSize() {
    int64_t size = 0;
    WithRaw([&](TFileHandler& raw) { size = raw.Size(); });
    return size;
  }
  TBlobHeader RawHeader() {
    std::vector<uint8_t> bytes = RawBytes(0, kBlobHeaderSize);
    // Headers on disk are enciphered when encrypted_ is set, so they are deciphered before
    // decoding.
    if (encrypted_) bytes = Enciphered(bytes);
    return DecodeBlobHeader(bytes.data());
  }
  TBlockHeader RawBlock(int32_t offset) {
    std::vector<uint8_t> bytes = RawBytes(offset, kBlockHeaderSize);
    if (encrypted_) bytes = Enciphered(bytes);
    return DecodeBlockHeader(bytes.data());
  }
  void WriteRawHeader(const TBlobHeader& header) {
    std::vector<uint8_t> bytes(kBlobHeaderSize);
    EncodeBlobHeader(header, bytes.data());
    if (encrypted_) bytes = Enciphered(bytes);
    WithRaw([&](TFileHandler& raw) { raw.WriteAt(0, bytes.data(), bytes.size()); });
  }
  // A plain block with `header` and zero data bytes.
  void WriteRawBlock(int32_t offset, const TBlockHeader& header) {
    // The block is written unenciphered; the tests that call this make files with encrypted_
    // false.
    std::vector<uint8_t> bytes(static_cast<size_t>(block_size_), 0);
    EncodeBlockHeader(header, bytes.data());
    WithRaw([&](TFileHandler& raw) { raw.WriteAt(offset, bytes.data(), bytes.size()); });
  }

  // Members are built in declaration order, so engine_ exists before blob_ and is destroyed after
  // it.
  TEngineScope engine_;
  int block_size_ = kDefaultBlockSize;
  bool encrypted_ = false;
  TBlobFile blob_;
};

// For each block size, a value that fills exactly one block's data takes one block, and one byte
// more adds a second block holding that byte.
TEST_F(BlobFileTest, ValueFillsBlocksUpToTheirDataSize) {
  struct Case {
    int block_size;
    int beyond_one_block;  // bytes past B - 18
  };
  const Case cases[] = {{64, 0}, {64, 1}, {512, 0}, {512, 1}, {4096, 0}, {4096, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "B " << c.block_size << " +" << c.beyond_one_block);
    CreateFile(c.block_size);
    const int data = c.block_size - kBlockHeaderSize;
    // The second block directly follows the first one after the file header.
    const int32_t second = kBlobHeaderSize + c.block_size;
    std::string value = Pattern(static_cast<size_t>(data + c.beyond_one_block), 1);
    TRecord record = NewRecord();
    Store(record, 7, kMemo, value);
    Reopen();

    const int blocks = c.beyond_one_block == 0 ? 1 : 2;
    // A fresh file's first value goes into the first block after the header.
    EXPECT_EQ(Ref(record, kMemo), kBlobHeaderSize);
    EXPECT_EQ(RawSize(), kBlobHeaderSize + blocks * c.block_size);
    EXPECT_EQ(RawHeader().NextBlockOffset, kBlobHeaderSize + blocks * c.block_size);
    const int32_t length = static_cast<int32_t>(value.size());
    if (blocks == 1) {
      EXPECT_EQ(Fields(RawBlock(kBlobHeaderSize)),
                Fields(Block(0, 0, static_cast<uint16_t>(data), 7, length)));
    } else {
      EXPECT_EQ(Fields(RawBlock(kBlobHeaderSize)),
                Fields(Block(0, second, static_cast<uint16_t>(data), 7, length)));
      // Only a chain's first block carries the value's length. The second block links back to the
      // first and holds the single extra byte.
      EXPECT_EQ(Fields(RawBlock(second)), Fields(Block(kBlobHeaderSize, 0, 1, 7, 0)));
    }
    EXPECT_EQ(Load(record, 7, kMemo), value);
  }
}

TEST_F(BlobFileTest, RewritingWithAShorterValueKeepsTheFirstBlockAndFreesTheRest) {
  CreateFile();
  TRecord record = NewRecord();
  Store(record, 3, kMemo, Pattern(3 * 494, 1));  // blocks 512, 1024, 1536
  ASSERT_EQ(Ref(record, kMemo), 512);
  std::string shorter = Pattern(100, 2);
  Store(record, 3, kMemo, shorter);
  Reopen();

  EXPECT_EQ(Ref(record, kMemo), 512);
  // The first block keeps its offset, so the record's reference does not change.
  EXPECT_EQ(Fields(RawBlock(512)), Fields(Block(0, 0, 100, 3, 100)));
  TBlobHeader header = RawHeader();
  // Freed blocks go onto the head of the free chain one by one in chain order, so the last freed
  // block, 1536, comes first, followed by 1024.
  EXPECT_EQ(header.FirstFreeBlock, 1536);
  EXPECT_EQ(RawBlock(1536).NextBlock, 1024);
  EXPECT_EQ(RawBlock(1024).NextBlock, 0);
  // NextBlockOffset stays at 2048: freeing blocks never shrinks the file.
  EXPECT_EQ(header.NextBlockOffset, 2048);
  EXPECT_EQ(Load(record, 3, kMemo), shorter);
}

TEST_F(BlobFileTest, EmptyingAValueFreesItsChainAndStoresNull) {
  CreateFile();
  TRecord record = NewRecord();
  Store(record, 1, kMemo, Pattern(600, 1));  // blocks 512, 1024
  ASSERT_TRUE(Layout().HasValue(record.data(), kMemo));
  // An empty value frees the whole chain, first block included, and sets the reference to 0, which
  // HasValue reads as no value.
  Store(record, 1, kMemo, "");
  Reopen();

  EXPECT_EQ(Ref(record, kMemo), 0);
  EXPECT_FALSE(Layout().HasValue(record.data(), kMemo));
  EXPECT_EQ(RawHeader().FirstFreeBlock, 1024);
  EXPECT_EQ(RawBlock(1024).NextBlock, 512);
  EXPECT_EQ(RawBlock(512).NextBlock, 0);
  EXPECT_EQ(Load(record, 1, kMemo), "");
}

TEST_F(BlobFileTest, FreedBlocksAreReusedBeforeTheFileGrows) {
  CreateFile();
  TRecord deleted = NewRecord();
  Store(deleted, 1, kMemo, Pattern(900, 1));     // 512, 1024
  Store(deleted, 1, kPicture, Pattern(100, 2));  // 1536
  // Deleting record 1 frees both chains: 1536 -> 1024 -> 512.
  blob_.FreeValue(Ref(deleted, kMemo), 1);
  blob_.FreeValue(Ref(deleted, kPicture), 1);

  TRecord record = NewRecord();
  std::string memo = Pattern(1400, 3);  // three blocks, the last with 1400 - 2 * 494 bytes
  Store(record, 2, kMemo, memo);
  Reopen();
  EXPECT_EQ(RawHeader().FirstFreeBlock, 0);
  EXPECT_EQ(RawHeader().NextBlockOffset, 2048);
  // The new chain is taken from the head of the free chain in order (1536, 1024, 512), so the file
  // does not grow.
  EXPECT_EQ(Ref(record, kMemo), 1536);
  EXPECT_EQ(Fields(RawBlock(1536)), Fields(Block(0, 1024, 494, 2, 1400)));
  EXPECT_EQ(Fields(RawBlock(1024)), Fields(Block(1536, 512, 494, 2, 0)));
  // The last block holds 1400 - 2 * 494 = 412 bytes.
  EXPECT_EQ(Fields(RawBlock(512)), Fields(Block(1024, 0, 412, 2, 0)));
  EXPECT_EQ(Load(record, 2, kMemo), memo);

  // With the free chain used up, the next block is appended.
  Store(record, 2, kPicture, "x");
  Reopen();
  // With the free chain empty, the new block is appended at 2048 and the file grows to 2560.
  EXPECT_EQ(Ref(record, kPicture), 2048);
  EXPECT_EQ(RawSize(), 2560);
}

// Opening a chain whose first block names another owner fails when the value is to be read. Opened
// write-only, the old contents are never read: the open succeeds with an empty value, and saving
// gives the record a chain of its own.
TEST_F(BlobFileTest, FirstBlockOfAnotherRecordReadsEmptyOnlyWhenOpenedWriteOnly) {
  CreateFile();
  TRecord owner = NewRecord();
  std::string value = Pattern(700, 1);
  Store(owner, 1, kMemo, value);
  Reopen();

  for (TBlobOpenMode mode : {kBlobRead, kBlobReadWrite}) {
    SCOPED_TRACE(mode);
    TRecord other = owner;  // names record 1's chain
    EXPECT_EQ(ErrorCodeOf([&] { Check(blob_.OpenValue(other.data(), 2, kMemo, mode)); }),
              kErrBlobBuffersCorrupt);
    EXPECT_EQ(other, owner);  // still closed
  }

  TRecord other = owner;
  // Write-only, the same reference opens, and the value starts with length 0.
  ASSERT_EQ(blob_.OpenValue(other.data(), 2, kMemo, kBlobWrite), 0);
  int32_t handle = HandleIn(other, kMemo);
  EXPECT_EQ(blob_.Length(handle), 0);
  ASSERT_EQ(blob_.WriteBlob(handle, 0, 4, "mine"), 0);
  TRecord posted = other;
  blob_.SaveRecordValues(posted.data(), 2);
  blob_.CloseRecordValues(other.data());
  Reopen();
  // Record 2 got a chain of its own; record 1's chain is untouched.
  EXPECT_NE(Ref(other, kMemo), Ref(owner, kMemo));
  EXPECT_EQ(Load(other, 2, kMemo), "mine");
  EXPECT_EQ(Load(owner, 1, kMemo), value);
}

// kMaxOpenBlobs values can be open at once, one per record. One more is refused with
// kErrTooManyBlobs, and its field keeps its offset.
TEST_F(BlobFileTest, SixtyFifthOpenValueIsRefusedAndTheOthersStayOpen) {
  CreateFile();
  TRecord stored = NewRecord();
  Store(stored, 1, kMemo, "kept");
  std::vector<TRecord> records(kMaxOpenBlobs, NewRecord());
  for (int i = 0; i < kMaxOpenBlobs; ++i) {
    // Record numbers start at 2; record 1 is kept for the open that will be refused.
    ASSERT_EQ(blob_.OpenValue(records[i].data(), i + 2, kMemo, kBlobReadWrite), 0);
  }

  TRecord extra = stored;
  EXPECT_EQ(blob_.OpenValue(extra.data(), 1, kMemo, kBlobRead), kErrTooManyBlobs);
  EXPECT_EQ(extra, stored);
  std::set<int32_t> handles;
  for (const TRecord& record : records) {
    handles.insert(HandleIn(record, kMemo));
    EXPECT_TRUE(blob_.IsOpenHandle(HandleIn(record, kMemo)));
  }
  // Every open value got a handle of its own.
  EXPECT_EQ(handles.size(), size_t{kMaxOpenBlobs});

  // A value closed gives its slot back.
  ASSERT_EQ(blob_.CloseValue(records[10].data(), kMemo), 0);
  // The slot freed by records[10] lets record 1's value open; its length 4 is that of "kept".
  ASSERT_EQ(blob_.OpenValue(extra.data(), 1, kMemo, kBlobRead), 0);
  EXPECT_EQ(blob_.Length(HandleIn(extra, kMemo)), 4);
}

TEST_F(BlobFileTest, FieldLevelOperationsReportMisuseAsStatus) {
  CreateFile();
  TRecord record = NewRecord();
  // Title is a string field, and 0 and 4 are not fields of Layout, so all three are refused.
  for (int field_no : {kTitle, 0, 4}) {
    SCOPED_TRACE(field_no);
    EXPECT_EQ(blob_.OpenValue(record.data(), 1, field_no, kBlobRead), kErrInvalidBlobField);
    EXPECT_EQ(blob_.CloseValue(record.data(), field_no), kErrInvalidBlobField);
  }
  // A BLOB field that is not open holds an offset rather than a handle, so closing it is a handle
  // error.
  EXPECT_EQ(blob_.CloseValue(record.data(), kMemo), kErrInvalidBlobHandle);

  // Opening a field that is open already changes nothing.
  ASSERT_EQ(blob_.OpenValue(record.data(), 1, kMemo, kBlobWrite), 0);
  const int32_t handle = HandleIn(record, kMemo);
  ASSERT_EQ(blob_.WriteBlob(handle, 0, 3, "abc"), 0);
  // The second open returns 0 and keeps both the handle and the unsaved bytes.
  EXPECT_EQ(blob_.OpenValue(record.data(), 1, kMemo, kBlobRead), 0);
  EXPECT_EQ(HandleIn(record, kMemo), handle);
  EXPECT_EQ(blob_.Length(handle), 3);

  // Negative references that are no open value of their field.
  const int32_t stale_references[] = {-(handle + 1), -(kMaxOpenBlobs + 1),
                                      std::numeric_limits<int32_t>::min()};
  for (int32_t reference : stale_references) {
    SCOPED_TRACE(reference);
    TRecord stale = NewRecord();
    SetRef(stale, kMemo, reference);
    EXPECT_EQ(blob_.OpenValue(stale.data(), 1, kMemo, kBlobRead), kErrInvalidBlobOffset);
    EXPECT_EQ(blob_.CloseValue(stale.data(), kMemo), kErrInvalidBlobHandle);
  }
  TRecord crossed = NewRecord();
  // A handle belongs to its field: the memo's handle does not open the picture.
  SetRef(crossed, kPicture, -handle);  // the memo's handle in the picture field
  EXPECT_EQ(blob_.OpenValue(crossed.data(), 1, kPicture, kBlobRead), kErrInvalidBlobOffset);
  EXPECT_EQ(blob_.CloseValue(crossed.data(), kPicture), kErrInvalidBlobHandle);

  // 0 and -handle are never valid handles; handle + 1 and kMaxOpenBlobs + 1 are not open.
  for (int32_t bad : {0, -handle, handle + 1, kMaxOpenBlobs + 1}) {
    SCOPED_TRACE(bad);
    char byte = 0;
    // done starts at 7 to show that a failing read sets it to 0.
    int64_t done = 7;
    EXPECT_EQ(blob_.ReadBlob(bad, 0, 1, &byte, &done), kErrInvalidBlobHandle);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(blob_.WriteBlob(bad, 0, 1, &byte), kErrInvalidBlobHandle);
    EXPECT_EQ(blob_.SetLength(bad, 1), kErrInvalidBlobHandle);
    EXPECT_EQ(blob_.Length(bad), -1);
    EXPECT_FALSE(blob_.IsOpenHandle(bad));
  }

  // Closing drops the unsaved value and gives the field its offset back.
  ASSERT_EQ(blob_.CloseValue(record.data(), kMemo), 0);
  // The value was opened from a record with no value, so the offset it gets back is 0.
  EXPECT_EQ(Ref(record, kMemo), 0);
  EXPECT_FALSE(blob_.IsOpenHandle(handle));
}

TEST_F(BlobFileTest, ReadCopiesWhatIsAvailable) {
  CreateFile();
  TRecord record = NewRecord();
  const std::string value = Pattern(20, 1);
  Store(record, 1, kMemo, value);
  ASSERT_EQ(blob_.OpenValue(record.data(), 1, kMemo, kBlobRead), 0);
  const int32_t handle = HandleIn(record, kMemo);

  struct Case {
    int64_t position;
    int64_t count;
    int64_t done;
    int status;
  };
  // A read running past the end copies what is there and returns kErrEndOfBlob. A read starting at
  // or after the end, or before 0, copies nothing and returns kErrInvalidBlobOffset. A read of 0
  // bytes inside the value succeeds.
  const Case cases[] = {
      {0, 20, 20, 0},
      {5, 3, 3, 0},
      {19, 10, 1, kErrEndOfBlob},  // 10 bytes at length - 1
      {0, 25, 20, kErrEndOfBlob},
      {4, 0, 0, 0},
      {20, 1, 0, kErrInvalidBlobOffset},  // starts at the end
      {30, 1, 0, kErrInvalidBlobOffset},
      {-1, 1, 0, kErrInvalidBlobOffset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.position << " " << c.count);
    std::string out(32, '#');
    int64_t done = -1;
    EXPECT_EQ(blob_.ReadBlob(handle, c.position, c.count, out.data(), &done), c.status);
    EXPECT_EQ(done, c.done);
    if (c.done > 0) {
      EXPECT_EQ(out.substr(0, static_cast<size_t>(c.done)),
                value.substr(static_cast<size_t>(c.position), static_cast<size_t>(c.done)));
    }
    // The byte after the copied ones still holds '#': nothing is written past done.
    EXPECT_EQ(out[static_cast<size_t>(c.done)], '#');
  }
}

TEST_F(BlobFileTest, WriteAndSetLengthReshapeTheValueUntilItIsSaved) {
  CreateFile();
  TRecord record = NewRecord();
  Store(record, 1, kMemo, "saved");
  TRecord saved = record;

  ASSERT_EQ(blob_.OpenValue(record.data(), 1, kMemo, kBlobReadWrite), 0);
  int32_t handle = HandleIn(record, kMemo);
  ASSERT_EQ(blob_.WriteBlob(handle, 10, 3, "abc"), 0);  // past the end: the gap reads as zero
  // Cutting to 11 keeps only the "a" of "abc", and growing to 15 fills with zeros: "saved", five
  // zeros, "a", four zeros.
  ASSERT_EQ(blob_.SetLength(handle, 11), 0);
  ASSERT_EQ(blob_.SetLength(handle, 15), 0);
  const int64_t max = std::numeric_limits<int32_t>::max();
  // Writing 2 bytes at INT32_MAX - 1 would end past INT32_MAX, and SetLength refuses INT32_MAX + 1
  // on the same bound.
  EXPECT_EQ(blob_.WriteBlob(handle, max - 1, 2, "zz"), kErrInvalidBlobLength);
  EXPECT_EQ(blob_.SetLength(handle, max + 1), kErrInvalidBlobLength);
  EXPECT_EQ(blob_.SetLength(handle, -1), kErrInvalidBlobLength);
  EXPECT_EQ(blob_.WriteBlob(handle, -1, 1, "z"), kErrInvalidBlobOffset);
  std::string expected = std::string("saved") + std::string(5, '\0') + "a" + std::string(4, '\0');
  ASSERT_EQ(blob_.Length(handle), 15);

  // Closed without saving, the change is gone.
  ASSERT_EQ(blob_.CloseValue(record.data(), kMemo), 0);
  // Closing the unsaved value puts the old offset back, so the record equals its saved copy.
  EXPECT_EQ(record, saved);
  EXPECT_EQ(Load(record, 1, kMemo), "saved");

  ASSERT_EQ(blob_.OpenValue(record.data(), 1, kMemo, kBlobReadWrite), 0);
  handle = HandleIn(record, kMemo);
  ASSERT_EQ(blob_.WriteBlob(handle, 10, 3, "abc"), 0);
  ASSERT_EQ(blob_.SetLength(handle, 11), 0);
  ASSERT_EQ(blob_.SetLength(handle, 15), 0);
  TRecord posted = record;
  blob_.SaveRecordValues(posted.data(), 1);
  blob_.CloseRecordValues(record.data());
  Reopen();
  EXPECT_EQ(Load(record, 1, kMemo), expected);
}

TEST_F(BlobFileTest, BrokenChainsFailToOpenAndAreNotFreed) {
  struct Case {
    const char* name;
    int32_t first;
    std::vector<std::pair<int32_t, TBlockHeader>> blocks;
    int open_error;
    bool free_fails;
  };
  // Link and owner faults (a loop, a link past 2560, into the header or off a 512-byte boundary, a
  // block of another record) are reported as corruption. Byte count faults give kErrEndOfBlob, and
  // a negative length gives kErrInvalidBlobLength. Only the corruption cases also check that
  // FreeValue refuses the chain and leaves the free chain empty.
  const Case cases[] = {
      {"loop",
       512,
       {{512, Block(0, 1024, 494, 5, 1500)}, {1024, Block(512, 512, 494, 5, 0)}},
       kErrBlobBuffersCorrupt,
       true},
      {"link past the last block",
       512,
       {{512, Block(0, 2560, 494, 5, 1000)}},
       kErrBlobBuffersCorrupt,
       true},
      {"link into the header",
       512,
       {{512, Block(0, 256, 494, 5, 1000)}},
       kErrBlobBuffersCorrupt,
       true},
      {"link off a block boundary",
       512,
       {{512, Block(0, 700, 494, 5, 1000)}},
       kErrBlobBuffersCorrupt,
       true},
      {"next block of another record",
       512,
       {{512, Block(0, 1024, 494, 5, 1000)}, {1024, Block(512, 0, 506, 6, 0)}},
       kErrBlobBuffersCorrupt,
       true},
      {"first block past the last", 4096, {}, kErrBlobBuffersCorrupt, true},
      {"last block of another record",
       512,
       {{512, Block(0, 1024, 494, 5, 988)}, {1024, Block(512, 0, 494, 6, 0)}},
       kErrBlobBuffersCorrupt,
       true},
      {"chain shorter than its length",
       512,
       {{512, Block(0, 0, 494, 5, 1000)}},
       kErrEndOfBlob,
       false},
      {"block holding fewer bytes than due",
       512,
       {{512, Block(0, 1024, 200, 5, 1000)}, {1024, Block(512, 0, 494, 5, 0)}},
       kErrEndOfBlob,
       false},
      {"first block holding fewer bytes than due, the chain as long as the value",
       512,
       {{512, Block(0, 1024, 200, 5, 988)}, {1024, Block(512, 0, 494, 5, 0)}},
       kErrEndOfBlob,
       false},
      {"negative length", 512, {{512, Block(0, 0, 0, 5, -1)}}, kErrInvalidBlobLength, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBlobHeader header;
    // Four 512-byte blocks after the header, from 512 to 2048, so 2560 is the end of the file.
    header.NextBlockOffset = 512 + 4 * 512;
    CreateFile(512, false, header);
    for (int32_t offset : {512, 1024, 1536, 2048})
      WriteRawBlock(offset, Block(0, 0, 0, 9, 0));
    for (const auto& [offset, block] : c.blocks)
      WriteRawBlock(offset, block);
    // As with another user's change, reading the header again makes blob_ see what the raw handle
    // wrote.
    blob_.ReadHeader();

    TRecord record = NewRecord();
    SetRef(record, kMemo, c.first);
    const TRecord closed = record;
    // Reading ahead leaves a broken chain for its opening to report.
    blob_.ReadAheadValues({{c.first, 5}});
    for (TBlobOpenMode mode : {kBlobRead, kBlobReadWrite}) {
      EXPECT_EQ(ErrorCodeOf([&] { Check(blob_.OpenValue(record.data(), 5, kMemo, mode)); }),
                c.open_error);
      EXPECT_EQ(record, closed);
      EXPECT_FALSE(blob_.IsOpenHandle(1));
    }
    // Only the corruption cases call FreeValue.
    if (c.free_fails) {
      EXPECT_EQ(ErrorCodeOf([&] { blob_.FreeValue(c.first, 5); }), kErrBlobBuffersCorrupt);
      EXPECT_EQ(blob_.Header().FirstFreeBlock, 0);
    }
  }
}

TEST_F(BlobFileTest, ValuesReadAheadAreReadExactlyUntilABlockChanges) {
  struct Case {
    int block_size;
    bool encrypted;
  };
  for (const Case& c : {Case{64, false}, Case{64, true}, Case{512, false}}) {
    SCOPED_TRACE(::testing::Message() << c.block_size << (c.encrypted ? " enciphered" : ""));
    CreateFile(c.block_size, c.encrypted);
    const int data = c.block_size - kBlockHeaderSize;
    // Record n's memo: one byte, a block exactly, one byte more, many
    // blocks, and more than a read-ahead takes (half the cache's bytes).
    const size_t budget = static_cast<size_t>(std::min(262140 / c.block_size, 4096) / 2 * data);
    const std::vector<size_t> lengths = {1, static_cast<size_t>(data),
                                         static_cast<size_t>(data) + 1,
                                         5 * static_cast<size_t>(data), budget + 1};
    std::vector<TRecord> records(lengths.size() + 1, NewRecord());
    std::vector<std::string> values(lengths.size() + 1);
    for (int n = 1; n <= static_cast<int>(lengths.size()); ++n) {
      values[n] = Pattern(lengths[n - 1], n);
      Store(records[n], n, kMemo, values[n]);
    }
    // Record 2's memo grows past the blocks of the others: its chain jumps.
    values[2] = Pattern(3 * static_cast<size_t>(data) + 7, 20);
    Store(records[2], 2, kMemo, values[2]);
    Reopen();

    std::vector<TBlobFile::TValueRef> wanted;
    for (int n = 1; n <= static_cast<int>(lengths.size()); ++n)
      wanted.push_back({Ref(records[n], kMemo), n});
    wanted.push_back({Ref(records[1], kMemo), 2});  // not record 2's chain
    blob_.ReadAheadValues(wanted);
    // Another user rewrites every value in the file. What was read ahead is
    // served until the header is read again; the value too long for the
    // read-ahead is read from the file at once.
    for (int n = 1; n <= static_cast<int>(lengths.size()); ++n) {
      TBlobFile other;
      OpenOn(other);
      TRecord copy = records[n];
      StoreValue(other, copy, n, kMemo, Pattern(values[n].size(), 40 + n));
      other.WriteBack();
      other.CloseFile();
    }
    for (int n = 1; n <= static_cast<int>(lengths.size()); ++n) {
      SCOPED_TRACE(n);
      // Only values within the budget were read ahead, so only they still show the old bytes after
      // the other handle's rewrite.
      const bool ahead = values[n].size() <= budget;
      EXPECT_EQ(Load(records[n], n, kMemo) == values[n], ahead);
    }
    // Reading the header again drops what was read ahead, so every value now reads as the other
    // handle wrote it.
    blob_.ReadHeader();
    for (int n = 1; n <= static_cast<int>(lengths.size()); ++n) {
      values[n] = Pattern(values[n].size(), 40 + n);
      EXPECT_EQ(Load(records[n], n, kMemo), values[n]);
    }

    // This handle's own change of one value forgets every value read ahead
    // (the blocks cached by the reads above go first, or nothing would be
    // read ahead).
    blob_.DiscardCache();
    blob_.ReadAheadValues(wanted);
    Store(records[3], 3, kMemo, "changed");
    values[3] = "changed";
    for (int n = 1; n <= static_cast<int>(lengths.size()); ++n)
      EXPECT_EQ(Load(records[n], n, kMemo), values[n]);
    // The changed block is not written yet, so the file holds the old value:
    // reading ahead must leave that value to the cached block.
    blob_.ReadAheadValues(wanted);
    EXPECT_EQ(Load(records[3], 3, kMemo), "changed");
  }
}

TEST_F(BlobFileTest, ALoopFarDownALongChainIsFound) {
  // The walk remembers the first blocks of a chain in a small array and the
  // rest in a hash set: a link back to an early block from deep in the
  // chain must be caught either way.
  constexpr int kBlocks = 40;
  constexpr int32_t kSize = 512;
  for (int back_to : {3, 25}) {
    SCOPED_TRACE(back_to);
    TBlobHeader header;
    header.NextBlockOffset = kSize + kBlocks * kSize;
    CreateFile(kSize, false, header);
    auto offset_of = [](int i) { return kSize + i * kSize; };
    // A chain of 30 blocks whose last links back; its length asks for as
    // many bytes as the whole file holds, so only the loop can end it.
    constexpr int kChain = 30;
    for (int i = 0; i < kBlocks; ++i) {
      // Blocks 0 to 28 link to the next one, block 29 links back to back_to, and blocks 30 to 39
      // link nowhere.
      int32_t next = i + 1 < kChain ? offset_of(i + 1) : i + 1 == kChain ? offset_of(back_to) : 0;
      WriteRawBlock(offset_of(i),
                    Block(i == 0 ? 0 : offset_of(i - 1), next, 494, 5, i == 0 ? kBlocks * 494 : 0));
    }
    blob_.ReadHeader();
    TRecord record = NewRecord();
    SetRef(record, kMemo, offset_of(0));
    EXPECT_EQ(ErrorCodeOf([&] { Check(blob_.OpenValue(record.data(), 5, kMemo, kBlobRead)); }),
              kErrBlobBuffersCorrupt);
    EXPECT_EQ(ErrorCodeOf([&] { blob_.FreeValue(offset_of(0), 5); }), kErrBlobBuffersCorrupt);
  }
}

TEST_F(BlobFileTest, EncipheredBlocksHoldHeaderAndDataAsTwoStreams) {
  CreateFile(64, true);  // 46 data bytes a block
  TRecord record = NewRecord();
  const std::string value = Pattern(50, 1);
  Store(record, 9, kMemo, value);
  Reopen();

  TBlobHeader header;
  header.ChangeCount = 1;
  // The header after one saved change: ChangeCount 1, HeaderModified set, and NextBlockOffset two
  // 64-byte blocks past 512.
  header.NextBlockOffset = 512 + 2 * 64;
  header.HeaderModified = 1;
  std::vector<uint8_t> plain_header(kBlobHeaderSize);
  EncodeBlobHeader(header, plain_header.data());
  EXPECT_EQ(RawBytes(0, kBlobHeaderSize), Enciphered(plain_header));

  struct Expected {
    int32_t offset;
    TBlockHeader header;
    std::string data;
  };
  const Expected blocks[] = {
      {512, Block(0, 576, 46, 9, 50), value.substr(0, 46)},
      {576, Block(512, 0, 4, 9, 0), value.substr(46) + std::string(42, '\0')},
  };
  for (const Expected& block : blocks) {
    SCOPED_TRACE(block.offset);
    std::vector<uint8_t> plain(kBlockHeaderSize);
    EncodeBlockHeader(block.header, plain.data());
    EXPECT_EQ(RawBytes(block.offset, kBlockHeaderSize), Enciphered(plain));
    // The data is enciphered as a stream of its own, apart from the block header: each part
    // matches the cipher applied to it alone.
    EXPECT_EQ(RawBytes(block.offset + kBlockHeaderSize, 46), Enciphered(Bytes(block.data)));
  }
  EXPECT_EQ(blob_.StoredChangeCount(), 1);
  EXPECT_EQ(Load(record, 9, kMemo), value);
}

TEST_F(BlobFileTest, HeaderIsWrittenWhenModifiedOrForced) {
  CreateFile();
  blob_.WriteBack();
  EXPECT_EQ(RawHeader().ChangeCount, 0);  // nothing changed, nothing written

  // A forced write raises ChangeCount to 1 even though nothing changed, and leaves HeaderModified
  // at 0.
  blob_.WriteHeader(true);
  EXPECT_EQ(RawHeader().ChangeCount, 1);
  EXPECT_EQ(RawHeader().HeaderModified, 0);

  TRecord record = NewRecord();
  Store(record, 1, kMemo, "abc");
  blob_.WriteBack();
  TBlobHeader header = RawHeader();
  EXPECT_EQ(header.ChangeCount, 2);
  // A real change raises the count to 2 and sets HeaderModified; NextBlockOffset 1024 is one
  // 512-byte block past the header.
  EXPECT_EQ(header.HeaderModified, 1);
  EXPECT_EQ(header.NextBlockOffset, 1024);
  EXPECT_EQ(blob_.ChangeCount(), 2);
  EXPECT_EQ(blob_.StoredChangeCount(), 2);
}

TEST_F(BlobFileTest, OpeningChecksVersionAndBlockSize) {
  TBlobHeader wrong_version;
  wrong_version.FormatVersion = 4;
  MakeFile(512, false, wrong_version);
  EXPECT_EQ(ErrorCodeOf([&] { Open(); }), kErrWrongVersion);
  EXPECT_FALSE(blob_.IsOpen());

  // kBlockHeaderSize leaves no data bytes in a block, and kMaxBlockSize + 1 is one byte too many;
  // both refuse to open.
  for (int block_size : {kBlockHeaderSize, kMaxBlockSize + 1}) {
    SCOPED_TRACE(block_size);
    MakeFile(block_size);
    EXPECT_EQ(ErrorCodeOf([&] { Open(); }), kErrBlobFieldsOrBlockSize);
    EXPECT_FALSE(blob_.IsOpen());
  }

  // The largest block size still stores and reads values.
  CreateFile(kMaxBlockSize);
  TRecord record = NewRecord();
  const std::string value = Pattern(70000, 1);
  Store(record, 1, kMemo, value);
  Reopen();
  EXPECT_EQ(Load(record, 1, kMemo), value);
}

TEST_F(BlobFileTest, AnotherUsersChangeIsSeenAfterTheHeaderIsReadAgain) {
  CreateFile();
  TRecord record = NewRecord();
  Store(record, 1, kMemo, "first");
  blob_.WriteBack();

  TBlobFile other;
  OpenOn(other);
  TRecord copy = record;
  EXPECT_EQ(LoadValue(other, copy, 1, kMemo), "first");  // now cached by `other`

  Store(record, 1, kMemo, "second");  // rewrites block 512 in place
  blob_.WriteBack();
  // blob_'s write raised the stored change count, so it no longer matches the count `other` read:
  // its cached blocks may be stale.
  EXPECT_NE(other.StoredChangeCount(), other.ChangeCount());
  // Until it reads the header again, `other` keeps serving its cached block.
  EXPECT_EQ(LoadValue(other, copy, 1, kMemo), "first");
  other.ReadHeader();
  EXPECT_EQ(other.StoredChangeCount(), other.ChangeCount());
  EXPECT_EQ(LoadValue(other, copy, 1, kMemo), "second");
  other.CloseFile();
}

TEST_F(BlobFileTest, LargeValuesSurviveEvictionAndWriteBack) {
  struct Case {
    int block_size;
    size_t memo;
    size_t picture;
  };
  // Cache sizes: 4096 blocks of 64 bytes, 511 of 512 (smaller than the first
  // value, so saving it writes blocks back early), 32 of 8192.
  const Case cases[] = {{64, 20000, 9000}, {512, 300000, 120000}, {8192, 800000, 300000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block_size);
    CreateFile(c.block_size);
    TRecord record = NewRecord();
    const std::string memo = Pattern(c.memo, 1);
    const std::string picture = Pattern(c.picture, 2);
    Store(record, 4, kMemo, memo);
    Store(record, 4, kPicture, picture);
    Reopen();
    EXPECT_EQ(Load(record, 4, kMemo), memo);
    EXPECT_EQ(Load(record, 4, kPicture), picture);
    const int64_t size = RawSize();
    // Each value takes a whole number of blocks, and nothing else is allocated: the file is the
    // header plus both chains.
    EXPECT_EQ(size,
              kBlobHeaderSize + int64_t{BlocksFor(c.memo) + BlocksFor(c.picture)} * c.block_size);

    // The memo shrinks and the picture grows into the blocks the memo gave
    // up, so the file keeps its size.
    const std::string memo2 = Pattern(c.picture / 2, 3);
    const std::string picture2 = Pattern(c.memo, 4);
    Store(record, 4, kMemo, memo2);
    Store(record, 4, kPicture, picture2);
    Reopen();
    EXPECT_EQ(Load(record, 4, kMemo), memo2);
    EXPECT_EQ(Load(record, 4, kPicture), picture2);
    EXPECT_EQ(RawSize(), size);
  }
}

TEST_F(BlobFileTest, ChainThatSkipsAnotherValuesBlockReadsBackExactly) {
  CreateFile();
  TRecord a = NewRecord();
  TRecord b = NewRecord();
  Store(a, 1, kMemo, Pattern(3 * 494, 1));  // 512, 1024, 1536
  const std::string b_value = Pattern(50, 2);
  Store(b, 2, kMemo, b_value);  // 2048
  const std::string longer = Pattern(5 * 494, 3);
  Store(a, 1, kMemo, longer);  // 512, 1024, 1536, then 2560, 3072
  Reopen();

  // Record 1's chain jumps over 2048, which holds record 2's value.
  ASSERT_EQ(RawBlock(1536).NextBlock, 2560);
  // One read brings in 1024 ... 2560, record 2's block among them.
  EXPECT_EQ(Load(a, 1, kMemo), longer);
  EXPECT_EQ(Load(b, 2, kMemo), b_value);

  // Record 2's block rewritten in place and not yet written back is newer
  // than the file: reading record 1's chain around it must not replace it.
  Reopen();
  const std::string b_changed = Pattern(50, 4);
  Store(b, 2, kMemo, b_changed);
  EXPECT_EQ(Load(a, 1, kMemo), longer);
  EXPECT_EQ(Load(b, 2, kMemo), b_changed);
  Reopen();
  EXPECT_EQ(Load(b, 2, kMemo), b_changed);
}

TEST_F(BlobFileTest, AppendingPastTheLastOffsetFailsWithFileFull) {
  TBlobHeader header;
  header.NextBlockOffset = kMaxBlockOffset;  // on a block boundary for 512-byte blocks
  CreateFile(512, false, header);
  TRecord first = NewRecord();
  Store(first, 1, kMemo, "the last block");
  EXPECT_EQ(Ref(first, kMemo), kMaxBlockOffset);

  TRecord second = NewRecord();
  ASSERT_EQ(blob_.OpenValue(second.data(), 2, kMemo, kBlobWrite), 0);
  ASSERT_EQ(blob_.WriteBlob(HandleIn(second, kMemo), 0, 1, "x"), 0);
  TRecord posted = second;
  // Placing the second value needs a block past kMaxBlockOffset, so the post fails with
  // kErrFileFull. NextBlockOffset already stands one block past kMaxBlockOffset after the first
  // store.
  EXPECT_EQ(ErrorCodeOf([&] { blob_.SaveRecordValues(posted.data(), 2); }), kErrFileFull);
  EXPECT_EQ(blob_.Header().NextBlockOffset, kMaxBlockOffset + 512);
}

TEST_F(BlobFileTest, PostingRefusesValuesItCannotPlace) {
  CreateFile();
  TRecord one = NewRecord();
  TRecord two = NewRecord();
  ASSERT_EQ(blob_.OpenValue(one.data(), 1, kMemo, kBlobWrite), 0);
  ASSERT_EQ(blob_.WriteBlob(HandleIn(one, kMemo), 0, 1, "a"), 0);
  ASSERT_EQ(blob_.OpenValue(two.data(), 2, kMemo, kBlobWrite), 0);
  ASSERT_EQ(blob_.WriteBlob(HandleIn(two, kMemo), 0, 1, "b"), 0);

  // Record 1's value is modified too: a post of record 2 cannot place it.
  TRecord posted = two;
  EXPECT_EQ(ErrorCodeOf([&] { blob_.SaveRecordValues(posted.data(), 2); }), kErrBlobBuffersCorrupt);
  // Nothing was allocated: NextBlockOffset is still 512, the first block after the header.
  EXPECT_EQ(blob_.Header().NextBlockOffset, 512);
  blob_.CloseRecordValues(one.data());
  blob_.CloseRecordValues(two.data());
  EXPECT_FALSE(blob_.IsOpenHandle(1));
  EXPECT_FALSE(blob_.IsOpenHandle(2));

  // A negative reference must never reach the file.
  TRecord stale = NewRecord();
  SetRef(stale, kPicture, -40);
  EXPECT_EQ(ErrorCodeOf([&] { blob_.SaveRecordValues(stale.data(), 3); }), kErrInvalidBlobOffset);
  // The refused post leaves the stale reference as it was.
  EXPECT_EQ(Ref(stale, kPicture), -40);
}

}  // namespace
}  // namespace cairn
