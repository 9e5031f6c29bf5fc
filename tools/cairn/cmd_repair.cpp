// cairn repair TABLE: repairs a closed table through the table component's
// RepairTable, printing every message on stdout and the progress as a bar on
// stderr (when it is a terminal). Exit 0 when the repair ran to its end,
// whether or not it found something; an engine error ends it with 1.
#include <iostream>

#include "engine/core/file_session.h"
#include "engine/table/cairn_table.h"
#include "tools/cairn/commands.h"
#include "tools/cairn/progress_bar.h"

namespace cairn::tool {

int RepairCommand(const TArgs& args) {
  TCommandLine command_line(args, TableOptions(), 1, 1);
  for (const std::string& password : command_line.Values("--password"))
    TFileSession::Current()->Passwords().Add(password);
  TProgressBar progress(true, 100, "repair");
  TCairnTable table;
  table.SetTableName(command_line.Positional()[0]);
  table.OnRepairLog = [](TCairnTable&, const std::string& message) {
    std::cout << message << "\n" << std::flush;
  };
  table.OnRepairProgress = [&progress](TCairnTable&, int, uint16_t percent_done) {
    progress.Update(percent_done);
  };
  table.RepairTable();
  progress.Finish();
  return 0;
}

}  // namespace cairn::tool
