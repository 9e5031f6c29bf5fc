// A write torn by a crash: the engine's writes stop after N bytes, the one
// in progress reaching the file only in part, and every later write is
// lost, as when the process dies or the machine stops. For every N across a
// series of changes the table must open and verify clean with no repair,
// hold every change that had returned before the tear, and hold the change
// the tear cut short whole or not at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/file_session.h"
#include "engine/files/data_file.h"
#include "engine/files/table_verifier.h"
#include "tests/support/change_series.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torn_file_system.h"

namespace cairn {
namespace {

class TornWriteTest : public ::testing::Test {
 protected:
  testing::TSampleChange ApplyTorn(int64_t budget, int64_t* written = nullptr) {
    testing::TTornFileSystem fs(budget);
    TDataFile table;
    table.SetTableName(path_);
    table.OpenTable();
    testing::TSampleChange cut = series_.Apply(table, [&] { return fs.Torn(); });
    if (cut.kind == 0) table.CloseTable();
    if (written != nullptr) *written = fs.Written();
    return cut;
  }

  std::vector<std::string> Verify() {
    TDataFile table;
    table.SetTableName(path_);
    return TTableVerifier(table).Run();
  }

  TEngineScope engine_;
  testing::TTempDir dir_;
  std::string path_ = dir_.File("torn");
  testing::TChangeSeries series_;
};

TEST_F(TornWriteTest, EveryTearLeavesTheTableWholeWithEveryReturnedChange) {
  series_.MakeBase(path_);
  int64_t total = 0;
  ASSERT_EQ(ApplyTorn(int64_t{1} << 40, &total).kind, 0);
  ASSERT_GT(total, 0);
  int whole = 0, none = 0;
  const int64_t step = std::max<int64_t>(1, total / 197);
  for (int64_t budget = 0; budget <= total; budget += step) {
    SCOPED_TRACE("tear after " + std::to_string(budget) + " of " + std::to_string(total) +
                 " bytes");
    series_.MakeBase(path_);
    testing::TSampleChange cut = ApplyTorn(budget);
    ASSERT_EQ(Verify(), std::vector<std::string>{});
    bool made = false;
    ASSERT_TRUE(series_.WholeOrNone(testing::ReadSampleContent(path_), cut, &made));
    if (cut.kind != 0) (made ? whole : none) += 1;
  }
  // The tears fall both before and after the moment a change is whole.
  EXPECT_GT(whole, 0);
  EXPECT_GT(none, 0);
}

}  // namespace
}  // namespace cairn
