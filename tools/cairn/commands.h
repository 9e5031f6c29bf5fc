// The commands of the cairn tool. Each takes the words after its name and
// returns the process exit status; errors are raised (ECairnEngineError,
// TToolError) and reported by main.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/files/data_file.h"
#include "tools/cairn/command_line.h"

namespace cairn::tool {

using TArgs = std::vector<std::string>;

int CreateCommand(const TArgs& args);
int InfoCommand(const TArgs& args);
int DumpCommand(const TArgs& args);
int ImportCommand(const TArgs& args);
int EditCommand(const TArgs& args);
int DeleteCommand(const TArgs& args);
int StressCommand(const TArgs& args);
int StressWorkerCommand(const TArgs& args);
int VerifyCommand(const TArgs& args);
int RepairCommand(const TArgs& args);
int LockCheckCommand(const TArgs& args);
int LockCheckHelperCommand(const TArgs& args);

// Options every command that opens a table accepts.
std::vector<TOptionRule> TableOptions(std::vector<TOptionRule> extra = {});

// Adds the --password values to the session and opens TABLE (the .dat path in
// any letter case, or the table's path without extension).
std::unique_ptr<TDataFile> OpenTable(const std::string& table, const TCommandLine& command_line,
                                     bool read_only);

}  // namespace cairn::tool
