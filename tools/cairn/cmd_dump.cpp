#include <iostream>
#include <vector>

#include "engine/core/code_page.h"
#include "engine/files/record_header.h"
#include "tools/cairn/commands.h"
#include "tools/cairn/record_json.h"

namespace cairn::tool {
namespace {

void Print(TDataFile& table, int32_t n, const uint8_t* record) {
  std::cout << RecordToJson(table, n, record).Write() << "\n";
}

// Live records in physical order.
void DumpPhysical(TDataFile& table) {
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  for (int32_t n = 1; n <= table.PhysicalRecordCount(); ++n) {
    table.ReadRecord(n, record.data());
    if (!RecordIsDeleted(record.data())) Print(table, n, record.data());
  }
}

// Records in the order of an index, walking its leaves.
void DumpIndex(TDataFile& table, int index) {
  TIndexTree& tree = table.Indexes().Tree(index);
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  TIndexPosition at;
  // Each step is an operation of its own: it sees other users' changes.
  auto step = [&](bool first) {
    return table.RunOperation([&] { return first ? tree.First(at) : tree.Next(at); });
  };
  for (bool ok = step(true); ok; ok = step(false)) {
    table.ReadRecordAlongIndex(tree, at, true, record.data());
    Print(table, at.RecordNo, record.data());
  }
}

}  // namespace

int DumpCommand(const TArgs& args) {
  TCommandLine command_line(args, TableOptions({{"--index", true, false}}), 1, 1);
  std::unique_ptr<TDataFile> table = OpenTable(command_line.Positional()[0], command_line, true);
  if (!command_line.Has("--index")) {
    DumpPhysical(*table);
  } else {
    TIndexFile& indexes = table->Indexes();
    indexes.SelectIndex(Utf8ToCp1252(command_line.Value("--index")));
    if (indexes.IsNaturalOrder()) {
      DumpPhysical(*table);
    } else {
      DumpIndex(*table, indexes.CurrentIndex());
    }
  }
  table->CloseTable();
  return 0;
}

}  // namespace cairn::tool
