// Inserts into one table from 1, 2 and 4 processes at once, through the
// table component with the program's lock settings: the throughput the
// multi-user protocol gives. The worker processes are this program again,
// and share 40,000 posts between them (40,000 from one process, 10,000 each
// from four), so that every run builds a table of the same size: a post
// into a larger table costs more, which is no cost of the protocol. The
// time is that of posting: the workers start, open the table and make their
// records first, then all begin to post together. The summary gives
// the throughput of four processes against one's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "bench/log_workload.h"
#include "engine/core/file_session.h"
#include "engine/dataset/field.h"
#include "engine/table/cairn_session.h"
#include "engine/table/cairn_table.h"
#include "tools/cairn/child_process.h"

namespace cairn::bench {
namespace {

constexpr int kTotalRecords = 40000;
constexpr char kWorkerFlag[] = "--insert-worker";

// A worker: `count` records appended one by one, each posted on its own.
// It says "ready" once its table is open and its records are made, and
// posts when told "go", so that all workers start posting together and the
// time of starting a process is not taken for the time of posting.
int RunWorker(const std::string& path, int count) {
  TEngineScope engine;
  {
    TCairnTable table;
    table.SetTableName(path);
    table.Open();
    std::vector<TLogRecord> records = MakeLogRecords(count, static_cast<uint32_t>(getpid()), 200);
    std::cout << "ready" << std::endl;
    std::string go;
    if (!std::getline(std::cin, go) || go != "go") return 1;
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

void BM_InsertFromProcesses(benchmark::State& state) {
  const int processes = static_cast<int>(state.range(0));
  static TEngineScope engine;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TScratchDir dir;
    std::string path = dir.File("log" + std::to_string(round++));
    CreateTable(path, LogTableDefinition());
    std::vector<std::unique_ptr<tool::TChildProcess>> workers;
    for (int k = 0; k < processes; ++k) {
      workers.push_back(std::make_unique<tool::TChildProcess>(std::vector<std::string>{
          tool::SelfPath(), kWorkerFlag, path, std::to_string(kTotalRecords / processes)}));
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

BENCHMARK(BM_InsertFromProcesses)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void Summarise(const TSummaryReporter& reporter) {
  TSummary summary(reporter);
  TSummaryReporter::TTimes one;
  TSummaryReporter::TTimes four;
  const std::string name = "BM_InsertFromProcesses/";
  const std::string suffix = "/iterations:2/real_time";
  if (reporter.Find(name + "1" + suffix, &one) && reporter.Find(name + "4" + suffix, &four)) {
    double per_second_one = kTotalRecords / one.real * 1000.0;
    double per_second_four = kTotalRecords / four.real * 1000.0;
    summary.Figure("posting from 4 processes against 1 (table component, shared): throughput",
                   FormatNumber(per_second_four / per_second_one, 2) + " × (" +
                       FormatNumber(per_second_four, 0) + " against " +
                       FormatNumber(per_second_one, 0) + " inserts/s)",
                   "—", "goal: 1 or more");
  }
  summary.Print();
}

}  // namespace
}  // namespace cairn::bench

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], cairn::bench::kWorkerFlag) == 0) {
    return cairn::bench::RunWorker(argv[2], std::atoi(argv[3]));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  cairn::bench::TSummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  cairn::bench::Summarise(reporter);
  benchmark::Shutdown();
  return 0;
}
