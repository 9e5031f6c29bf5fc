// The tool's multi-user commands, between real processes.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"
#include "tools/cairn/child_process.h"

namespace cairn {
namespace {

using tool::TRunResult;

// SetUp gives every test a fresh table "t" with record 1 "one" and record 2 "two".
class CairnLockingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string schema = dir_.File("s.json");
    std::ofstream(schema) << R"({"fields": [{"name": "ID", "type": "autoinc"},
        {"name": "Title", "type": "string", "size": 20}], "primary": {"fields": ["ID"]}})";
    ASSERT_EQ(Cairn({"create", schema, table_}).exit_status, 0);
    std::string rows = dir_.File("rows.jsonl");
    std::ofstream(rows) << "{\"Title\":\"one\"}\n{\"Title\":\"two\"}\n";
    ASSERT_EQ(Cairn({"import", table_, rows}).exit_status, 0);
  }

  TRunResult Cairn(std::vector<std::string> args) {
    args.insert(args.begin(), CAIRN_TOOL_PATH);
    return tool::RunProgram(args);
  }

  testing::TTempDir dir_;
  // dir_ is declared before table_, and members are built in declaration order, so dir_ exists
  // when File is called here.
  std::string table_ = dir_.File("t");
};

TEST_F(CairnLockingTest, ARecordHeldInEditMakesAnotherProcessFailWith10258) {
  tool::TChildProcess holder(
      {CAIRN_TOOL_PATH, "edit", table_, "--recno", "1", "--set", "Title=first", "--hold", "3"});
  // Waiting for the "editing" line makes sure the holder has the record before the second edit
  // tries it. Without this wait, the two processes would race.
  ASSERT_EQ(holder.ReadLine(), "editing");
  TRunResult refused = Cairn({"edit", table_, "--recno", "1", "--set", "Title=second"});
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_EQ(refused.err, "Cairn Engine Error # 10258 Record in data file " + table_ +
                             ".DAT is in use by another user\n");
  // Another record is free.
  EXPECT_EQ(Cairn({"edit", table_, "--recno", "2", "--set", "Title=other"}).exit_status, 0);
  // After closing its input, the holder must exit 0, and its edit of record 1 must then appear in
  // the dump.
  holder.CloseInput();
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_EQ(Cairn({"dump", table_}).out,
            "{\"ID\":1,\"Title\":\"first\"}\n{\"ID\":2,\"Title\":\"other\"}\n");
  EXPECT_EQ(Cairn({"delete", table_, "--recno", "1"}).exit_status, 0);
  EXPECT_EQ(Cairn({"dump", table_}).out, "{\"ID\":2,\"Title\":\"other\"}\n");
  // Deleting a record number that does not exist exits 1.
  EXPECT_EQ(Cairn({"delete", table_, "--recno", "5"}).exit_status, 1);
}

TEST_F(CairnLockingTest, LockcheckFindsEverythingTheEngineNeedsInALocalFolder) {
  // All five checks run in the test's own local folder and must each print "ok".
  TRunResult check = Cairn({"lockcheck", dir_.Path()});
  EXPECT_EQ(check.exit_status, 0) << check.out << check.err;
  EXPECT_EQ(check.out,
            "byte-range locks between handles: ok\n"
            "byte-range locks between processes: ok\n"
            "locks beyond the end of the file: ok\n"
            "read and write sharing: ok\n"
            "change counters seen by another process: ok\n");
}

TEST_F(CairnLockingTest, AShortStressRunEndsConsistent) {
  TRunResult stress =
      Cairn({"stress", dir_.File("stress"), "--procs", "2", "--seconds", "2", "--seed", "5"});
  EXPECT_EQ(stress.exit_status, 0) << stress.out << stress.err;
  EXPECT_NE(stress.out.find("\"differences\":0"), std::string::npos) << stress.out;
  // The stats must show no differences and some committed operations.
  EXPECT_EQ(stress.out.find("\"operations\":0,"), std::string::npos) << stress.out;
}

TEST_F(CairnLockingTest, AStressRunThatCommitsNothingFails) {
  TRunResult stress =
      Cairn({"stress", dir_.File("stress"), "--procs", "2", "--seconds", "0", "--seed", "5"});
  // A run of zero seconds commits nothing, so it exits 1 with this exact message.
  EXPECT_EQ(stress.exit_status, 1) << stress.out << stress.err;
  EXPECT_NE(stress.out.find("\"operations\":0,"), std::string::npos) << stress.out;
  EXPECT_EQ(stress.err, "the workers committed no operation\n");
}

TEST_F(CairnLockingTest, StressRefusesATableOfAnotherSchema) {
  // stress only works on a new path or a table it made itself. Here it exits 2 and leaves the two
  // records of "t" untouched.
  TRunResult stress = Cairn({"stress", table_, "--procs", "1", "--seconds", "1"});
  EXPECT_EQ(stress.exit_status, 2);
  EXPECT_EQ(stress.err, "cairn stress: " + table_ +
                            " has other fields: stress needs a new path or a table that stress "
                            "made itself\nTry 'cairn --help'.\n");
  EXPECT_EQ(Cairn({"dump", table_}).out,
            "{\"ID\":1,\"Title\":\"one\"}\n{\"ID\":2,\"Title\":\"two\"}\n");
}

}  // namespace
}  // namespace cairn
