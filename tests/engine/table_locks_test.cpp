// Locking between cursors: other processes (a real second process) and
// other cursors of this process.
#include "engine/core/table_locks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <ctime>

#include "engine/core/cairn_error.h"
#include "engine/core/file_session.h"
#include "engine/files/data_file.h"
#include "engine/files/field_types.h"
#include "tests/support/counting_file_system.h"
#include "tests/support/raised.h"
#include "tests/support/table_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/cairn/child_process.h"

namespace cairn {
namespace {

using testing::ErrorCodeOf;
using testing::MessageOf;

class TableLocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTableDef def;
    def.fields = {testing::Field("Name", TypeString, 20)};
    TTableIndexDef primary = MakeIndexDef("", {"Name"});
    def.primary = primary;
    CreateTable(path_, def);
    auto table = Open();
    Insert(*table, "first");
    table->CloseTable();
  }

  std::unique_ptr<TDataFile> Open(bool exclusive = false) {
    auto table = std::make_unique<TDataFile>();
    table->SetTableName(path_);
    table->SetExclusive(exclusive);
    table->OpenTable();
    return table;
  }

  static int32_t Insert(TDataFile& table, const std::string& name) {
    std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
    table.InitRecord(record.data());
    std::vector<uint8_t> value(21, 0);
    std::memcpy(value.data(), name.data(), name.size());
    table.SetField(record.data(), 1, value.data());
    return table.InsertRecord(record.data());
  }

  std::unique_ptr<tool::TChildProcess> Probe() {
    auto probe = std::make_unique<tool::TChildProcess>(
        std::vector<std::string>{tool::BinaryDirectory() + "/table_probe", path_});
    EXPECT_EQ(probe->ReadLine(), "ready");
    return probe;
  }

  TEngineScope engine_;
  testing::TTempDir dir_;
  std::string path_ = dir_.File("t");
  std::string in_use_ = "Cairn Engine Error # 10258 Record in data file " + dir_.File("t.DAT") +
                        " is in use by another user";
};

TEST_F(TableLocksTest, ARecordHeldByAnotherProcessIsTriedRetryCountPlusOneTimes) {
  auto probe = Probe();
  ASSERT_EQ(probe->Ask("lock 1"), "ok");
  testing::TCountingFileSystem counting;
  auto table = Open();
  struct Case {
    uint8_t retries;
    int attempts;
  } cases[] = {{15, 16}, {0, 1}, {3, 4}};
  for (const Case& c : cases) {
    table->LockSettings().LockRetryCount = c.retries;
    table->LockSettings().LockWaitTime = 5;
    counting.Reset();
    EXPECT_EQ(MessageOf([&] { table->LockRecord(1); }), in_use_);
    // The read lock takes one attempt on the index file; the rest are the
    // record's byte in the data file.
    EXPECT_EQ(counting.CountsFor(".DAT").locks, c.attempts) << int{c.retries};
  }
  ASSERT_EQ(probe->Ask("unlock 1"), "ok");
  EXPECT_NO_THROW(table->LockRecord(1));
  // Now the probe is the one that waits.
  EXPECT_EQ(probe->Ask("lock 1"), "error 10258");
}

