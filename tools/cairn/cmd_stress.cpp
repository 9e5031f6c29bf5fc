// "cairn stress": several processes change one table at once through the
// table component, each logging what it committed; afterwards the table must
// hold exactly what the logs say, and its structure must be consistent.
//
// Every record carries a Version: an edit reads it and writes it plus one
// under the record's lock, so the edits of one record are totally ordered
// and the expected final content is, per record, the value of its highest
// version (or nothing after a delete). A lost update shows as a mismatch.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

#include "engine/core/cairn_error.h"
#include "engine/core/file_system.h"
#include "engine/dataset/field.h"
#include "engine/files/field_types.h"
#include "engine/files/record_header.h"
#include "engine/files/table_creator.h"
#include "engine/files/table_file_names.h"
#include "engine/files/table_verifier.h"
#include "engine/table/cairn_session.h"
#include "engine/table/cairn_table.h"
#include "tools/cairn/child_process.h"
#include "tools/cairn/commands.h"
#include "tools/cairn/tool_error.h"

namespace cairn::tool {
namespace {

using TClock = std::chrono::steady_clock;

uint64_t Fnv1a(const std::string& bytes) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : bytes)
    hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

struct TRow {
  int64_t version = 0;
  std::string value;
  uint64_t memo_hash = Fnv1a("");
  size_t memo_length = 0;
};

TTableDef StressTableDefinition() {
  TTableDef def;
  def.fields = {MakeFieldDef("ID", TypeInteger, 0, SubAutoInc),
                MakeFieldDef("Version", TypeInteger), MakeFieldDef("Value", TypeString, 40),
                MakeFieldDef("Memo", TypeBlob, 0, SubMemo)};
  TTableIndexDef primary;
  primary.fields = {"ID"};
  def.primary = primary;
  def.indexes = {MakeIndexDef("Value", {"Value"}, false, true, 3)};
  return def;
}

// Whether `table` (open) has the fields of StressTableDefinition, which the
// workers and the check rely on.
bool HasStressFields(TCairnTable& table) {
  const std::vector<std::pair<const char*, TFieldType>> wanted = {
      {"ID", ftAutoInc}, {"Version", ftInteger}, {"Value", ftString}, {"Memo", ftMemo}};
  if (table.FieldCount() != static_cast<int>(wanted.size())) return false;
  for (const auto& [name, type] : wanted) {
    TField* field = table.FindField(name);
    if (field == nullptr || field->DataType() != type) return false;
  }
  return true;
}

std::string RandomText(std::mt19937& random, size_t length) {
  std::string text(length, ' ');
  for (char& c : text)
    c = static_cast<char>('a' + random() % 26);
  return text;
}

// The table's content: ID -> row, read through the data file.
std::map<int64_t, TRow> ReadContent(TCairnTable& table) {
  std::map<int64_t, TRow> rows;
  table.First();
  for (; !table.Eof(); table.Next()) {
    TRow row;
    row.version = table.FieldByName("Version").AsInteger();
    row.value = table.FieldByName("Value").AsString();
    std::string memo = table.FieldByName("Memo").AsString();
    row.memo_hash = Fnv1a(memo);
    row.memo_length = memo.size();
    rows[table.FieldByName("ID").AsInteger()] = row;
  }
  return rows;
}

// ---------------------------------------------------------------------------
// Worker

struct TWorkerStats {
  int64_t operations = 0;
  int64_t lock_waits = 0;
  int64_t lock_failures = 0;
};

class TStressWorker {
 public:
  TStressWorker(const std::string& path, uint32_t seed, std::ostream& log)
      : random_(seed), log_(log) {
    table_.SetTableName(path);
    table_.Open();
  }
  ~TStressWorker() { table_.Close(); }

  void Run(double seconds) {
    auto deadline = TClock::now() + std::chrono::duration<double>(seconds);
    while (TClock::now() < deadline) {
      table_.Refresh();
      int choice = static_cast<int>(random_() % 10);
      if (choice < 4 || table_.RecordCount() == 0) {
        Insert();
      } else if (choice < 8) {
        Change(false);
      } else {
        Change(true);
      }
    }
    log_ << "stats " << stats_.operations << " " << stats_.lock_waits << " " << stats_.lock_failures
         << "\n";
  }

