// "cairn stress": several processes change one table at once through the
// table component, each logging what it committed; afterwards the table must
// hold exactly what the logs say, and its structure must be consistent.
//
// Every record carries a Version: an edit reads it and writes it plus one
// under the record's lock, so the edits of one record are totally ordered
// and the expected final content is, per record, the value of its highest
// version (or nothing after a delete). A lost update shows as a mismatch.
//
// With --kills, workers are killed (SIGKILL) at random moments and replaced.
// Each worker logs a change before it posts it too ("pending ..."), so that
// the change a killed worker had under way is known: it must be in the
// table whole, or not at all.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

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

  void LogRow(const std::string& what, int64_t id) {
    log_ << what << " " << id << " " << table_.FieldByName("Version").AsInteger() << " "
         << Fnv1a(memo_) << " " << memo_.size() << " " << table_.FieldByName("Value").AsString()
         << "\n";
    log_.flush();
  }

  void Log(const char* what) {
    LogRow(what, table_.FieldByName("ID").AsInteger());
    ++stats_.operations;
  }

  void Insert() {
    table_.Append();
    WriteRow(0);
    // The ID comes with the post: an insert under way is known by its row.
    LogRow("pending insert", 0);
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
        log_ << "pending delete " << id << "\n";
        log_.flush();
        table_.Delete();
        log_ << "delete " << id << "\n";
        log_.flush();
        ++stats_.operations;
      } else {
        table_.Edit();
        WriteRow(table_.FieldByName("Version").AsInteger() + 1);
        LogRow("pending edit", table_.FieldByName("ID").AsInteger());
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

void ReadRow(std::istream& words, TRow& row) {
  words >> row.version >> row.memo_hash >> row.memo_length;
  std::getline(words >> std::ws, row.value);
}

bool SameRow(const TRow& a, const TRow& b) {
  return a.version == b.version && a.value == b.value && a.memo_hash == b.memo_hash;
}

// A change a killed worker had under way: "insert" (id 0: not known yet),
// "edit" or "delete", and the row it would leave.
struct TPendingChange {
  std::string what;
  int64_t id = 0;
  TRow row;
};

// Each change under way may be in the table, whole, or not at all:
// `expected` takes those that are. Returns how many are there in part.
int AcceptChangesUnderWay(const std::vector<TPendingChange>& under_way,
                          const std::map<int64_t, TRow>& actual,
                          std::map<int64_t, TRow>& expected) {
  int partial = 0;
  for (const TPendingChange& change : under_way) {
    if (change.what == "delete") {
      if (actual.count(change.id) == 0) expected.erase(change.id);
      continue;
    }
    if (change.what == "edit") {
      auto found = actual.find(change.id);
      auto old = expected.find(change.id);
      if (found == actual.end() || old == expected.end()) continue;
      if (SameRow(found->second, change.row) && old->second.version < change.row.version) {
        expected[change.id] = change.row;
      } else if (found->second.version == change.row.version &&
                 !SameRow(found->second, change.row) && old->second.version < change.row.version) {
        std::cerr << "record " << change.id << " holds part of an edit under way\n";
        ++partial;
      }
      continue;
    }
    // An insert: one record nobody logged, that holds the row whole.
    for (const auto& [id, row] : actual) {
      if (expected.count(id) == 0 && SameRow(row, change.row)) {
        expected[id] = row;
        break;
      }
    }
  }
  return partial;
}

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
  TCommandLine command_line(args,
                            TableOptions({{"--procs", true, false},
                                          {"--seconds", true, false},
                                          {"--seed", true, false},
                                          {"--kills", true, false}}),
                            1, 1);
  const std::string& path = command_line.Positional()[0];
  int procs = 0;
  uint32_t seed = 0;
  int kills = 0;
  try {
    procs = std::stoi(command_line.Value("--procs", "4"));
    seed = static_cast<uint32_t>(std::stoul(command_line.Value("--seed", "1")));
    kills = std::stoi(command_line.Value("--kills", "0"));
  } catch (const std::exception&) {
    UsageError("--procs, --seed and --kills need numbers");
  }
  if (procs < 1 || procs > 64) UsageError("--procs must be 1 to 64");
  if (kills < 0 || kills > 100000) UsageError("--kills must be 0 to 100000");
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

  // The workers: this program again, one process each; a killed one is
  // replaced by a new one with a log of its own.
  std::string logs = ComposeTableFileName(path, "") + ".stress";
  std::vector<std::unique_ptr<TChildProcess>> workers;
  int next_log = 0;
  auto started = TClock::now();
  auto start_worker = [&](double run_seconds) {
    const int k = next_log++;
    return std::make_unique<TChildProcess>(std::vector<std::string>{
        SelfPath(), "stress-worker", path, "--seconds", std::to_string(run_seconds), "--seed",
        std::to_string(seed + static_cast<uint32_t>(k)), "--log",
        logs + std::to_string(k) + ".log"});
  };
  for (int k = 0; k < procs; ++k)
    workers.push_back(start_worker(seconds));
  bool workers_ok = true;
  std::mt19937 killer(seed ^ 0x5EED5EEDu);
  std::vector<double> kill_times;
  for (int i = 0; i < kills; ++i)
    kill_times.push_back(seconds * (0.05 + 0.85 * (killer() % 10000) / 10000.0));
  std::sort(kill_times.begin(), kill_times.end());
  for (double at : kill_times) {
    std::this_thread::sleep_until(
        started + std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(at)));
    std::unique_ptr<TChildProcess>& victim = workers[killer() % workers.size()];
    victim->Kill();
    victim->CloseInput();
    victim->ReadAll();
    victim->Wait();
    victim = start_worker(std::max(0.1, seconds - at));
  }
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
  // A log that ends with a pending change is that of a killed worker.
  TWorkerStats total;
  std::map<int64_t, TRow> changed;
  std::vector<int64_t> deleted;
  std::vector<TPendingChange> under_way;
  for (int k = 0; k < next_log; ++k) {
    std::string log_name = logs + std::to_string(k) + ".log";
    std::ifstream log(log_name);
    std::optional<TPendingChange> pending;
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
      if (what == "pending") {
        // A change that failed is followed by the next one's line.
        TPendingChange change;
        words >> change.what >> change.id;
        if (change.what != "delete") ReadRow(words, change.row);
        pending = change;
        continue;
      }
      pending.reset();
      int64_t id = 0;
      words >> id;
      if (what == "delete") {
        deleted.push_back(id);
        continue;
      }
      TRow row;
      ReadRow(words, row);
      auto it = changed.find(id);
      if (it == changed.end() || row.version > it->second.version) changed[id] = row;
    }
    if (pending) under_way.push_back(*pending);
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
  int partial = AcceptChangesUnderWay(under_way, actual, expected);
  int differences = partial;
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
      "{\"processes\":%d,\"seconds\":%.1f,\"kills\":%d,\"operations\":%lld,"
      "\"lock_waits\":%lld,\"lock_retries_10258\":%lld,\"throughput\":%.1f,\"records\":%zu,"
      "\"differences\":%d,\"structure_problems\":%zu}\n",
      procs, elapsed, kills, static_cast<long long>(total.operations),
      static_cast<long long>(total.lock_waits), static_cast<long long>(total.lock_failures),
      elapsed > 0 ? static_cast<double>(total.operations) / elapsed : 0.0, actual.size(),
      differences, problems.size());
  return workers_ok && total.operations > 0 && differences == 0 && problems.empty() ? 0
                                                                                    : kExitFailure;
}

}  // namespace cairn::tool