// The processor time this process has used, in seconds.
double ProcessorSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A writer waiting for the write lock, or a cursor for a record lock, sleeps
// between its attempts: on a machine of few cores, a waiter that spun would
// take the processor from the process it waits for.
TEST_F(TableLocksTest, WaitsForAnotherProcessesLocksSleepInsteadOfSpinning) {
  auto probe = Probe();
  auto table = Open();
  ASSERT_EQ(probe->Ask("lock 1"), "ok");
  probe->WriteLine("hold 1200");
  ASSERT_EQ(probe->ReadLine(), "holding");
  double wall = WallSeconds();
  double processor = ProcessorSeconds();
  // The write lock's data part is held: the insert waits for it.
  Insert(*table, "second");
  double waited = WallSeconds() - wall;
  double used = ProcessorSeconds() - processor;
  EXPECT_GT(waited, 0.8);
  EXPECT_LT(used, waited / 4) << "the wait for the write lock spun";
  EXPECT_EQ(probe->ReadLine(), "ok");

  // Record 1 stays held: 15 retries 100 ms apart, then 10258.
  table->LockSettings().LockRetryCount = 15;
  table->LockSettings().LockWaitTime = 100;
  wall = WallSeconds();
  processor = ProcessorSeconds();
  EXPECT_EQ(ErrorCodeOf([&] { table->LockRecord(1); }), kErrRecordInUse);
  waited = WallSeconds() - wall;
  used = ProcessorSeconds() - processor;
  EXPECT_GT(waited, 1.5);
  EXPECT_LT(used, waited / 4) << "the wait for the record lock spun";
}

TEST_F(TableLocksTest, TwoCursorsOfOneProcessExcludeEachOther) {
  auto a = Open();
  auto b = Open();
  b->LockSettings().LockRetryCount = 2;
  b->LockSettings().LockWaitTime = 1;
  a->LockRecord(1);
  a->LockRecord(1);  // held already: no second lock
  EXPECT_EQ(MessageOf([&] { b->LockRecord(1); }), in_use_);
  // A delete needs the record's lock too.
  EXPECT_EQ(MessageOf([&] { b->DeleteRecord(1); }), in_use_);
  a->UnlockRecord(1);
  EXPECT_NO_THROW(b->LockRecord(1));
  b->UnlockRecord(1);
  EXPECT_NO_THROW(b->DeleteRecord(1));
}

// A cursor waits for a record that another user holds; meanwhile a writer
// takes the write lock and wants the same record (here to delete it). When
// the holder lets go and the waiting cursor gets the record first, it must
// not keep it while it waits for the read lock the writer keeps out: the
// writer gets the record, and the cursor has it after the delete.
TEST_F(TableLocksTest, ACursorWaitingForARecordLetsAWriterThatNeedsItGoFirst) {
  auto holder = Probe();
  auto writer = Probe();
  ASSERT_EQ(holder->Ask("lock 1"), "ok");
  // The writer polls for the record every 300 ms, from 100 ms on, within a
  // budget of 4.5 s; the holder lets go at 200 ms, and this cursor, polling
  // every 10 ms, gets the record first.
  ASSERT_EQ(writer->Ask("wait 300"), "ok");
  writer->WriteLine("sleep 100");
  writer->WriteLine("delete 1");
  holder->WriteLine("sleep 200");
  holder->WriteLine("unlock 1");
  auto table = Open();
  table->LockSettings().LockRetryCount = 255;
  table->LockSettings().LockWaitTime = 10;
  EXPECT_NO_THROW(table->LockRecord(1));
  EXPECT_EQ(writer->ReadLine(), "ok");  // the sleep
  EXPECT_EQ(writer->ReadLine(), "ok");  // the delete
  EXPECT_EQ(table->LiveRecordCount(), 0);
  table->UnlockRecord(1);
}

TEST_F(TableLocksTest, AnotherProcessesChangeIsSeenAtTheNextRefreshOrLock) {
  auto table = Open();
  EXPECT_EQ(table->LiveRecordCount(), 1);
  auto probe = Probe();
  ASSERT_EQ(probe->Ask("insert second"), "ok 2");
  // Nothing was read since: the cursor still knows the old state.
  EXPECT_EQ(table->LiveRecordCount(), 1);
  EXPECT_TRUE(table->Refresh());
  EXPECT_EQ(table->LiveRecordCount(), 2);
  EXPECT_FALSE(table->Refresh());

  ASSERT_EQ(probe->Ask("insert third"), "ok 3");
  table->LockRecord(1);
  EXPECT_EQ(table->LiveRecordCount(), 3);
  EXPECT_EQ(table->PhysicalRecordCount(), 3);
  // The probe sees our insert in turn.
  Insert(*table, "fourth");
  EXPECT_EQ(probe->Ask("count"), "count 4");
}

