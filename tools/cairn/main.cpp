// cairn: the engine's command-line tool. Creates tables, shows their headers
// and records, imports records, verifies and repairs tables.
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/cairn_error.h"
#include "engine/core/file_session.h"
#include "engine/table/cairn_session.h"
#include "tools/cairn/commands.h"
#include "tools/cairn/tool_error.h"

namespace {

// Printed on stdout with exit status 0 when "--version" appears before any "--" argument.
constexpr char kVersion[] = "cairn 0.1.0 (Cairn engine 1.21)";

// Printed on stdout with exit 0 for "--help" or "-h", and on stderr with exit status 2 when there
// are no arguments or the command is unknown.
constexpr char kUsage[] =
    "usage: cairn COMMAND [OPTIONS] ARGUMENTS\n"
    "\n"
    "Commands:\n"
    "  create SCHEMA.json TABLE    make a new empty table from a schema; its \"options\"\n"
    "                              \"language_id\" and \"sort_id\" give the table a locale\n"
    "  info TABLE                  show the table's header, fields, indexes and counts (JSON)\n"
    "  dump TABLE [--index NAME] [--filter TEXT [--case-insensitive] [--no-partial]]\n"
    "            [--stats] [--date-format FORMAT]\n"
    "                              write the live records as JSON Lines, in physical order\n"
    "                              or in the order of an index (\"\" for the primary index),\n"
    "                              only those that pass the filter; --stats reports on stderr\n"
    "                              what computing the filter's records cost\n"
    "  import TABLE RECORDS.jsonl  insert each line as a new record [--progress]\n"
    "  edit TABLE --recno N --set FIELD=VALUE ... [--hold SECONDS]\n"
    "                              edit the N-th live record (physical order), holding its\n"
    "                              lock for SECONDS before posting\n"
    "  delete TABLE --recno N      delete the N-th live record (physical order)\n"
    "  stress TABLE --procs N --seconds S [--seed X] [--kills K]\n"
    "                              N processes change the table at random; then check that\n"
    "                              it holds exactly what they committed (and that they\n"
    "                              committed something); TABLE is a new path or a table\n"
    "                              that stress made. --kills K: K times during the run a\n"
    "                              worker is killed (SIGKILL) and another takes its place;\n"
    "                              the change each had under way must be whole or absent\n"
    "  verify TABLE                check the table's files without changing them: one line\n"
    "                              per problem, exit 0 when consistent, 1 when not (a change\n"
    "                              that a writer which died left half made is first rolled\n"
    "                              back, as any user of the table would)\n"
    "  repair TABLE                repair the table (it must be closed everywhere), printing\n"
    "                              every message; a progress bar when stderr is a terminal\n"
    "  lockcheck DIR               check that DIR's file system gives the locks and\n"
    "                              sharing the engine needs\n"
    "\n"
    "TABLE is the path of the table's .dat file (in any letter case) or the path\n"
    "without extension.\n"
    "\n"
    "Options:\n"
    "  --password P   a password for enciphered tables (may be repeated)\n"
    "  --help         show this text\n"
    "  --version      show the version\n"
    "\n"
    "Exit status: 0 success, 1 engine error or failure, 2 usage error.\n";

// One dispatch entry: the exact, case-sensitive command name compared with the first argument, and
// the function that runs the command on the arguments after that name and returns the process exit
// status.
struct TCommand {
  const char* name;
  int (*run)(const cairn::tool::TArgs&);
};

// The lookup scans every entry, so names must stay unique. "stress-worker" and "lockcheck-helper"
// dispatch like any other entry, though kUsage does not list them.
constexpr TCommand kCommands[] = {
    {"create", cairn::tool::CreateCommand},
    {"info", cairn::tool::InfoCommand},
    {"dump", cairn::tool::DumpCommand},
    {"import", cairn::tool::ImportCommand},
    {"edit", cairn::tool::EditCommand},
    {"delete", cairn::tool::DeleteCommand},
    {"stress", cairn::tool::StressCommand},
    {"stress-worker", cairn::tool::StressWorkerCommand},
    {"verify", cairn::tool::VerifyCommand},
    {"repair", cairn::tool::RepairCommand},
    {"lockcheck", cairn::tool::LockCheckCommand},
    {"lockcheck-helper", cairn::tool::LockCheckHelperCommand},
};

}  // namespace

int main(int argc, char** argv) {
  // Drops the program name, so args[0] is the command name.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::cerr << kUsage;
    return cairn::tool::kExitUsage;
  }
  // "--help", "-h" and "--version" are honoured anywhere before a "--" argument, even after the
  // command name, and they win over running the command. For example "cairn dump t --help" prints
  // the usage, while "cairn import t -- --help" runs import.
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--version") {
      std::cout << kVersion << "\n";
      return 0;
    }
  }
  const TCommand* command = nullptr;
  // The loop does not break on a match; with unique names at most one entry matches.
  for (const TCommand& candidate : kCommands) {
    if (args[0] == candidate.name) command = &candidate;
  }
  if (command == nullptr) {
    std::cerr << "cairn: unknown command '" << args[0] << "'\n" << kUsage;
    return cairn::tool::kExitUsage;
  }
  // The engine starts only after the usage checks, so bad command lines never start it.
  // sessions_done is declared after the engine, so its destructor runs first: the session list is
  // shut down before the engine scope ends, on every return and every caught exception.
  cairn::TEngineScope engine;
  // Sessions made by table components go before the engine does.
  struct TSessionsDone {
    ~TSessionsDone() { cairn::TCairnSessionList::Shutdown(); }
  } sessions_done;
  try {
    // The command's return value becomes the exit status. The handlers go from most specific to
    // most general: tool errors carry their own status, and engine errors and any other
    // std::exception give status 1.
    return command->run(std::vector<std::string>(args.begin() + 1, args.end()));
  } catch (const cairn::tool::TToolError& e) {
    std::cerr << "cairn " << command->name << ": " << e.what() << "\n";
    // Only usage errors (status 2) add the hint to run "cairn --help".
    if (e.ExitStatus() == cairn::tool::kExitUsage) std::cerr << "Try 'cairn --help'.\n";
    return e.ExitStatus();
  } catch (const cairn::ECairnEngineError& e) {
    // Engine errors are printed as their message alone, without the "cairn COMMAND:" prefix the
    // other handlers add.
    std::cerr << e.what() << "\n";
    return cairn::tool::kExitFailure;
  } catch (const std::exception& e) {
    std::cerr << "cairn " << command->name << ": " << e.what() << "\n";
    return cairn::tool::kExitFailure;
  }
}
