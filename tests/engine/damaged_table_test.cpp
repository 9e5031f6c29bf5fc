// Reading tables whose files lie: every operation ends in success or in an
// engine error with a code, never in a hang or a read out of bounds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/core/file_session.h"
#include "engine/core/memory_file.h"
#include "engine/files/data_file.h"
#include "engine/files/table_verifier.h"
#include "tests/support/sample_table.h"
#include "tests/support/table_fixture.h"
#include "tests/support/temp_dir.h"

namespace cairn {
namespace {

class DamagedTableTest : public ::testing::Test {
 protected:
  // 600 records: the primary index has two levels.
  void SetUp() override {
    CreateTable(path_, testing::SampleDefinition());
    TDataFile table;
    table.SetTableName(path_);
    table.OpenTable();
    for (int32_t code = 1; code <= 600; ++code)
      testing::InsertSample(table, code, "t", code == 1 ? "memo" : "");
    root_ = table.Indexes().Header().Indexes[0].RootPage;
    table.CloseTable();
    index_ = testing::ReadBytes(path_ + ".IDX");
  }

  // The child page of entry i of the primary root (5-byte keys).
  int32_t Child(int i) const { return LoadI32(index_.data() + root_ + 13 + i * (5 + 8) + 5); }

  int ErrorOf(const std::function<void(TDataFile&)>& action) {
    TDataFile table;
    table.SetTableName(path_);
    try {
      table.OpenTable();
      action(table);
    } catch (const ECairnEngineError& e) {
      return e.ErrorCode();
    }
    return 0;
  }

  static void WalkPrimary(TDataFile& table) {
    TIndexTree& tree = table.Indexes().Tree(0);
    std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
    TIndexPosition at;
    for (bool more = tree.First(at); more; more = tree.Next(at))
      table.ReadRecordAlongIndex(tree, at, true, record.data());
  }

  TEngineScope engine_;
  testing::TTempDir dir_;
  std::string path_ = dir_.File("d");
  int32_t root_ = 0;
  std::vector<uint8_t> index_;
};

TEST_F(DamagedTableTest, ALeafLinkBackToAnEarlierLeafEndsTheWalk) {
  ASSERT_EQ(ErrorOf(WalkPrimary), 0);
  int32_t second = Child(1);
  testing::PatchI32(path_ + ".IDX", second + 7, Child(0));  // its NextPage
  EXPECT_EQ(ErrorOf(WalkPrimary), kErrIndexPagesCorrupt);
}

TEST_F(DamagedTableTest, AnIndexEntryNamingNoRecordIsNotRead) {
  // The first entry of the first leaf (key 5 bytes, then the record number).
  testing::PatchI32(path_ + ".IDX", Child(0) + 13 + 5, -2147483636);
  EXPECT_EQ(ErrorOf(WalkPrimary), kErrRecordNotFound);
}

TEST_F(DamagedTableTest, MoreThanThirtySecondaryIndexesAreRefused) {
  testing::PatchBytes(path_ + ".IDX", 13, {200});
  EXPECT_EQ(ErrorOf([](TDataFile&) {}), kErrHeaderCorrupt);
  TDataFile table;
  table.SetTableName(path_);
  std::vector<std::string> problems = TTableVerifier(table).Run();
  EXPECT_NE(std::find(problems.begin(), problems.end(),
                      "Invalid secondary index count in index file header"),
            problems.end());
}

TEST_F(DamagedTableTest, AnEmptyValueWithABlockReadsAsEmpty) {
  testing::PatchI32(path_ + ".BLB", 512 + 14, 0);  // BlobLength of record 1's memo
  std::string memo = "unread";
  EXPECT_EQ(ErrorOf([&](TDataFile& table) { memo = testing::SampleMemo(table, 1); }), 0);
  EXPECT_EQ(memo, "");
}

TEST(MemoryFileReadTest, AReadOfNothingNeedsNoBuffer) {
  TMemoryFile file("m");
  file.Write(0, "abc", 3);
  EXPECT_EQ(file.Read(1, nullptr, 0), 0u);
}

}  // namespace
}  // namespace cairn
