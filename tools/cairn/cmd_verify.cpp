// cairn verify TABLE: the read-only check of a table's three files, one line
// per problem on stdout; exit 0 when the table is consistent, 1 when not.
#include <iostream>

#include "engine/core/file_session.h"
#include "engine/files/table_verifier.h"
#include "tools/cairn/commands.h"
#include "tools/cairn/tool_error.h"

namespace cairn::tool {

int VerifyCommand(const TArgs& args) {
  TCommandLine command_line(args, TableOptions(), 1, 1);
  for (const std::string& password : command_line.Values("--password"))
    TFileSession::Current()->Passwords().Add(password);
  TDataFile table;
  table.SetTableName(command_line.Positional()[0]);
  std::vector<std::string> problems = TTableVerifier(table).Run();
  for (const std::string& problem : problems)
    std::cout << problem << "\n";
  return problems.empty() ? 0 : kExitFailure;
}

}  // namespace cairn::tool
