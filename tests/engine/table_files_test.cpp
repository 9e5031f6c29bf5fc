// A table's files as a whole, among several users: a table that another
// process has open is neither deleted nor copied, and keeps every file; a
// cursor learns cheaply, without a lock, that another process changed its
// table.
#include "engine/files/table_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/cairn_error.h"
#include "engine/core/error_codes.h"
#include "engine/core/file_session.h"
#include "engine/files/data_file.h"
#include "tests/support/change_series.h"
#include "tests/support/counting_file_system.h"
#include "tests/support/raised.h"
#include "tests/support/sample_table.h"
#include "tests/support/temp_dir.h"
#include "tools/cairn/child_process.h"

namespace cairn {
namespace {

class TableFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::TChangeSeries series;
    series.MakeBase(path_);
    content_ = series.Model();
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A second process with the table open, as another copy of the program.
  std::unique_ptr<tool::TChildProcess> OtherUser() {
    auto probe = std::make_unique<tool::TChildProcess>(
        std::vector<std::string>{tool::BinaryDirectory() + "/table_probe", path_});
    EXPECT_EQ(probe->ReadLine(), "ready");
    return probe;
  }

  TEngineScope engine_;
  testing::TTempDir dir_;
  std::string path_ = dir_.File("log");
  testing::TSampleContent content_;
};

TEST_F(TableFilesTest, ATableAnotherUserHasOpenIsNotDeletedAndKeepsEveryFile) {
  const std::vector<std::string> all = {"log.BLB", "log.DAT", "log.IDX", "log.JNL"};
  ASSERT_EQ(Files(), all) << "opening the table for writing made its journal";
  {
    auto other = OtherUser();
    auto [code, message] = testing::ErrorOf([&] { DeleteTable(path_ + ".dat"); });
    EXPECT_EQ(code, kErrAccessDenied);
    EXPECT_NE(message.find(path_ + ".DAT"), std::string::npos) << message;
    EXPECT_EQ(Files(), all);
    EXPECT_EQ(other->Ask("count"), "count " + std::to_string(content_.size()));
  }
  DeleteTable(path_ + ".dat");
  EXPECT_EQ(Files(), std::vector<std::string>{});
  EXPECT_EQ(testing::ErrorCodeOf([&] { DeleteTable(path_); }), kErrInvalidPath);
}

TEST_F(TableFilesTest, ATableIsCopiedWholeInTheLetterCaseOfTheCopysName) {
  CopyTable(path_, dir_.File("copy.dat"));
  for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{
           {"log.DAT", "copy.dat"}, {"log.IDX", "copy.idx"}, {"log.BLB", "copy.blb"}}) {
    EXPECT_EQ(testing::ReadBytes(dir_.File(from)), testing::ReadBytes(dir_.File(to))) << to;
  }
  EXPECT_EQ(testing::ReadSampleContent(dir_.File("copy")), content_);
  // While another user has the source open, nothing is copied.
  auto other = OtherUser();
  EXPECT_EQ(testing::ErrorCodeOf([&] { CopyTable(path_, dir_.File("second.dat")); }),
            kErrAccessDenied);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("second.dat")));
}

TEST_F(TableFilesTest, ACursorLearnsWithoutALockThatAnotherUserChangedItsTable) {
  testing::TCountingFileSystem counting;
  TDataFile table;
  table.SetTableName(path_);
  table.OpenTable();
  counting.Reset();
  EXPECT_FALSE(table.ChangedByOthers());
  // Nothing changed: a read of each change counter, nothing more.
  for (const char* file : {".DAT", ".IDX", ".BLB"}) {
    testing::TCountingFileSystem::TCounts counts = counting.CountsFor(file);
    EXPECT_EQ(counts.reads, 1) << file;
    EXPECT_EQ(counts.content_reads, 0) << file;
    EXPECT_EQ(counts.locks, 0) << file;
  }
  auto other = OtherUser();
  ASSERT_EQ(other->Ask("insert from elsewhere").substr(0, 2), "ok");
  EXPECT_TRUE(table.ChangedByOthers());
  EXPECT_TRUE(table.ChangedByOthers()) << "looking changes nothing";
  EXPECT_TRUE(table.Refresh());
  EXPECT_FALSE(table.ChangedByOthers());
  EXPECT_EQ(table.LiveRecordCount(), static_cast<int32_t>(content_.size() + 1));
  table.CloseTable();

  // Nobody else can change a table opened exclusively.
  other.reset();
  table.SetExclusive(true);
  table.OpenTable();
  EXPECT_FALSE(table.ChangedByOthers());
}

}  // namespace
}  // namespace cairn
