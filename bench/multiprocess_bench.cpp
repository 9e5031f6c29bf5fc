// Inserts into one table from 1, 2 and 4 processes at once, through the
// table component with the program's lock settings: the throughput the
// multi-user protocol gives. The worker processes are this program again.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/log_workload.h"
#include "engine/core/file_session.h"
#include "engine/dataset/field.h"
#include "engine/table/cairn_session.h"
#include "engine/table/cairn_table.h"
#include "tools/cairn/child_process.h"

namespace cairn::bench {
namespace {

constexpr int kRecordsPerProcess = 2000;
constexpr char kWorkerFlag[] = "--insert-worker";

// A worker: `count` records appended one by one, each posted on its own.
int RunWorker(const std::string& path, int count) {
  TEngineScope engine;
  {
    TCairnTable table;
    table.SetTableName(path);
    table.Open();
    std::vector<TLogRecord> records = MakeLogRecords(count, static_cast<uint32_t>(getpid()), 200);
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
    state.ResumeTiming();
    std::vector<std::unique_ptr<tool::TChildProcess>> workers;
    for (int k = 0; k < processes; ++k) {
      workers.push_back(std::make_unique<tool::TChildProcess>(std::vector<std::string>{
          tool::SelfPath(), kWorkerFlag, path, std::to_string(kRecordsPerProcess)}));
    }
    for (auto& worker : workers) {
      worker->CloseInput();
      worker->ReadAll();
      if (worker->Wait() != 0) state.SkipWithError("a worker failed");
    }
  }
  state.counters["records"] = processes * kRecordsPerProcess;
  state.counters["inserts_per_second"] = benchmark::Counter(
      static_cast<double>(processes * kRecordsPerProcess) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

BENCHMARK(BM_InsertFromProcesses)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace cairn::bench

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], cairn::bench::kWorkerFlag) == 0) {
    return cairn::bench::RunWorker(argv[2], std::atoi(argv[3]));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
