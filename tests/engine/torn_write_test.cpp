// A write torn by a crash: the engine's writes stop after N bytes, the one
// in progress reaching the file only in part, and every later write is
// lost, as when the process dies or the machine stops. For every N across a
// series of changes the table must open and verify clean with no repair,
// hold every change that had returned before the tear, and hold the change
// the tear cut short whole or not at all.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/cairn_error.h"
#include "engine/core/file_session.h"
#include "engine/files/data_file.h"
#include "engine/files/record_header.h"
#include "engine/files/table_verifier.h"
#include "tests/support/sample_table.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torn_file_system.h"

namespace cairn {
namespace {

using Model = std::map<int32_t, std::string>;  // Code -> memo

struct TChange {
  char kind = 0;  // 'I' insert, 'M' new memo, 'D' delete
  int32_t code = 0;
  size_t memo_length = 0;
};

const std::vector<TChange> kChanges = {{'I', 100, 150}, {'M', 1, 300},  {'D', 2, 0}, {'I', 101, 0},
                                       {'M', 100, 20},  {'I', 102, 90}, {'D', 3, 0}, {'M', 4, 0}};

std::string Memo(const TChange& change) {
  return testing::SampleText(change.code * 10 + static_cast<int32_t>(change.memo_length),
                             change.memo_length);
}

class TornWriteTest : public ::testing::Test {
 protected:
  void MakeBase() {
    CreateTable(path_, testing::SampleDefinition());
    TDataFile table;
    table.SetTableName(path_);
    table.OpenTable();
    model_.clear();
    numbers_.clear();
    for (int32_t code = 1; code <= 4; ++code) {
      std::string memo = testing::SampleText(code, static_cast<size_t>(code) * 40);
      numbers_[code] = testing::InsertSample(table, code, "b", memo);
      model_[code] = memo;
    }
    table.CloseTable();
  }

  // Applies the changes until the file system tears; returns the change the
  // tear cut short (kind 0 when none did).
  TChange ApplyChanges(testing::TTornFileSystem& fs) {
    TDataFile table;
    table.SetTableName(path_);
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
        // Lost writes can make the engine read back what it never wrote.
        return change;
      }
      if (fs.Torn()) return change;
      if (change.kind == 'D') {
        model_.erase(change.code);
      } else {
        model_[change.code] = Memo(change);
      }
    }
    table.CloseTable();
    return {};
  }

  bool Opens() {
    try {
      TDataFile table;
      table.SetTableName(path_);
      table.OpenTable();
      return true;
    } catch (const ECairnEngineError&) {
      return false;
    }
  }

  std::vector<std::string> Verify() {
    TDataFile table;
    table.SetTableName(path_);
    return TTableVerifier(table).Run();
  }

  Model ReadTable() {
    TDataFile table;
    table.SetTableName(path_);
    table.OpenTable();
    Model found;
    std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
    for (int32_t n = 1; n <= table.PhysicalRecordCount(); ++n) {
      table.ReadRecord(n, record.data());
      if (!RecordIsDeleted(record.data())) {
        found[testing::SampleCode(table, n)] = testing::SampleMemo(table, n);
      }
    }
    return found;
  }

  TEngineScope engine_;
  testing::TTempDir dir_;
  std::string path_ = dir_.File("torn");
  Model model_;
  std::map<int32_t, int32_t> numbers_;
};

TEST_F(TornWriteTest, EveryTearLeavesTheTableWholeWithEveryReturnedChange) {
  MakeBase();
  int64_t total = 0;
  {
    testing::TTornFileSystem fs(int64_t{1} << 40);
    ASSERT_EQ(ApplyChanges(fs).kind, 0);
    total = fs.Written();
  }
  ASSERT_GT(total, 0);
  int whole = 0, none = 0;
  const int64_t step = std::max<int64_t>(1, total / 197);
  for (int64_t budget = 0; budget <= total; budget += step) {
    SCOPED_TRACE("tear after " + std::to_string(budget) + " of " + std::to_string(total) +
                 " bytes");
    MakeBase();
    TChange cut_short;
    {
      testing::TTornFileSystem fs(budget);
      cut_short = ApplyChanges(fs);
    }
    ASSERT_TRUE(Opens());
    ASSERT_EQ(Verify(), std::vector<std::string>{});
    Model found = ReadTable();
    if (cut_short.kind != 0) {
      // All or nothing: the record as the change left it, or as it was.
      Model before = model_;
      Model after = model_;
      if (cut_short.kind == 'D') {
        after.erase(cut_short.code);
      } else {
        after[cut_short.code] = Memo(cut_short);
      }
      ASSERT_TRUE(found == before || found == after) << "the change under way is in part";
      (found == after ? whole : none) += 1;
      continue;
    }
    ASSERT_EQ(found, model_);
  }
  // The tears fall both before and after the moment a change is whole.
  EXPECT_GT(whole, 0);
  EXPECT_GT(none, 0);
}

}  // namespace
}  // namespace cairn
