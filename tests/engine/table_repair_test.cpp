// Table repair and verification on small tables damaged on purpose: each
// damage against the exact messages repair gives, the verifier's view of it
// before and after, and what the repaired table holds.
#include "engine/files/table_repair.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/core/file_session.h"
#include "engine/files/data_file.h"
#include "engine/files/record_header.h"
#include "engine/files/repair_messages.h"
#include "engine/files/table_verifier.h"
#include "engine/table/cairn_session.h"
#include "engine/table/cairn_table.h"
#include "tests/support/file_offsets.h"
#include "tests/support/sample_table.h"
#include "tests/support/table_fixture.h"
#include "tests/support/temp_dir.h"

namespace cairn {
namespace {

using testing::kBlobFieldCountAt;
using testing::kFirstBlock;
using testing::kFirstFreeRecordAt;
using testing::kLastRecordIdAt;
using testing::kLiveRecordCountAt;
using testing::kNextRecordNoAt;
using testing::kRecordSizeAt;

using testing::AppendBytes;
using testing::FileSize;
using testing::PatchBytes;
using testing::PatchI32;
using testing::PatchU16;

// Places in the sample table's files.
constexpr int kBlockSize = 64;

// Field descriptors in the .DAT header sit 768 bytes apart with field 1 at 127, so field 3 is at
// 127 + 2 * 768 = 1663; the damage cases patch bytes at fixed distances past these starts.
int64_t DescriptorAt(int field_no) {
  return 127 + 768 * int64_t{field_no - 1};
}
// Index descriptors in the .IDX header are 0-based and 120 bytes apart from 14, so index 1 (Title)
// starts at 134; index 0 is the primary index.
int64_t IndexDescriptorAt(int index) {
  return 14 + 120 * int64_t{index};
}
// BLOB block k lies k * 64 bytes past kFirstBlock, so the block numbers in the fixture's comment
// map straight onto file offsets.
int64_t Block(int k) {
  return kFirstBlock + int64_t{k} * kBlockSize;
}

// Five records: memos of 120 bytes (blocks 0-2), none, 60 bytes (blocks 3-4),
// 10 bytes (block 5), none.
class TableRepairTest : public ::testing::Test {
 public:
  // Builds a fresh five-record table for every test and records the layout values the damage
  // lambdas need, all read before any damage so a patched header cannot skew them.
  void SetUp() override {
    CreateTable(path_, testing::SampleDefinition());
    TDataFile table;
    table.SetTableName(path_);
    table.OpenTable();
    // Record size and the start of the data area come from the healthy header; RecordAt() depends
    // on both to reach a physical record.
    record_size_ = table.RecordSize();
    data_start_ = DataAreaOffset(table.Header().FieldCount);
    // memo_at_ is where layout field 4 starts inside a record: one byte at memo_at_, then the
    // 32-bit BLOB offset at memo_at_ + 1 that the damage cases overwrite.
    memo_at_ = table.Layout().Field(4).Offset;
    // code_at_ is field 2's offset; the 32-bit value at code_at_ + 1 is the code the primary key
    // is built from.
    code_at_ = table.Layout().Field(2).Offset;
    const size_t memos[] = {120, 0, 60, 10, 0};
    for (int32_t i = 0; i < 5; ++i) {
      // Record n gets code n and title "tn", so record 1 carries code 1 and a duplicate key can be
      // made by writing 1 into any other record.
      testing::InsertSample(table, i + 1, "t" + std::to_string(i + 1),
                            testing::SampleText(i + 1, memos[i]));
    }
    table.CloseTable();
  }

  std::string Dat() const { return path_ + ".DAT"; }
  std::string Idx() const { return path_ + ".IDX"; }
  std::string Blb() const { return path_ + ".BLB"; }
  // Records are numbered from 1: record 3 starts at data_start_ + 2 * record_size_.
  int64_t RecordAt(int32_t n) const { return data_start_ + int64_t{n - 1} * record_size_; }

  // Runs one repair on a table it has not opened itself and returns each logged message in order;
  // no progress callback is given.
  std::vector<std::string> Repair() {
    TDataFile table;
    table.SetTableName(path_);
    // Repair refuses a table that is not exclusive (see RepairNeedsAnExclusiveWritableTable), so
    // this must come before Run().
    table.SetExclusive(true);
    std::vector<std::string> log;
    TTableRepair(
        table, [&](const std::string& message) { log.push_back(message); }, nullptr)
        .Run();
    return log;
  }