 private:
  void WriteRow(int64_t version) {
    table_.FieldByName("Version").SetAsInteger(version);
    table_.FieldByName("Value").SetAsString(RandomText(random_, 1 + random_() % 30));
    memo_ = RandomText(random_, random_() % 3 == 0 ? 0 : random_() % 2000);
    table_.FieldByName("Memo").SetAsString(memo_);
  }

  void Log(const char* what) {
    log_ << what << " " << table_.FieldByName("ID").AsInteger() << " "
         << table_.FieldByName("Version").AsInteger() << " " << Fnv1a(memo_) << " " << memo_.size()
         << " " << table_.FieldByName("Value").AsString() << "\n";
    log_.flush();
    ++stats_.operations;
  }

  void Insert() {
    table_.Append();
    WriteRow(0);
    table_.Post();
    Log("insert");
  }

  void Change(bool remove) {
    int count = table_.RecordCount();
    if (count == 0) return;
    table_.SetRecNo(1 + static_cast<int>(random_() % static_cast<uint32_t>(count)));
    auto started = TClock::now();
    try {
      if (remove) {
        int64_t id = table_.FieldByName("ID").AsInteger();
        table_.Delete();
        log_ << "delete " << id << "\n";
        log_.flush();
        ++stats_.operations;
      } else {
        table_.Edit();
        WriteRow(table_.FieldByName("Version").AsInteger() + 1);
        table_.Post();
        Log("edit");
      }
    } catch (const ECairnEngineError& e) {
      if (table_.State() != dsBrowse) table_.Cancel();
      // Another process holds the record, or deleted it meanwhile.
      if (e.ErrorCode() == kErrRecordInUse) {
        ++stats_.lock_failures;
      } else if (e.ErrorCode() != kErrRecordNotFound) {
        throw;
      }
    }
    if (TClock::now() - started > std::chrono::milliseconds(50)) ++stats_.lock_waits;
  }

  TCairnTable table_;
  std::mt19937 random_;
  std::ostream& log_;
  std::string memo_;
  TWorkerStats stats_;
};

double ParseSeconds(const TCommandLine& command_line) {
  try {
    return std::stod(command_line.Value("--seconds", "10"));
  } catch (const std::exception&) {
    UsageError("--seconds needs a number");
  }
}

}  // namespace

int StressWorkerCommand(const TArgs& args) {
  TCommandLine command_line(
      args,
      TableOptions({{"--seconds", true, false}, {"--seed", true, false}, {"--log", true, false}}),
      1, 1);
  std::ofstream log(command_line.Value("--log"));
  if (!log) Failure("cannot write " + command_line.Value("--log"));
  TStressWorker worker(command_line.Positional()[0],
                       static_cast<uint32_t>(std::stoul(command_line.Value("--seed", "1"))), log);
  worker.Run(ParseSeconds(command_line));
  return 0;
}

