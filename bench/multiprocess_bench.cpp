// Inserts into one table from 1, 2 and 4 processes at once, through the
// table component with the program's lock settings: the throughput the
// multi-user protocol gives. The worker processes are this program again,
// and share 40,000 posts between them (40,000 from one process, 10,000 each
// from four), so that every run builds a table of the same size: a post
// into a larger table costs more, which is no cost of the protocol. The
// time is that of posting: the workers start, open the table and make their
// records first, then all begin to post together. The same runs into one
// SQLite file (WAL mode, one insert per transaction, waiting when the file
// is locked) show what the comparison engine makes of several writers. The
// summary gives the throughput of four processes against one's, of ours
// and of SQLite's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "bench/log_workload.h"
#include "bench/sqlite_log_store.h"
#include "engine/core/file_session.h"
#include "engine/dataset/field.h"
#include "engine/table/cairn_session.h"
#include "engine/table/cairn_table.h"
#include "tools/cairn/child_process.h"

namespace cairn::bench {
namespace {

constexpr int kTotalRecords = 40000;
constexpr char kWorkerFlag[] = "--insert-worker";
constexpr char kSqliteWorkerFlag[] = "--sqlite-insert-worker";
constexpr size_t kDescriptionBytes = 200;

// Every worker says "ready" once its table is open and its records are
// made, and posts when told "go", so that all workers start posting together
// and the time of starting a process is not taken for the time of posting.
bool ReadyAndGo() {
  std::cout << "ready" << std::endl;
  std::string go;
  return std::getline(std::cin, go) && go == "go";
}

// A worker of ours: `count` records appended one by one, each posted on its
// own.
int RunWorker(const std::string& path, int count) {
  TEngineScope engine;
  {
    TCairnTable table;
    table.SetTableName(path);
    table.Open();
    std::vector<TLogRecord> records =
        MakeLogRecords(count, static_cast<uint32_t>(getpid()), kDescriptionBytes);
    if (!ReadyAndGo()) return 1;
    for (const TLogRecord& record : records) {
      table.Append();
      table.FieldByName("Title").SetAsString(record.title);
      table.FieldByName("Priority").SetAsInteger(record.priority);
      table.FieldByName("User").SetAsString(record.user);
      table.FieldByName("Description").SetAsString(record.description);
      table.Post();
    }
    table.Close();
  }
  TCairnSessionList::Shutdown();
  return 0;
}

// An SQLite worker: the same records, each inserted in a transaction of its
// own. Worker `k` of the run takes the IDs from k * count + 1, as our ID
// field numbers each process's records apart.
int RunSqliteWorker(const std::string& path, int count, int k) {
  TSqliteLogStore store(path);
  std::vector<TLogRecord> records =
      MakeLogRecords(count, static_cast<uint32_t>(getpid()), kDescriptionBytes);
  for (TLogRecord& record : records)
    record.id += k * count;
  if (!ReadyAndGo()) return 1;
  for (const TLogRecord& record : records)
    store.Insert(record);
  return 0;
}

// The command line of worker `k` of `processes`.
using TWorkerCommand = std::vector<std::string> (*)(const std::string& path, int processes, int k);

std::vector<std::string> OurWorker(const std::string& path, int processes, int) {
  return {tool::SelfPath(), kWorkerFlag, path, std::to_string(kTotalRecords / processes)};
}

std::vector<std::string> SqliteWorker(const std::string& path, int processes, int k) {
  return {tool::SelfPath(), kSqliteWorkerFlag, path, std::to_string(kTotalRecords / processes),
          std::to_string(k)};
}

void InsertFromProcesses(benchmark::State& state, bool sqlite) {
  const int processes = static_cast<int>(state.range(0));
  static TEngineScope engine;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TScratchDir dir;
    std::string path = dir.File("log" + std::to_string(round++));
    if (sqlite) {
      TSqliteLogStore created(path);
    } else {
      CreateTable(path, LogTableDefinition());
    }
    TWorkerCommand command = sqlite ? SqliteWorker : OurWorker;
    std::vector<std::unique_ptr<tool::TChildProcess>> workers;
    for (int k = 0; k < processes; ++k) {
      workers.push_back(std::make_unique<tool::TChildProcess>(command(path, processes, k)));
    }
    for (auto& worker : workers) {
      if (worker->ReadLine() != "ready") state.SkipWithError("a worker did not start");
    }
    state.ResumeTiming();
    for (auto& worker : workers)
      worker->WriteLine("go");
    for (auto& worker : workers) {
      worker->CloseInput();
      worker->ReadAll();
      if (worker->Wait() != 0) state.SkipWithError("a worker failed");
    }
  }
  state.counters["records"] = kTotalRecords;
  state.counters["inserts_per_second"] = benchmark::Counter(
      static_cast<double>(kTotalRecords) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

void BM_InsertFromProcesses(benchmark::State& state) {
  InsertFromProcesses(state, false);
}
void BM_SqliteInsertFromProcesses(benchmark::State& state) {
  InsertFromProcesses(state, true);
}

BENCHMARK(BM_InsertFromProcesses)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SqliteInsertFromProcesses)
    ->Arg(1)
    ->Arg(4)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// "0.93 × (43528 against 46157 inserts/s)": four processes' throughput
// against one's, from the runs of `benchmark`; empty when either is missing.
std::string FourAgainstOne(const TSummaryReporter& reporter, const std::string& benchmark) {
  TSummaryReporter::TTimes one;
  TSummaryReporter::TTimes four;
  const std::string suffix = "/iterations:2/real_time";
  if (!reporter.Find(benchmark + "/1" + suffix, &one) ||
      !reporter.Find(benchmark + "/4" + suffix, &four)) {
    return "";
  }
  double per_second_one = kTotalRecords / one.real * 1000.0;
  double per_second_four = kTotalRecords / four.real * 1000.0;
  return FormatNumber(per_second_four / per_second_one, 2) + " × (" +
         FormatNumber(per_second_four, 0) + " against " + FormatNumber(per_second_one, 0) +
         " inserts/s)";
}

void Summarise(const TSummaryReporter& reporter) {
  TSummary summary(reporter);
  std::string ours = FourAgainstOne(reporter, "BM_InsertFromProcesses");
  std::string theirs = FourAgainstOne(reporter, "BM_SqliteInsertFromProcesses");
  if (!ours.empty()) {
    summary.Figure("posting from 4 processes against 1 (table component, shared): throughput", ours,
                   theirs.empty() ? "—" : theirs, "goal: 1 or more");
  }
  summary.Print();
}

}  // namespace
}  // namespace cairn::bench

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], cairn::bench::kWorkerFlag) == 0) {
    return cairn::bench::RunWorker(argv[2], std::atoi(argv[3]));
  }
  if (argc == 5 && std::strcmp(argv[1], cairn::bench::kSqliteWorkerFlag) == 0) {
    return cairn::bench::RunSqliteWorker(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  cairn::bench::TSummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  cairn::bench::Summarise(reporter);
  benchmark::Shutdown();
  return 0;
}
