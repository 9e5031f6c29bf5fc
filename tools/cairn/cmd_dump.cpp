#include <iostream>
#include <vector>

#include "engine/files/record_header.h"
#include "tools/cairn/commands.h"
#include "tools/cairn/record_json.h"

namespace cairn::tool {

int DumpCommand(const TArgs& args) {
  TCommandLine command_line(args, TableOptions(), 1, 1);
  std::unique_ptr<TDataFile> table = OpenTable(command_line.Positional()[0], command_line, true);
  std::vector<uint8_t> record(static_cast<size_t>(table->RecordSize()));
  for (int32_t n = 1; n <= table->PhysicalRecordCount(); ++n) {
    table->ReadRecord(n, record.data());
    if (RecordIsDeleted(record.data())) continue;
    std::cout << RecordToJson(*table, n, record.data()).Write() << "\n";
  }
  table->CloseTable();
  return 0;
}

}  // namespace cairn::tool
