/*
 * Builds a four-record sample table, replays a fixed list of inserts, memo changes and deletes on
 * it, and keeps a code-to-memo model of what should survive. MakeBase must run first: it fills
 * both the model and the code-to-record-number map that Apply looks up for modifies and deletes.
 * Apply advances the model only after a change returns and stopped() reports that writes still
 * reach the file. WholeOrNone can therefore accept a table either without or with that one change.
 */
#include "tests/support/change_series.h"

#include "engine/core/cairn_error.h"
#include "engine/files/record_header.h"
#include "engine/files/table_creator.h"
#include "tests/support/sample_table.h"

namespace cairn::testing {
namespace {

// Codes 1 to 4 come from MakeBase and 100 to 102 are inserted here, so each modify and delete
// names a code that is live at that point. A memo length of 0 writes an empty memo.
const std::vector<TSampleChange> kChanges = {{'I', 100, 150}, {'M', 1, 300},  {'D', 2, 0},
                                             {'I', 101, 0},   {'M', 100, 20}, {'I', 102, 400},
                                             {'D', 3, 0},     {'M', 4, 0},    {'M', 102, 90}};

std::string Memo(const TSampleChange& change) {
  // Example: {'M', 1, 300} gives SampleText(310, 300).
  return SampleText(change.code * 10 + static_cast<int32_t>(change.memo_length),
                    change.memo_length);
}

TSampleContent After(TSampleContent content, const TSampleChange& change) {
  if (change.kind == 'D') {
    content.erase(change.code);
  } else {
    content[change.code] = Memo(change);
  }
  return content;
}

}  // namespace

void TChangeSeries::MakeBase(const std::string& path) {
  CreateTable(path, SampleDefinition());
  TDataFile table;
  table.SetTableName(path);
  table.OpenTable();
  model_.clear();
  numbers_.clear();
  for (int32_t code = 1; code <= 4; ++code) {
    std::string memo = SampleText(code, static_cast<size_t>(code) * 40);
    numbers_[code] = InsertSample(table, code, "b", memo);
    model_[code] = memo;
  }
  table.CloseTable();
}

TSampleChange TChangeSeries::Apply(TDataFile& table, const std::function<bool()>& stopped) {
  for (const TSampleChange& change : kChanges) {
    try {
      if (change.kind == 'I') {
        numbers_[change.code] = InsertSample(table, change.code, "c", Memo(change));
      } else if (change.kind == 'M') {
        ModifySampleMemo(table, numbers_[change.code], Memo(change));
      } else {
        table.DeleteRecord(numbers_[change.code]);
      }
    } catch (const ECairnEngineError&) {
      // Writes that never reached the file can make the engine read what it
      // never wrote.
      return change;
    }
    // A change that returned after the writes stopped is reported without entering the model;
    // whether it landed is for WholeOrNone to decide.
    if (stopped()) return change;
    model_ = After(model_, change);
  }
  return {};
}

::testing::AssertionResult TChangeSeries::WholeOrNone(const TSampleContent& found,
                                                      const TSampleChange& cut, bool* made) const {
  *made = false;
  if (found == model_) return ::testing::AssertionSuccess();
  if (cut.kind != 0 && found == After(model_, cut)) {
    *made = true;
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "the table holds neither every change that returned nor those and the change "
         << cut.kind << " " << cut.code << " under way, whole";
}

TSampleContent ReadSampleContent(const std::string& path) {
  TDataFile table;
  table.SetTableName(path);
  table.OpenTable();
  TSampleContent content;
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  for (int32_t n = 1; n <= table.PhysicalRecordCount(); ++n) {
    table.ReadRecord(n, record.data());
    if (!RecordIsDeleted(record.data())) content[SampleCode(table, n)] = SampleMemo(table, n);
  }
  table.CloseTable();
  return content;
}

}  // namespace cairn::testing