// A change releases the record lock it took, or the edit's, together with
// the write lock, with a single unlock when the cursor holds nothing else in
// the data file. The record locks the cursor still holds must stay, below
// and above the changed record, and everything the change took must be free
// for another process afterwards.
TEST_F(TableLocksTest, AChangeReleasesItsOwnLocksAndKeepsTheCursorsOthers) {
  enum class EChange { kEdit, kDelete, kInsert };
  for (EChange change : {EChange::kEdit, EChange::kDelete, EChange::kInsert}) {
    SCOPED_TRACE(static_cast<int>(change));
    SetUp();  // a new table with record 1
    testing::TCountingFileSystem counting;
    auto table = Open();
    Insert(*table, "second");
    Insert(*table, "third");
    for (bool others_held : {true, false}) {
      SCOPED_TRACE(others_held);
      if (others_held) {
        table->LockRecord(1);
        table->LockRecord(3);
      }
      counting.Reset();
      int32_t changed = 2;
      std::vector<uint8_t> record(static_cast<size_t>(table->RecordSize()));
      if (change == EChange::kEdit) {
        table->LockRecord(2);
        table->ReadRecord(2, record.data());
        table->PostEdit(2, record.data());
      } else if (change == EChange::kDelete) {
        table->DeleteRecord(others_held ? 2 : 3);
        changed = others_held ? 2 : 3;
      } else {
        changed = Insert(*table, others_held ? "fourth" : "fifth");
      }
      EXPECT_FALSE(table->Locks().HoldsRecordLock(changed));
      if (!others_held) {
        // The data part and the record's byte went in one call.
        EXPECT_EQ(counting.CountsFor(".DAT").unlocks, 1);
      }
      auto probe = Probe();
      ASSERT_EQ(probe->Ask("wait 1"), "ok");
      EXPECT_EQ(probe->Ask("lock " + std::to_string(changed)), "ok");
      EXPECT_EQ(probe->Ask("unlock " + std::to_string(changed)), "ok");
      EXPECT_EQ(probe->Ask("lock 1"), others_held ? "error 10258" : "ok");
      EXPECT_EQ(probe->Ask("unlock 1"), "ok");
      if (others_held) {
        EXPECT_EQ(probe->Ask("lock 3"), "error 10258");
        EXPECT_TRUE(table->Locks().HoldsRecordLock(1));
        EXPECT_TRUE(table->Locks().HoldsRecordLock(3));
        table->UnlockRecord(1);
        table->UnlockRecord(3);
      }
      // The write lock is free: the probe can post.
      EXPECT_EQ(probe->Ask(others_held ? "insert sixth" : "insert seventh").substr(0, 3), "ok ");
    }
    table->CloseTable();
  }
}

TEST_F(TableLocksTest, ExclusiveAndReadOnlyTablesTakeNoLocks) {
  {
    auto exclusive = Open(true);
    exclusive->LockRecord(1);
    EXPECT_FALSE(exclusive->Locks().HoldsRecordLock(1));
  }
  for (const char* ext : {".DAT", ".IDX", ".BLB"}) {
    ASSERT_EQ(chmod(dir_.File(std::string("t") + ext).c_str(), 0444), 0);
  }
  auto read_only = Open();
  EXPECT_TRUE(read_only->IsReadOnly());
  EXPECT_FALSE(read_only->Locks().Active());
  // Cursors on files nobody can change take no locks and never check.
  auto other = Open();
  other->LockRecord(1);
  EXPECT_FALSE(other->Locks().HoldsRecordLock(1));
  EXPECT_NO_THROW(read_only->LockRecord(1));
  EXPECT_FALSE(read_only->Refresh());
}

}  // namespace
}  // namespace cairn