int StressCommand(const TArgs& args) {
  TCommandLine command_line(
      args,
      TableOptions({{"--procs", true, false}, {"--seconds", true, false}, {"--seed", true, false}}),
      1, 1);
  const std::string& path = command_line.Positional()[0];
  int procs = 0;
  uint32_t seed = 0;
  try {
    procs = std::stoi(command_line.Value("--procs", "4"));
    seed = static_cast<uint32_t>(std::stoul(command_line.Value("--seed", "1")));
  } catch (const std::exception&) {
    UsageError("--procs and --seed need numbers");
  }
  if (procs < 1 || procs > 64) UsageError("--procs must be 1 to 64");
  double seconds = ParseSeconds(command_line);

  TFileSystem& fs = TFileSystem::Current();
  if (!fs.Exists(fs.ResolveName(ComposeTableFileName(path, ".DAT")))) {
    CreateTable(path, StressTableDefinition());
  }
  std::map<int64_t, TRow> expected;
  {
    TCairnTable table;
    table.SetTableName(path);
    table.Open();
    if (!HasStressFields(table)) {
      UsageError(path +
                 " has other fields: stress needs a new path or a table that stress "
                 "made itself");
    }
    expected = ReadContent(table);
    table.Close();
  }

  // The workers: this program again, one process each.
  std::string logs = ComposeTableFileName(path, "") + ".stress";
  std::vector<std::unique_ptr<TChildProcess>> workers;
  auto started = TClock::now();
  for (int k = 0; k < procs; ++k) {
    workers.push_back(std::make_unique<TChildProcess>(std::vector<std::string>{
        SelfPath(), "stress-worker", path, "--seconds", std::to_string(seconds), "--seed",
        std::to_string(seed + static_cast<uint32_t>(k)), "--log",
        logs + std::to_string(k) + ".log"}));
  }
  bool workers_ok = true;
  for (auto& worker : workers) {
    worker->CloseInput();
    std::string output = worker->ReadAll();
    if (worker->Wait() != 0) {
      workers_ok = false;
      std::cerr << "a worker failed: " << output;
    }
  }
  double elapsed = std::chrono::duration<double>(TClock::now() - started).count();

  // What the workers committed. The logs of different workers are read one
  // after the other, so the events of one record are not in time order:
  // inserts and the highest version of each record decide, deletes are final.
  TWorkerStats total;
  std::map<int64_t, TRow> changed;
  std::vector<int64_t> deleted;
  for (int k = 0; k < procs; ++k) {
    std::string log_name = logs + std::to_string(k) + ".log";
    std::ifstream log(log_name);
    for (std::string line; std::getline(log, line);) {
      std::istringstream words(line);
      std::string what;
      words >> what;
      if (what == "stats") {
        TWorkerStats s;
        words >> s.operations >> s.lock_waits >> s.lock_failures;
        total.operations += s.operations;
        total.lock_waits += s.lock_waits;
        total.lock_failures += s.lock_failures;
        continue;
      }
      int64_t id = 0;
      words >> id;
      if (what == "delete") {
        deleted.push_back(id);
        continue;
      }
      TRow row;
      words >> row.version >> row.memo_hash >> row.memo_length;
      std::getline(words >> std::ws, row.value);
      auto it = changed.find(id);
      if (it == changed.end() || row.version > it->second.version) changed[id] = row;
    }
    std::remove(log_name.c_str());
  }
  for (const auto& [id, row] : changed) {
    auto it = expected.find(id);
    if (it == expected.end() || row.version > it->second.version) expected[id] = row;
  }
  for (int64_t id : deleted)
    expected.erase(id);

  TCairnTable table;
  table.SetTableName(path);
  table.Open();
  std::map<int64_t, TRow> actual = ReadContent(table);
  table.Close();
  int differences = 0;
  for (const auto& [id, row] : expected) {
    auto it = actual.find(id);
    if (it == actual.end()) {
      std::cerr << "record " << id << " is missing\n";
      ++differences;
    } else if (it->second.version != row.version || it->second.value != row.value ||
               it->second.memo_hash != row.memo_hash) {
      std::cerr << "record " << id << " holds version " << it->second.version
                << ", expected version " << row.version << "\n";
      ++differences;
    }
  }
  for (const auto& [id, row] : actual) {
    if (expected.count(id) == 0) {
      std::cerr << "record " << id << " should not be there\n";
      ++differences;
    }
  }
  TDataFile checked;
  checked.SetTableName(path);
  std::vector<std::string> problems = TTableVerifier(checked).Run();
  for (const std::string& problem : problems)
    std::cerr << problem << "\n";

  // Workers that committed nothing have tested nothing.
  if (total.operations == 0) std::cerr << "the workers committed no operation\n";

  std::printf(
      "{\"processes\":%d,\"seconds\":%.1f,\"operations\":%lld,\"lock_waits\":%lld,"
      "\"lock_retries_10258\":%lld,\"throughput\":%.1f,\"records\":%zu,\"differences\":%d,"
      "\"structure_problems\":%zu}\n",
      procs, elapsed, static_cast<long long>(total.operations),
      static_cast<long long>(total.lock_waits), static_cast<long long>(total.lock_failures),
      elapsed > 0 ? static_cast<double>(total.operations) / elapsed : 0.0, actual.size(),
      differences, problems.size());
  return workers_ok && total.operations > 0 && differences == 0 && problems.empty() ? 0
                                                                                    : kExitFailure;
}

}  // namespace cairn::tool
