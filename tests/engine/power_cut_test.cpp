// A power cut at every write of a series of changes, on a table opened with
// write-through (the table component's ForceBufferFlush): the machine stops
// after N writes, and every file goes back to what had reached the medium.
// For every N the table must then open and verify clean with no repair,
// hold every change that had returned before the machine stopped, and hold
// the change it stopped in whole or not at all. Without write-through
// nothing is promised for a power cut, only for a process that dies.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/file_session.h"
#include "engine/files/data_file.h"
#include "engine/files/table_verifier.h"
#include "tests/support/change_series.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/sample_table.h"

namespace cairn {
namespace {

constexpr char kTable[] = "/medium/cut";

class PowerCutTest : public ::testing::Test {
 protected:
  // The table before the changes, all of it on the medium.
  void MakeBase() {
    fs_.reset();  // before the next one installs itself
    fs_ = std::make_unique<testing::TMemoryFileSystem>();
    series_.MakeBase(kTable);
    fs_->FlushAll();
  }

  testing::TSampleChange ApplyWithWriteThrough() {
    TDataFile table;
    table.SetTableName(kTable);
    table.SetWriteThrough(true);
    table.OpenTable();
    testing::TSampleChange cut = series_.Apply(table, [this] { return fs_->Stopped(); });
    if (cut.kind == 0) table.CloseTable();
    return cut;
  }

  std::vector<std::string> Verify() {
    TDataFile table;
    table.SetTableName(kTable);
    return TTableVerifier(table).Run();
  }

  TEngineScope engine_;
  std::unique_ptr<testing::TMemoryFileSystem> fs_;
  testing::TChangeSeries series_;
};

TEST_F(PowerCutTest, EveryCutLeavesTheTableWholeWithEveryChangeThatReturned) {
  MakeBase();
  const int64_t base_writes = fs_->Writes();
  ASSERT_EQ(ApplyWithWriteThrough().kind, 0);
  const int64_t writes = fs_->Writes() - base_writes;
  ASSERT_GT(writes, 20);
  int whole = 0;
  int none = 0;
  for (int64_t cut = 0; cut <= writes; ++cut) {
    SCOPED_TRACE("power cut after " + std::to_string(cut) + " of " + std::to_string(writes) +
                 " writes");
    MakeBase();
    fs_->StopAfterWrites(cut);
    testing::TSampleChange stopped_in = ApplyWithWriteThrough();
    fs_->PowerCut();
    ASSERT_EQ(Verify(), std::vector<std::string>{});
    bool made = false;
    ASSERT_TRUE(series_.WholeOrNone(testing::ReadSampleContent(kTable), stopped_in, &made));
    if (stopped_in.kind != 0) (made ? whole : none) += 1;
  }
  EXPECT_GT(whole, 0);
  EXPECT_GT(none, 0);
}

// Without write-through, a cut loses what the system had not yet written
// out: the test above depends on write-through, and shows it.
TEST_F(PowerCutTest, WithoutWriteThroughACutLosesWhatWasNotFlushed) {
  MakeBase();
  {
    TDataFile table;
    table.SetTableName(kTable);
    table.OpenTable();
    testing::InsertSample(table, 200, "d", "lost");
    table.CloseTable();
  }
  fs_->PowerCut();
  EXPECT_EQ(testing::ReadSampleContent(kTable), series_.Model());
}

}  // namespace
}  // namespace cairn
