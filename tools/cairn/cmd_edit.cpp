// "cairn edit" and "cairn delete": one record changed through the table
// component, with the program's lock settings; used to try out locking
// between processes.
#include <chrono>
#include <iostream>
#include <thread>

#include "engine/dataset/field.h"
#include "engine/table/cairn_session.h"
#include "engine/table/cairn_table.h"
#include "tools/cairn/commands.h"
#include "tools/cairn/tool_error.h"

namespace cairn::tool {
namespace {

// Opens the table component and stands on the `recno`-th live record in
// physical order.
void OpenOnRecord(TCairnTable& table, const std::string& path, const TCommandLine& command_line) {
  for (const std::string& password : command_line.Values("--password")) {
    TCairnSessionList::Instance().DefaultSession().AddPassword(password);
  }
  long recno = 0;
  try {
    recno = std::stol(command_line.Value("--recno"));
  } catch (const std::exception&) {
    UsageError("--recno needs a record number");
  }
  if (recno < 1) UsageError("--recno needs a record number from 1");
  table.SetTableName(path);
  table.Open();
  // The physical number of the recno-th live record.
  int32_t wanted = 0;
  long live = 0;
  std::vector<uint8_t> record(static_cast<size_t>(table.Handle()->RecordSize()));
  for (int32_t n = 1; n <= table.Handle()->PhysicalRecordCount() && wanted == 0; ++n) {
    table.Handle()->ReadRecord(n, record.data());
    if (record[0] == 0 && ++live == recno) wanted = n;
  }
  if (wanted == 0) Failure("the table has no live record " + std::to_string(recno));
  for (table.First(); !table.Eof(); table.Next()) {
    if (table.PhysicalRecordNo() == wanted) return;
  }
  Failure("record " + std::to_string(recno) + " is not in the table's order");
}

}  // namespace

int EditCommand(const TArgs& args) {
  TCommandLine command_line(
      args,
      TableOptions({{"--recno", true, false}, {"--set", true, true}, {"--hold", true, false}}), 1,
      1);
  if (!command_line.Has("--recno")) UsageError("--recno is required");
  double hold = 0;
  if (command_line.Has("--hold")) {
    try {
      hold = std::stod(command_line.Value("--hold"));
    } catch (const std::exception&) {
      UsageError("--hold needs a number of seconds");
    }
  }
  TCairnTable table;
  OpenOnRecord(table, command_line.Positional()[0], command_line);
  table.Edit();
  for (const std::string& assignment : command_line.Values("--set")) {
    size_t eq = assignment.find('=');
    if (eq == std::string::npos) UsageError("--set needs FIELD=VALUE");
    TField& field = table.FieldByName(assignment.substr(0, eq));
    std::string value = assignment.substr(eq + 1);
    if (value.empty()) {
      field.Clear();
    } else {
      field.SetAsString(value);
    }
  }
  // The record stays locked while held, so that another process can meet
  // the lock.
  std::cout << "editing" << std::endl;
  if (hold > 0) std::this_thread::sleep_for(std::chrono::duration<double>(hold));
  table.Post();
  table.Close();
  return 0;
}

int DeleteCommand(const TArgs& args) {
  TCommandLine command_line(args, TableOptions({{"--recno", true, false}}), 1, 1);
  if (!command_line.Has("--recno")) UsageError("--recno is required");
  TCairnTable table;
  OpenOnRecord(table, command_line.Positional()[0], command_line);
  table.Delete();
  table.Close();
  return 0;
}

}  // namespace cairn::tool
