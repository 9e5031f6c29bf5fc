/*
 * Shared steps for commands that open a table. TableOptions appends a "--password" rule to a
 * command's own option rules. OpenTable registers every --password value with the current file
 * session before opening, and the caller owns the returned TDataFile.
 */
#include "engine/core/file_session.h"
#include "tools/cairn/commands.h"

namespace cairn::tool {

std::vector<TOptionRule> TableOptions(std::vector<TOptionRule> extra) {
  extra.push_back(TOptionRule{"--password", true, true});
  return extra;
}

std::unique_ptr<TDataFile> OpenTable(const std::string& table, const TCommandLine& command_line,
                                     bool read_only) {
  for (const std::string& password : command_line.Values("--password")) {
    TFileSession::Current()->Passwords().Add(password);
  }
  auto file = std::make_unique<TDataFile>();
  file->SetTableName(table);
  file->SetReadOnly(read_only);
  file->OpenTable();
  return file;
}

}  // namespace cairn::tool
