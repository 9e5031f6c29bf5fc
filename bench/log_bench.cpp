// Our engine against SQLite on the program's log table, in one run:
// inserting records one by one, reading all of them in title order, random
// lookups by key and deleting a tenth of them at random.
//
// Each engine gets its own populated table, made by its insert benchmark and
// used by the ones after it (Google Benchmark runs them in the order they
// are registered). The record count comes from the environment variable
// CAIRN_BENCH_RECORDS (100,000 when unset).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>

#include "bench/cairn_log_store.h"
#include "bench/sqlite_log_store.h"
#include "engine/core/file_session.h"

namespace cairn::bench {
namespace {

int RecordCount() {
  const char* text = std::getenv("CAIRN_BENCH_RECORDS");
  return text != nullptr ? std::max(100, std::atoi(text)) : 100000;
}

}  // namespace

const std::vector<TLogRecord>& Records() {
  static const std::vector<TLogRecord> records = MakeLogRecords(RecordCount());
  return records;
}

namespace {

// Keys touched by the lookup and delete benchmarks, the same for both.
std::vector<int32_t> RandomIds(int count, uint32_t seed) {
  std::vector<int32_t> ids(Records().size());
  for (size_t i = 0; i < ids.size(); ++i)
    ids[i] = static_cast<int32_t>(i + 1);
  std::mt19937 random(seed);
  std::shuffle(ids.begin(), ids.end(), random);
  ids.resize(std::min<size_t>(ids.size(), static_cast<size_t>(count)));
  return ids;
}

TScratchDir& Scratch() {
  static TScratchDir dir;
  return dir;
}

struct TCairnEngine {
  using TStore = TCairnLogStore;
  static std::unique_ptr<TStore> Make(bool create) {
    static TEngineScope engine;
    return std::make_unique<TStore>(Scratch().File("log"), create);
  }
};

// The same table opened exclusively: one user, so no locks and no change
// detection. The difference to the shared table is what the multi-user
// protocol costs.
struct TCairnExclusiveEngine {
  using TStore = TCairnLogStore;
  static std::unique_ptr<TStore> Make(bool create) {
    static TEngineScope engine;
    return std::make_unique<TStore>(Scratch().File("log-exclusive"), create, true, true);
  }
};

struct TSqliteEngine {
  using TStore = TSqliteLogStore;
  static std::unique_ptr<TStore> Make(bool) {
    return std::make_unique<TStore>(Scratch().File("log.sqlite"));
  }
};

template <typename TEngine>
void BM_InsertOneByOne(benchmark::State& state) {
  for (auto _ : state) {
    auto store = TEngine::Make(true);
    for (const TLogRecord& record : Records())
      store->Insert(record);
  }
  state.counters["records"] = static_cast<double>(Records().size());
}

template <typename TEngine>
void BM_ReadAllByTitle(benchmark::State& state) {
  auto store = TEngine::Make(false);
  for (auto _ : state)
    benchmark::DoNotOptimize(store->ReadAllByTitle());
}

template <typename TEngine>
void BM_RandomLookups(benchmark::State& state) {
  auto store = TEngine::Make(false);
  std::vector<int32_t> ids = RandomIds(10000, 99);
  for (auto _ : state) {
    for (int32_t id : ids)
      benchmark::DoNotOptimize(store->Lookup(id));
  }
  state.counters["lookups"] = static_cast<double>(ids.size());
}

template <typename TEngine>
void BM_DeleteTenthAtRandom(benchmark::State& state) {
  auto store = TEngine::Make(false);
  std::vector<int32_t> ids = RandomIds(static_cast<int>(Records().size() / 10), 7);
  for (auto _ : state) {
    for (int32_t id : ids)
      store->Delete(id);
  }
  state.counters["deletes"] = static_cast<double>(ids.size());
}

#define CAIRN_LOG_BENCHMARKS(Engine)                                                           \
  BENCHMARK_TEMPLATE(BM_InsertOneByOne, Engine)->Iterations(1)->Unit(benchmark::kMillisecond); \
  BENCHMARK_TEMPLATE(BM_ReadAllByTitle, Engine)->Iterations(3)->Unit(benchmark::kMillisecond); \
  BENCHMARK_TEMPLATE(BM_RandomLookups, Engine)->Iterations(3)->Unit(benchmark::kMillisecond);  \
  BENCHMARK_TEMPLATE(BM_DeleteTenthAtRandom, Engine)->Iterations(1)->Unit(benchmark::kMillisecond)

CAIRN_LOG_BENCHMARKS(TCairnEngine);
CAIRN_LOG_BENCHMARKS(TCairnExclusiveEngine);
CAIRN_LOG_BENCHMARKS(TSqliteEngine);

}  // namespace
}  // namespace cairn::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The records are made before any timing starts.
  cairn::bench::Records();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
