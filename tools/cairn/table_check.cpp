/*
 * Opens the table read-only and runs one operation that reads every physical record into memory.
 * It then compares the live count, every index's entries and the free chain against those
 * in-memory copies, records each mismatch as a line of text, and closes the table.
 */
#include "tools/cairn/table_check.h"

#include <set>

#include "engine/files/data_file.h"
#include "engine/files/record_header.h"

namespace cairn::tool {

std::vector<std::string> CheckTableStructure(const std::string& path) {
  std::vector<std::string> problems;
  TDataFile table;
  table.SetTableName(path);
  table.SetReadOnly(true);
  table.OpenTable();
  table.RunOperation([&] {
    // Clearing the list first means only the last run's findings are kept if the operation body
    // runs more than once.
    problems.clear();
    const int32_t physical = table.PhysicalRecordCount();
    // Records are indexed by record number from 1 to physical; slot 0 is unused.
    std::vector<std::vector<uint8_t>> records(static_cast<size_t>(physical) + 1);
    int32_t live = 0;
    for (int32_t n = 1; n <= physical; ++n) {
      records[static_cast<size_t>(n)].resize(static_cast<size_t>(table.RecordSize()));
      table.ReadRecord(n, records[static_cast<size_t>(n)].data());
      if (!RecordIsDeleted(records[static_cast<size_t>(n)].data())) ++live;
    }
    if (live != table.LiveRecordCount()) {
      problems.push_back("live record count " + std::to_string(table.LiveRecordCount()) + ", but " +
                         std::to_string(live) + " live records");
    }
    TIndexFile& indexes = table.Indexes();
    for (int index = 0; index < 32; ++index) {
      // Only slots 0 to SecondaryIndexCount are checked, plus slot 31, the "Sys Deleted" tree.
      // Slot 31 must list every physical record, deleted ones included, while the other trees must
      // list live records only.
      if (index > indexes.SecondaryIndexCount() && index != 31) continue;
      if (!indexes.HasTree(index)) continue;
      TIndexTree& tree = indexes.Tree(index);
      std::string name = index == 31 ? "Sys Deleted" : indexes.IndexDisplayName(index);
      int32_t expected = index == 31 ? physical : live;
      if (tree.EntryCount() != expected) {
        problems.push_back("index " + name + " holds " + std::to_string(tree.EntryCount()) +
                           " entries, expected " + std::to_string(expected));
      }
      std::set<int32_t> seen;
      TIndexPosition at;
      for (bool ok = tree.First(at); ok; ok = tree.Next(at)) {
        int32_t n = at.RecordNo;
        // An out-of-range or repeated record number is reported and skipped, because records[n]
        // would lie outside the vector.
        if (n < 1 || n > physical || !seen.insert(n).second) {
          problems.push_back("index " + name + " names record " + std::to_string(n) + " wrongly");
          continue;
        }
        const std::vector<uint8_t>& record = records[static_cast<size_t>(n)];
        if (index != 31 && RecordIsDeleted(record.data())) {
          problems.push_back("index " + name + " names deleted record " + std::to_string(n));
          continue;
        }
        // The key rebuilt from the stored record must equal the key the tree holds for it.
        if (indexes.BuildKey(index, record.data()) != at.Key) {
          problems.push_back("index " + name + " holds a wrong key for record " +
                             std::to_string(n));
        }
      }
    }
    if (indexes.HasPrimaryIndex()) {
      // The free chain: every deleted record once, nothing else, no loop.
      std::set<int32_t> chain;
      // The chain runs from the header's FirstFreeRecord through each deleted record's stored
      // successor until it reaches 0. The set catches loops, so a chain 3 → 5 → 3 is reported as
      // broken at record 3.
      for (int32_t n = table.Header().FirstFreeRecord; n != 0;) {
        if (n < 1 || n > physical || !chain.insert(n).second ||
            !RecordIsDeleted(records[static_cast<size_t>(n)].data())) {
          problems.push_back("the free chain is broken at record " + std::to_string(n));
          break;
        }
        n = RecordNumberOf(records[static_cast<size_t>(n)].data());
      }
      // For example, 10 physical records with 7 live need a chain of exactly 3.
      if (static_cast<int32_t>(chain.size()) != physical - live) {
        problems.push_back("the free chain holds " + std::to_string(chain.size()) +
                           " records, but " + std::to_string(physical - live) + " are deleted");
      }
    }
  });
  table.CloseTable();
  return problems;
}

}  // namespace cairn::tool