  // Returns the verifier's problem list; an empty list means the files passed every check.
  std::vector<std::string> Verify() {
    TDataFile table;
    table.SetTableName(path_);
    return TTableVerifier(table).Run();
  }

  std::unique_ptr<TDataFile> Open() {
    auto table = std::make_unique<TDataFile>();
    table->SetTableName(path_);
    table->OpenTable();
    return table;
  }

  // Deletes through the normal write path, so each deletion also updates the free record chain and
  // frees the record's BLOB.
  void DeleteRecords(std::initializer_list<int32_t> records) {
    auto table = Open();
    for (int32_t n : records)
      table->DeleteRecord(n);
    table->CloseTable();
  }

  // Members are built in declaration order, so engine_ exists before any table work and path_ is
  // only built after dir_ exists.
  TEngineScope engine_;
  testing::TTempDir dir_;
  std::string path_ = dir_.File("t");
  int record_size_ = 0;
  int64_t data_start_ = 0;
  int memo_at_ = 0;
  int code_at_ = 0;
};

// Cuts the first action suffix, in list order, that the message ends with, leaving the problem
// text the verifier reports; a message no longer than a suffix, or with none, comes back
// unchanged.
std::string Problem(const std::string& message) {
  // The verifier reports what repair reports, without what repair did.
  for (const char* action :
       {kRecordDeleted, kAddedUnderscore, kErrorNotFixed, kFieldRemoved, kErrorFixed}) {
    std::string suffix = action;
    if (message.size() > suffix.size() &&
        message.compare(message.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return message.substr(0, message.size() - suffix.size());
    }
  }
  return message;
}

// One damage scenario: name becomes the test name, damage patches the fixture's files, and
// messages is the exact repair log expected, in order.
struct TDamageCase {
  const char* name;
  std::function<void(TableRepairTest&)> damage;
  std::vector<std::string> messages;
};

class TableRepairDamageTest : public TableRepairTest,
                              public ::testing::WithParamInterface<TDamageCase> {};

// Each case must be seen by the verifier, repaired with exactly the listed messages, then pass
// verification, and a second repair must find nothing.
TEST_P(TableRepairDamageTest, RepairReportsTheDamageExactlyAndLeavesAVerifiedTable) {
  const TDamageCase& c = GetParam();
  c.damage(*this);
  // Damage that the verifier cannot see would make the before and after checks meaningless, so at
  // least one problem is required here.
  std::vector<std::string> before = Verify();
  EXPECT_FALSE(before.empty());
  for (const std::string& message : c.messages) {
    // Messages that start with "Error rebuilding" are not matched against the verifier's list and
    // are checked only in the repair log.
    if (message.starts_with("Error rebuilding")) continue;
    EXPECT_NE(std::find(before.begin(), before.end(), Problem(message)), before.end())
        << Problem(message);
  }

  EXPECT_EQ(Repair(), c.messages);
  EXPECT_EQ(Verify(), std::vector<std::string>{});
  // A second repair proves the first one left nothing for repair itself to find, not just nothing
  // for the verifier.
  EXPECT_EQ(Repair(), std::vector<std::string>{}) << "a second repair finds nothing";
  // The table opens with every check and every value reads back.
  auto table = Open();
  // Walks physical records, not an index, so slots deleted by repair are reached and skipped by
  // the check below.
  for (int32_t n = 1; n <= table->PhysicalRecordCount(); ++n) {
    std::vector<uint8_t> record(static_cast<size_t>(table->RecordSize()));
    table->ReadRecord(n, record.data());
    if (!RecordIsDeleted(record.data())) {
      EXPECT_NO_THROW(testing::SampleMemo(*table, n));
    }
  }
}

// The shared middle of every per-record message; each case appends the record number and action.
const std::string kRecord = " for physical record # ";

INSTANTIATE_TEST_SUITE_P(
    Damages, TableRepairDamageTest,
    ::testing::Values(
        TDamageCase{"TailAfterAPartlyWrittenRecord",
                    [](TableRepairTest& f) {
                      // Ten stray bytes leave the .DAT size off a whole number of records.
                      AppendBytes(f.Dat(), std::vector<uint8_t>(10, 0xAB));
                      // Record number 7 on top of that claims more records than the five written,
                      // so repair reports both the alignment and the count.
                      PatchI32(f.Dat(), kNextRecordNoAt, 7);
                    },
                    {"Physical records not aligned on even record size boundaries, error fixed",
                     "Physical record count not correct, error fixed"}},
        TDamageCase{"RecordCountThatLies",
                    [](TableRepairTest& f) { PatchI32(f.Dat(), kNextRecordNoAt, 60); },
                    {"Physical record count not correct, error fixed"}},
        TDamageCase{"FieldOffset",
                    [](TableRepairTest& f) { PatchU16(f.Dat(), DescriptorAt(3) + 90, 200); },
                    {"Invalid field offset for field Title in data file header, error fixed"}},
        TDamageCase{"AutoIncrementOffset",
                    [](TableRepairTest& f) { PatchU16(f.Dat(), DescriptorAt(1) + 90, 9); },
                    {"Invalid field offset for field ID in data file header, error fixed"}},
        TDamageCase{"FieldNumber",
                    [](TableRepairTest& f) { PatchU16(f.Dat(), DescriptorAt(2), 7); },
                    {"Invalid field number for field Code in data file header, error fixed"}},
        TDamageCase{"RecordSize",
                    [](TableRepairTest& f) { PatchU16(f.Dat(), kRecordSizeAt, 40); },
                    {"Invalid physical record length in data file header, error fixed"}},
        TDamageCase{"BlobFieldCount",
                    [](TableRepairTest& f) { PatchU16(f.Dat(), kBlobFieldCountAt, 3); },
                    {"Invalid BLOB field count in data file header, error fixed"}},
        TDamageCase{"SecondaryKeyFieldThatNamesNoField",
                    [](TableRepairTest& f) {
                      // Title's only key field moves to the second slot
                      // behind field 9, which does not exist.
                      PatchBytes(f.Idx(), IndexDescriptorAt(1) + 54, {9, 0, 3, 0});
                    },
                    {"Invalid field number 9 in secondary index Title, field removed"}},
        TDamageCase{"SecondaryKeyLength",
                    [](TableRepairTest& f) { PatchU16(f.Idx(), IndexDescriptorAt(1) + 31, 30); },
                    {"Invalid key size of 30 for secondary index Title, error fixed"}},
        TDamageCase{"CompressionOfNoKnownLeafLayout",
                    [](TableRepairTest& f) {
                      // The descriptor's Compression byte, at 36: 0 to 3 are known.
                      PatchBytes(f.Idx(), IndexDescriptorAt(1) + 36, {7});
                    },
                    {"Invalid compression for secondary index Title, error fixed"}},
        TDamageCase{"PrimaryKeyLength",
                    [](TableRepairTest& f) { PatchU16(f.Idx(), IndexDescriptorAt(0) + 31, 4); },
                    {"Invalid key size of 4 for primary index, error fixed"}},
        TDamageCase{"IndexNameNotStartingWithALetter",
                    [](TableRepairTest& f) {
                      // The name is length-prefixed: 5 then "1itle"; a name that starts with a
                      // digit gets an underscore in front, giving "_1itle".
                      PatchBytes(f.Idx(), IndexDescriptorAt(1), {5, '1', 'i', 't', 'l', 'e'});
                    },
                    {"Invalid index name for secondary index _1itle, error fixed - added "
                     "underscore"}},
        TDamageCase{"DuplicateIndexName",
                    [](TableRepairTest& f) {
                      // "tITLE" clashes with "Title" regardless of case, as the expected message
                      // shows, so the later index is the one renamed.
                      PatchBytes(f.Idx(), IndexDescriptorAt(2), {5, 't', 'I', 'T', 'L', 'E'});
                    },
                    {"Duplicate index name for secondary index _tITLE, error fixed - added "
                     "underscore"}},
        TDamageCase{
            "BlobTail",
            [](TableRepairTest& f) { AppendBytes(f.Blb(), std::vector<uint8_t>(10, 0xCD)); },
            {"BLOB blocks not aligned on even block size boundaries, error fixed"}},
        TDamageCase{
            "DuplicatePrimaryKey",
            [](TableRepairTest& f) { PatchI32(f.Dat(), f.RecordAt(3) + f.code_at_ + 1, 1); },
            {"Error rebuilding index keys for physical record # 3, error fixed but "
             "physical record deleted"}},
        TDamageCase{"RecordIDZeroAndACounterBelowTheLargestID",
                    [](TableRepairTest& f) {
                      // The 32-bit value at offset 5 of a record is its ID; zero is invalid.
                      PatchI32(f.Dat(), f.RecordAt(2) + 5, 0);
                      // A last ID of 1 is below IDs up to 5, so the auto-increment counter is
                      // reported as well.
                      PatchI32(f.Dat(), kLastRecordIdAt, 1);
                    },
                    {"Logical record ID for physical record # 2 is invalid, error fixed",
                     "Invalid next available record ID (auto-increment), error fixed"}},
        TDamageCase{"DuplicateRecordID",
                    [](TableRepairTest& f) { PatchI32(f.Dat(), f.RecordAt(4) + 5, 2); },
                    {"Logical record ID for physical record # 4 is invalid, error fixed"}},
        TDamageCase{
            "BlobOffsetOutsideTheFile",
            [](TableRepairTest& f) { PatchI32(f.Dat(), f.RecordAt(4) + f.memo_at_ + 1, 99999); },
            {"Invalid BLOB offset into BLOB file" + kRecord + "4, error fixed"}},
        TDamageCase{"BlobOfAnotherRecord",
                    [](TableRepairTest& f) {
                      // Record 4 points at record 3's first block.
                      PatchI32(f.Dat(), f.RecordAt(4) + f.memo_at_ + 1,
                               static_cast<int32_t>(Block(3)));
                    },
                    {"Invalid BLOB offset into BLOB file" + kRecord + "4, error fixed"}},
        TDamageCase{"NullBlobWithAReference",
                    [](TableRepairTest& f) {
                      // Record 2 has no memo, yet its offset now points at record 1's first block.
                      PatchI32(f.Dat(), f.RecordAt(2) + f.memo_at_ + 1,
                               static_cast<int32_t>(Block(0)));
                    },
                    {"Invalid BLOB offset into BLOB file" + kRecord + "2, error fixed"}},
        TDamageCase{"ChainLoopingBackToItsFirstBlock",
                    [](TableRepairTest& f) { PatchI32(f.Blb(), Block(1) + 4, Block(0)); },
                    {"Recursive intra-block pointer in BLOB file" + kRecord + "1, error fixed",
                     "BLOB size mismatch in BLOB file" + kRecord + "1, error fixed"}},
        TDamageCase{"ChainLinkOutsideTheFile",
                    [](TableRepairTest& f) { PatchI32(f.Blb(), Block(0) + 4, 77777); },
                    {"Invalid intra-block pointer in BLOB file" + kRecord + "1, error fixed",
                     "BLOB size mismatch in BLOB file" + kRecord + "1, error fixed"}},
        TDamageCase{"ChainLinkIntoAnotherRecord",
                    [](TableRepairTest& f) { PatchI32(f.Blb(), Block(0) + 4, Block(3)); },
                    {"Invalid intra-block pointer in BLOB file" + kRecord + "1, error fixed",
                     "BLOB size mismatch in BLOB file" + kRecord + "1, error fixed"}},
        TDamageCase{"ShortBlockInTheMiddle",
                    [](TableRepairTest& f) { PatchU16(f.Blb(), Block(1) + 8, 10); },
                    {"Invalid block size in BLOB file" + kRecord + "1, error fixed",
                     "BLOB size mismatch in BLOB file" + kRecord + "1, error fixed"}},
        TDamageCase{"BlobLengthThatLies",
                    [](TableRepairTest& f) { PatchI32(f.Blb(), Block(0) + 14, 200); },
                    {"BLOB size mismatch in BLOB file" + kRecord + "1, error fixed"}}),
    [](const ::testing::TestParamInfo<TDamageCase>& param) { return param.param.name; });

// Block 1's link back to block 0 closes a loop; repair cuts it there and keeps what blocks 0 and 1
// held, 92 bytes of the 120.
TEST_F(TableRepairTest, ALoopCutKeepsTheBytesBeforeIt) {
  PatchI32(Blb(), Block(1) + 4, static_cast<int32_t>(Block(0)));
  Repair();
  auto table = Open();
  EXPECT_EQ(testing::SampleMemo(*table, 1), testing::SampleText(1, 120).substr(0, 92));
}

TEST_F(TableRepairTest, TheLaterOfTwoEqualPrimaryKeysIsDeletedWithItsBlob) {
  // Record 3's code becomes 1, equal to record 1's, so rebuilding the primary key fails on record
  // 3 and repair deletes it.
  PatchI32(Dat(), RecordAt(3) + code_at_ + 1, 1);
  Repair();
  auto table = Open();
  EXPECT_EQ(table->LiveRecordCount(), 4);
  std::vector<uint8_t> record(static_cast<size_t>(table->RecordSize()));
  table->ReadRecord(3, record.data());
  EXPECT_TRUE(RecordIsDeleted(record.data()));
  EXPECT_EQ(record[memo_at_], 0) << "the deleted record's memo is emptied";
  EXPECT_EQ(testing::SampleMemo(*table, 1), testing::SampleText(1, 120));
  // Record 1 keeps its key; record 3's two blocks head the free chain, its
  // last block first.
  TIndexTree& primary = table->Indexes().Tree(0);
  TIndexPosition at;
  ASSERT_TRUE(primary.First(at));
  EXPECT_EQ(at.RecordNo, 1);
  // Record 3's 60-byte memo used blocks 3 and 4; freeing in chain order pushes each block onto the
  // free chain, so block 4 ends up first, linking to block 3.
  EXPECT_EQ(table->Blobs()->Header().FirstFreeBlock, Block(4));
  EXPECT_EQ(table->Blobs()->BlockHeader(static_cast<int32_t>(Block(4))).NextBlock, Block(3));
  // The slot is reused by the next insert.
  EXPECT_EQ(testing::InsertSample(*table, 9, "new", "x"), 3);
  table->CloseTable();
  EXPECT_EQ(Verify(), std::vector<std::string>{});
}

TEST_F(TableRepairTest, ARecordIDOfZeroGetsTheNextIDAndTheCounterCoversEveryID) {
  PatchI32(Dat(), RecordAt(2) + 5, 0);
  PatchI32(Dat(), kLastRecordIdAt, 1);
  Repair();
  auto table = Open();
  std::vector<uint8_t> record(static_cast<size_t>(table->RecordSize()));
  table->ReadRecord(2, record.data());
  // The zero ID becomes LastRecordID + 1 = 2; record 2 already held 2 before damage, so no other
  // record uses it.
  EXPECT_EQ(RecordIdOf(record.data()), 2) << "LastRecordID 1 + 1, held by no other record";
  // After that the counter is raised to the largest ID in use, 5.
  EXPECT_EQ(table->Header().LastRecordID, 5);
}

TEST_F(TableRepairTest, ADeletedRecordsBlobAtTheFirstBlockIsFreed) {
  // Record 1 (memo at offset 512) marked deleted without its memo freed.
  PatchBytes(Dat(), RecordAt(1), {1});
  // A deleted record whose memo was never freed is tidied without any message.
  EXPECT_EQ(Repair(), std::vector<std::string>{});
  auto table = Open();
  std::vector<uint8_t> record(static_cast<size_t>(table->RecordSize()));
  table->ReadRecord(1, record.data());
  EXPECT_EQ(record[memo_at_], 0);
  // Both the byte at memo_at_ and the BLOB offset after it are zeroed.
  EXPECT_EQ(LoadI32(record.data() + memo_at_ + 1), 0);
  // Freed in chain order: the chain's last block heads the free chain.
  TBlobFile& blobs = *table->Blobs();
  // Record 1's memo used blocks 0 to 2 in chain order, so block 2 heads the free chain, then 1,
  // then 0 ending it.
  EXPECT_EQ(blobs.Header().FirstFreeBlock, Block(2));
  EXPECT_EQ(blobs.BlockHeader(static_cast<int32_t>(Block(2))).NextBlock, Block(1));
  EXPECT_EQ(blobs.BlockHeader(static_cast<int32_t>(Block(1))).NextBlock, Block(0));
  EXPECT_EQ(blobs.BlockHeader(static_cast<int32_t>(Block(0))).NextBlock, 0);
  EXPECT_EQ(table->LiveRecordCount(), 4);
}

TEST_F(TableRepairTest, TheFreeChainIsRebuiltLastDeletedRecordInPhysicalOrderFirst) {
  // Deleting 4 then 2 pushes each on the head, leaving the chain 2 then 4.
  DeleteRecords({4, 2});  // the chain runs 2, 4
  // A zero head loses the chain entirely, so repair must rebuild it from the deleted flags.
  PatchI32(Dat(), kFirstFreeRecordAt, 0);
  Repair();
  auto table = Open();
  // The rebuild pushes deleted records in physical order, so record 4, the last one met, becomes
  // the head.
  EXPECT_EQ(table->Header().FirstFreeRecord, 4);
  std::vector<uint8_t> record(static_cast<size_t>(table->RecordSize()));
  table->ReadRecord(4, record.data());
  // The offset-1 value of a deleted record is its link to the next free record: 4 links to 2, and
  // 2 ends the chain with 0.
  EXPECT_EQ(RecordNumberOf(record.data()), 2);
  table->ReadRecord(2, record.data());
  EXPECT_EQ(RecordNumberOf(record.data()), 0);
  // "Sys Deleted" holds every record: three live, two deleted.
  EXPECT_EQ(table->Indexes().Tree(kSysDeletedIndex).EntryCount(), 5);
  EXPECT_EQ(table->LiveRecordCount(), 3);
}

// A table with no records still gets its header checks, but no record loop runs, so the progress
// callback never fires.
TEST_F(TableRepairTest, AnEmptyTableRunsOnlyTheHeaderChecks) {
  std::string empty = dir_.File("empty");
  CreateTable(empty, testing::SampleDefinition());
  // A live count of 7 in a table with no records is brought back to 0 without a message.
  PatchI32(empty + ".IDX", kLiveRecordCountAt, 7);
  TDataFile table;
  table.SetTableName(empty);
  table.SetExclusive(true);
  int progress_calls = 0;
  std::vector<std::string> log;
  TTableRepair(
      table, [&](const std::string& m) { log.push_back(m); },
      [&](int32_t, uint16_t) { ++progress_calls; })
      .Run();
  EXPECT_EQ(log, std::vector<std::string>{});
  EXPECT_EQ(progress_calls, 0);
  table.SetExclusive(false);
  table.OpenTable();
  EXPECT_EQ(table.LiveRecordCount(), 0);
}

TEST_F(TableRepairTest, AComputedBlobFieldTakesNoRoomAndHasNoChain) {
  std::string empty = dir_.File("computed");
  CreateTable(empty, testing::SampleDefinition());
  // Writes the length-prefixed expression "a+b" into Memo's descriptor, which makes Memo computed;
  // the header's offsets, record length and BLOB count then no longer match.
  PatchBytes(empty + ".DAT", DescriptorAt(4) + 247, {3, 'a', '+', 'b'});  // Memo's Expression
  TDataFile table;
  table.SetTableName(empty);
  table.SetExclusive(true);
  std::vector<std::string> log;
  TTableRepair(
      table, [&](const std::string& m) { log.push_back(m); }, nullptr)
      .Run();
  EXPECT_EQ(log, (std::vector<std::string>{
                     "Invalid field offset for field Memo in data file header, error fixed",
                     "Invalid physical record length in data file header, error fixed",
                     "Invalid BLOB field count in data file header, error fixed"}));
  TDataFile verified;
  verified.SetTableName(empty);
  EXPECT_EQ(TTableVerifier(verified).Run(), std::vector<std::string>{});
}

// Created empty, so only the header checks run and the log holds nothing from records.
TEST_F(TableRepairTest, ASecondaryIndexLeftWithoutFieldsIsReportedNotFixed) {
  std::string empty = dir_.File("nofields");
  CreateTable(empty, testing::SampleDefinition());
  // Removing Title's only key field leaves a key of zero length, which repair reports but cannot
  // repair.
  PatchBytes(empty + ".IDX", IndexDescriptorAt(1) + 54, {9, 0});  // Title's only field
  TDataFile table;
  table.SetTableName(empty);
  table.SetExclusive(true);
  std::vector<std::string> log;
  TTableRepair(
      table, [&](const std::string& m) { log.push_back(m); }, nullptr)
      .Run();
  EXPECT_EQ(log, (std::vector<std::string>{
                     "Invalid field number 9 in secondary index Title, field removed",
                     "Invalid key size of 0 for secondary index Title, error not fixed"}));
}

TEST_F(TableRepairTest, AKeyFieldNamingNoFieldInThePrimaryIndexStopsTheRepair) {
  // Field 12 does not exist; with the primary index's only field removed, its key cannot be built.
  PatchBytes(Idx(), IndexDescriptorAt(0) + 54, {12, 0});
  TDataFile table;
  table.SetTableName(path_);
  table.SetExclusive(true);
  std::vector<std::string> log;
  try {
    TTableRepair(
        table, [&](const std::string& m) { log.push_back(m); }, nullptr)
        .Run();
    FAIL() << "the primary index cannot be rebuilt";
  } catch (const ECairnEngineError& e) {
    // The two messages are logged before the throw, and the table is left closed.
    EXPECT_EQ(e.ErrorCode(), kErrHeaderCorrupt);
  }
  EXPECT_EQ(log,
            (std::vector<std::string>{"Invalid field number 12 in primary index, field removed",
                                      "Invalid key size of 0 for primary index, error not fixed"}));
  EXPECT_FALSE(table.IsTableOpen());
}

TEST_F(TableRepairTest, RepairNeedsAnExclusiveWritableTable) {
  struct TCase {
    bool exclusive;
    bool read_only;
    int code;
  };
  // Not exclusive gives kErrMustBeExclusive; exclusive but read-only gives kErrAccessDenied; both
  // throw before any message or progress callback is needed.
  for (TCase c : {TCase{false, false, kErrMustBeExclusive}, TCase{true, true, kErrAccessDenied}}) {
    TDataFile table;
    table.SetTableName(path_);
    table.SetExclusive(c.exclusive);
    table.SetReadOnly(c.read_only);
    try {
      TTableRepair(table, nullptr, nullptr).Run();
      ADD_FAILURE() << "repair ran";
    } catch (const ECairnEngineError& e) {
      EXPECT_EQ(e.ErrorCode(), c.code);
    }
  }
}

// A branch count that disagrees with its leaves, and a leaf whose link points at itself, are each
// seen by the verifier and both gone after repair.
TEST_F(TableRepairTest, VerificationSeesTreeDamageThatRepairRebuilds) {
  // Enough records for a primary tree of two levels.
  {
    auto table = Open();
    for (int32_t code = 10; code < 500; ++code)
      testing::InsertSample(*table, code, "x", "");
    table->CloseTable();
  }
  int32_t root = 0;
  {
    auto table = Open();
    // The root page's file offset comes from the index header; the byte offsets below are taken
    // from that page.
    root = table->Indexes().Header().Indexes[0].RootPage;
    ASSERT_GT(table->Indexes().Tree(0).Height(), 1);
  }
  // The first branch entry of the root counts one entry too many.
  std::vector<uint8_t> root_bytes = testing::ReadBytes(Idx());
  // Read from the copy taken before patching, which is still valid at this offset since only the
  // count changes.
  int32_t count = LoadI32(root_bytes.data() + root + 13 + 5 + 4);
  PatchI32(Idx(), root + 13 + 5 + 4, count + 1);
  std::vector<std::string> problems = Verify();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("Index Primary: entry 1 of page"), std::string::npos) << problems[0];
  // A leaf linked to itself.
  int32_t first_leaf = LoadI32(root_bytes.data() + root + 13 + 5);
  PatchI32(Idx(), first_leaf + 7, first_leaf);
  // At least the count problem and the self-linked leaf.
  EXPECT_GE(Verify().size(), 2u);
  Repair();
  EXPECT_EQ(Verify(), std::vector<std::string>{});
}

// A healthy table large enough that repair must write cached records back while it is still
// reading others; only the record ID counter is damaged.
TEST_F(TableRepairTest, ATableLargerThanTheRecordCacheKeepsEveryRecord) {
  // Repair rewrites every record, so the cache fills with modified records
  // and is written back while records are still being read.
  const int32_t records = 131070 / record_size_ + 200;
  {
    auto table = Open();
    for (int32_t code = 10; code < 10 + records; ++code)
      testing::InsertSample(*table, code, "x", "");
    table->CloseTable();
  }
  // Damaging only the counter gives repair a single message to report while it still rewrites
  // every record.
  PatchI32(Dat(), kLastRecordIdAt, 1);
  EXPECT_EQ(Repair(), std::vector<std::string>{
                          "Invalid next available record ID (auto-increment), error fixed"});
  EXPECT_EQ(Verify(), std::vector<std::string>{});
  auto table = Open();
  // Records 6 onward were inserted with codes from 10, so record n must still hold code n + 4
  // after the write-back.
  for (int32_t n = 6; n <= table->PhysicalRecordCount(); ++n)
    ASSERT_EQ(testing::SampleCode(*table, n), n + 4) << n;
}

// Both free chains are made to loop; the verifier must report each break and still return.
TEST_F(TableRepairTest, VerificationFollowsNoLoopInTheFreeChains) {
  DeleteRecords({1, 3});
  // Opened and dropped inside the lambda so the header is read before the files are patched.
  auto free_block = [&] {
    auto table = Open();
    return table->Blobs()->Header().FirstFreeBlock;
  }();
  // The first free block links to itself; record 3 links to itself.
  PatchI32(Blb(), free_block + 4, free_block);
  // Record 3 is already deleted; its flag byte is set again and its free link, at offset 1, now
  // points back at itself.
  PatchBytes(Dat(), RecordAt(3), {1});
  PatchI32(Dat(), RecordAt(3) + 1, 3);
  std::vector<std::string> problems = Verify();
  EXPECT_NE(std::find(problems.begin(), problems.end(),
                      "The free block chain is broken at block " + std::to_string(free_block)),
            problems.end());
  EXPECT_NE(std::find(problems.begin(), problems.end(),
                      "The free record chain is broken at physical record # 3"),
            problems.end());
  Repair();
  EXPECT_EQ(Verify(), std::vector<std::string>{});
}

// The table component's operation.
class RepairTableComponentTest : public TableRepairTest {
 public:
  // Sessions made by table components go before the engine does.
  void TearDown() override { TCairnSessionList::Shutdown(); }
};

TEST_F(RepairTableComponentTest, CallbacksReceiveEveryMessageAndEveryRecord) {
  // A zero ID in record 2 gives repair one message to log through the component's callback.
  PatchI32(Dat(), RecordAt(2) + 5, 0);
  TCairnTable table;
  table.SetTableName(path_);
  std::vector<std::string> log;
  std::vector<std::pair<int, int>> progress;
  table.OnRepairLog = [&](TCairnTable& sender, const std::string& message) {
    EXPECT_EQ(&sender, &table);
    log.push_back(message);
  };
  table.OnRepairProgress = [&](TCairnTable&, int record, uint16_t percent) {
    progress.emplace_back(record, percent);
  };
  table.RepairTable();
  EXPECT_EQ(log, std::vector<std::string>{
                     "Logical record ID for physical record # 2 is invalid, error fixed"});
  // One call per record, each percent being record * 100 / 5: record 1 gives 20, record 5 gives
  // 100.
  EXPECT_EQ(progress,
            (std::vector<std::pair<int, int>>{{1, 20}, {2, 40}, {3, 60}, {4, 80}, {5, 100}}));
  table.Open();
  EXPECT_EQ(table.RecordCount(), 5);
}

TEST_F(RepairTableComponentTest, AnOpenTableOrATableOpenElsewhereIsNotRepaired) {
  TCairnTable table;
  table.SetTableName(path_);
  table.Open();
  // An open component is refused with EDatabaseError before any engine error code applies.
  EXPECT_THROW(table.RepairTable(), EDatabaseError);
  table.Close();

  // A second table object holds the files open, so exclusive access fails with kErrAccessDenied.
  auto other = Open();
  try {
    table.RepairTable();
    FAIL() << "repaired a table open elsewhere";
  } catch (const ECairnEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), kErrAccessDenied);
  }
}

}  // namespace
}  // namespace cairn
