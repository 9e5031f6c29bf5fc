// Our engine against SQLite on the program's log table, in one run:
// inserting records one by one, reading all of them in title order, random
// lookups by key, editing a tenth of them and deleting a tenth at random.
//
// Ours is measured at two levels: through the data file (TDataFile, as the
// table component's cursor drives it) and through the table component
// (TCairnTable: Append, field values and Post; FindKey on "ID"; every field
// and the description read through the fields), each on the table shared as
// the program opens it and opened exclusively (no locks, no change
// detection: the difference is what the multi-user protocol costs).
//
// Each engine gets its own populated table, made by its insert benchmark and
// used by the ones after it (Google Benchmark runs them in the order they
// are registered). The record count comes from the environment variable
// CAIRN_BENCH_RECORDS (100,000 when unset). After the runs a summary table
// compares each of ours with SQLite, and gives the heap an open table holds.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>

#include "bench/bench_summary.h"
#include "bench/cairn_log_store.h"
#include "bench/cairn_table_log_store.h"
#include "bench/sqlite_log_store.h"
#include "engine/core/file_session.h"
#include "engine/table/cairn_session.h"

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

// Keys touched by the lookup, edit and delete benchmarks, the same for all.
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

TEngineScope& Engine() {
  static TEngineScope engine;
  return engine;
}

struct TCairnEngine {
  using TStore = TCairnLogStore;
  static std::unique_ptr<TStore> Make(bool create) {
    Engine();
    return std::make_unique<TStore>(Scratch().File("log"), create);
  }
};

struct TCairnExclusiveEngine {
  using TStore = TCairnLogStore;
  static std::unique_ptr<TStore> Make(bool create) {
    Engine();
    return std::make_unique<TStore>(Scratch().File("log-exclusive"), create, true, true);
  }
};

struct TCairnTableEngine {
  using TStore = TCairnTableLogStore;
  static std::unique_ptr<TStore> Make(bool create) {
    Engine();
    return std::make_unique<TStore>(Scratch().File("log-table"), create);
  }
};

struct TCairnTableExclusiveEngine {
  using TStore = TCairnTableLogStore;
  static std::unique_ptr<TStore> Make(bool create) {
    Engine();
    return std::make_unique<TStore>(Scratch().File("log-table-exclusive"), create, true);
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
void BM_EditTenthAtRandom(benchmark::State& state) {
  auto store = TEngine::Make(false);
  std::vector<int32_t> ids = RandomIds(static_cast<int>(Records().size() / 10), 5);
  for (auto _ : state) {
    for (int32_t id : ids)
      store->Modify(id, "revised " + std::to_string(id), static_cast<int16_t>(1 + id % 5));
  }
  state.counters["edits"] = static_cast<double>(ids.size());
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

#define CAIRN_LOG_BENCHMARKS(Engine)                                                              \
  BENCHMARK_TEMPLATE(BM_InsertOneByOne, Engine)->Iterations(1)->Unit(benchmark::kMillisecond);    \
  BENCHMARK_TEMPLATE(BM_ReadAllByTitle, Engine)->Iterations(3)->Unit(benchmark::kMillisecond);    \
  BENCHMARK_TEMPLATE(BM_RandomLookups, Engine)->Iterations(3)->Unit(benchmark::kMillisecond);     \
  BENCHMARK_TEMPLATE(BM_EditTenthAtRandom, Engine)->Iterations(1)->Unit(benchmark::kMillisecond); \
  BENCHMARK_TEMPLATE(BM_DeleteTenthAtRandom, Engine)->Iterations(1)->Unit(benchmark::kMillisecond)

CAIRN_LOG_BENCHMARKS(TCairnEngine);
CAIRN_LOG_BENCHMARKS(TCairnExclusiveEngine);
CAIRN_LOG_BENCHMARKS(TCairnTableEngine);
CAIRN_LOG_BENCHMARKS(TCairnTableExclusiveEngine);
CAIRN_LOG_BENCHMARKS(TSqliteEngine);

// Heap bytes in use while a table is open and after every record and its
// description has been read in title order and 10,000 records looked up,
// against the heap before it was opened: the memory of one open table.
size_t OpenTableHeap(const std::string& path) {
  size_t before = mallinfo2().uordblks;
  size_t held;
  {
    TCairnTableLogStore store(path, false);
    benchmark::DoNotOptimize(store.ReadAllByTitle());
    for (int32_t id : RandomIds(10000, 3))
      benchmark::DoNotOptimize(store.Lookup(id));
    held = mallinfo2().uordblks;
  }
  return held > before ? held - before : 0;
}

std::string Kilobytes(size_t bytes) {
  return FormatNumber(static_cast<double>(bytes) / 1024.0, 0) + " KB";
}

void Summarise(const TSummaryReporter& reporter) {
  TSummary summary(reporter);
  const std::string records = std::to_string(Records().size() / 1000) + "k";
  struct TWork {
    const char* label;
    const char* benchmark;
  };
  const TWork works[] = {
      {"inserts, one post each", "BM_InsertOneByOne"},
      {"edits of a tenth at random, one post each", "BM_EditTenthAtRandom"},
      {"deletes of a tenth at random", "BM_DeleteTenthAtRandom"},
      {"all records in Title order, with descriptions", "BM_ReadAllByTitle"},
      {"10,000 random lookups by ID, with descriptions", "BM_RandomLookups"},
  };
  const struct {
    const char* label;
    const char* engine;
  } levels[] = {{"table component, shared", "TCairnTableEngine"},
                {"table component, exclusive", "TCairnTableExclusiveEngine"},
                {"data file, shared", "TCairnEngine"},
                {"data file, exclusive", "TCairnExclusiveEngine"}};
  for (const TWork& work : works) {
    for (const auto& level : levels) {
      std::string iterations = std::string(work.benchmark) == "BM_ReadAllByTitle" ||
                                       std::string(work.benchmark) == "BM_RandomLookups"
                                   ? "/iterations:3"
                                   : "/iterations:1";
      summary.Compare(records + " log: " + work.label + " (" + level.label + ")",
                      std::string(work.benchmark) + "<" + level.engine + ">" + iterations,
                      std::string(work.benchmark) + "<TSqliteEngine>" + iterations);
    }
  }
  // The same reading on a small table and on the benchmark's table, when
  // the run made it.
  TSummaryReporter::TTimes made;
  if (!reporter.Find("BM_InsertOneByOne<TCairnTableEngine>/iterations:1", &made)) {
    summary.Print();
    return;
  }
  TScratchDir small_dir;
  std::string small = small_dir.File("small");
  {
    TCairnTableLogStore store(small, true);
    for (int i = 0; i < 1000; ++i)
      store.Insert(Records()[static_cast<size_t>(i) % Records().size()]);
  }
  size_t small_heap = OpenTableHeap(small);
  size_t large_heap = OpenTableHeap(Scratch().File("log-table"));
  summary.Figure("memory of one open table (heap held after reading every record): 1k / " +
                     records + " records",
                 Kilobytes(small_heap) + " / " + Kilobytes(large_heap), "—",
                 "bounded: the caches have fixed limits");
  summary.Print();
}

}  // namespace
}  // namespace cairn::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The records are made before any timing starts.
  cairn::bench::Records();
  cairn::bench::TSummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  cairn::bench::Summarise(reporter);
  cairn::TCairnSessionList::Shutdown();
  benchmark::Shutdown();
  return 0;
}
