// A power cut at every write of a series of changes, on a table opened with
// write-through (the table component's ForceBufferFlush): the machine stops
// after N writes, and every file goes back to what had reached the medium.
// For every N the table must then open and verify clean with no repair,
// hold every change that had returned before the machine stopped, and hold
// the change it stopped in whole or not at all. Without write-through
// nothing is promised for a power cut, only for a process that dies.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/cairn_error.h"
#include "engine/core/file_session.h"
#include "engine/files/data_file.h"
#include "engine/files/record_header.h"
#include "engine/files/table_verifier.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/sample_table.h"

namespace cairn {
namespace {

constexpr char kTable[] = "/medium/cut";

using TModel = std::map<int32_t, std::string>;  // Code -> memo

struct TChange {
  char kind = 0;  // 'I' insert, 'M' new memo, 'D' delete
  int32_t code = 0;
  size_t memo_length = 0;
};

// Inserts that append and reuse slots, memos that grow, shrink and vanish,
// and deletes, as a day's work on a log brings them.
const std::vector<TChange> kChanges = {{'I', 100, 150}, {'M', 1, 300},  {'D', 2, 0},
                                       {'I', 101, 0},   {'M', 100, 20}, {'I', 102, 400},
                                       {'D', 3, 0},     {'M', 4, 0},    {'M', 102, 90}};

std::string Memo(const TChange& change) {
  return testing::SampleText(change.code * 10 + static_cast<int32_t>(change.memo_length),
                             change.memo_length);
}

class PowerCutTest : public ::testing::Test {
 protected:
  // The table before the changes, all of it on the medium.
  void MakeBase() {
    fs_.reset();  // before the next one installs itself
    fs_ = std::make_unique<testing::TMemoryFileSystem>();
    CreateTable(kTable, testing::SampleDefinition());
    TDataFile table;
    table.SetTableName(kTable);
    table.OpenTable();
    model_.clear();
    numbers_.clear();
    for (int32_t code = 1; code <= 4; ++code) {
      std::string memo = testing::SampleText(code, static_cast<size_t>(code) * 40);
      numbers_[code] = testing::InsertSample(table, code, "b", memo);
      model_[code] = memo;
    }
    table.CloseTable();
    fs_->FlushAll();
  }

  // Applies the changes with write-through until the machine stops; returns
  // the change it stopped in (kind 0 when it did not stop).
  TChange ApplyChanges() {
    TDataFile table;
    table.SetTableName(kTable);
    table.SetWriteThrough(true);
    table.OpenTable();
    for (const TChange& change : kChanges) {
      try {
        if (change.kind == 'I') {
          numbers_[change.code] = testing::InsertSample(table, change.code, "c", Memo(change));
        } else if (change.kind == 'M') {
          testing::ModifySampleMemo(table, numbers_[change.code], Memo(change));
        } else {
          table.DeleteRecord(numbers_[change.code]);
        }
      } catch (const ECairnEngineError&) {
        // A stopped machine may make the engine read what it never wrote.
        return change;
      }
      if (fs_->Stopped()) return change;
      if (change.kind == 'D') {
        model_.erase(change.code);
      } else {
        model_[change.code] = Memo(change);
      }
    }
    table.CloseTable();
    return {};
  }

  TModel ReadTable() {
    TDataFile table;
    table.SetTableName(kTable);
    table.OpenTable();
    TModel found;
    std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
    for (int32_t n = 1; n <= table.PhysicalRecordCount(); ++n) {
      table.ReadRecord(n, record.data());
      if (!RecordIsDeleted(record.data())) {
        found[testing::SampleCode(table, n)] = testing::SampleMemo(table, n);
      }
    }
    table.CloseTable();
    return found;
  }

  std::vector<std::string> Verify() {
    TDataFile table;
    table.SetTableName(kTable);
    return TTableVerifier(table).Run();
  }

  TEngineScope engine_;
  std::unique_ptr<testing::TMemoryFileSystem> fs_;
  TModel model_;
  std::map<int32_t, int32_t> numbers_;
};

TEST_F(PowerCutTest, EveryCutLeavesTheTableWholeWithEveryChangeThatReturned) {
  MakeBase();
  const int64_t base_writes = fs_->Writes();
  ASSERT_EQ(ApplyChanges().kind, 0);
  const int64_t writes = fs_->Writes() - base_writes;
  ASSERT_GT(writes, 20);
  int whole = 0;
  int none = 0;
  for (int64_t cut = 0; cut <= writes; ++cut) {
    SCOPED_TRACE("power cut after " + std::to_string(cut) + " of " + std::to_string(writes) +
                 " writes");
    MakeBase();
    fs_->StopAfterWrites(cut);
    TChange stopped_in = ApplyChanges();
    fs_->PowerCut();
    ASSERT_EQ(Verify(), std::vector<std::string>{});
    TModel found = ReadTable();
    if (stopped_in.kind == 0) {
      ASSERT_EQ(found, model_);
      continue;
    }
    TModel after = model_;
    if (stopped_in.kind == 'D') {
      after.erase(stopped_in.code);
    } else {
      after[stopped_in.code] = Memo(stopped_in);
    }
    ASSERT_TRUE(found == model_ || found == after) << "the change under way is in part";
    (found == after ? whole : none) += 1;
  }
  EXPECT_GT(whole, 0);
  EXPECT_GT(none, 0);
}

// The same series without write-through loses what the system had not yet
// written out: the test above depends on write-through, and shows it.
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
  EXPECT_FALSE(ReadTable().contains(200));
  EXPECT_EQ(ReadTable(), model_);
}

}  // namespace
}  // namespace cairn
