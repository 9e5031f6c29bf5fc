// Filters on a large log against SQLite's count(*) with the same conditions,
// in one run: the reminders filter with an index on the remind date, the same
// without an index, and a case-insensitive title prefix. The record count
// comes from CAIRN_FILTER_BENCH_RECORDS (1,000,000 when unset). Descriptions
// are left empty: no filter reads them, and they would only slow the loading.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "bench/cairn_log_store.h"
#include "bench/sqlite_log_store.h"
#include "engine/core/cairn_error.h"
#include "engine/core/date_time.h"
#include "engine/core/file_session.h"
#include "engine/filter/expr_parser.h"
#include "engine/filter/filter_fields.h"
#include "engine/table/table_cursor.h"

namespace cairn::bench {
namespace {

int RecordCount() {
  const char* text = std::getenv("CAIRN_FILTER_BENCH_RECORDS");
  return text != nullptr ? std::max(100, std::atoi(text)) : 1000000;
}

// Remind dates run from 2020 to 2025: the cut-off takes about a third.
const char kReminders[] = "[Remind date] <= '6/30/2022' and [Remind date] <> null";
const char kTitlePrefix[] = "[Title] = 'pla*'";

std::string SqlReminders() {
  return "RemindDate <= " + std::to_string(EncodeDayNumber(2022, 6, 30)) +
         " AND RemindDate IS NOT NULL";
}

struct TTables {
  TScratchDir dir;
  std::string indexed = dir.File("indexed");
  std::string plain = dir.File("plain");
  std::unique_ptr<TSqliteLogStore> sqlite;

  TTables() {
    static TEngineScope engine;
    std::vector<TLogRecord> records = MakeLogRecords(RecordCount(), 12345, 0);
    for (bool with_indexes : {true, false}) {
      TCairnLogStore store(with_indexes ? indexed : plain, true, with_indexes, true);
      for (const TLogRecord& record : records)
        store.Insert(record);
    }
    sqlite = std::make_unique<TSqliteLogStore>(dir.File("log.sqlite"));
    sqlite->Begin();
    for (const TLogRecord& record : records)
      sqlite->Insert(record);
    sqlite->Commit();
  }
};

TTables& Tables() {
  static TTables tables;
  return tables;
}

void CairnFilter(benchmark::State& state, const std::string& path, const char* text,
                 TFilterOptions options) {
  TCairnLogStore store(path, false, path == Tables().indexed);
  TDataFile& file = store.Table();
  int32_t visible = 0;
  int64_t records_read = 0;
  for (auto _ : state) {
    TTableCursor cursor(file);
    TLayoutFieldList fields(file.Layout());
    TExprParser parser(fields, text, options);
    TFilterHandle handle = 0;
    Check(cursor.AddFilter(parser.FilterData().data(), parser.DataSize(), nullptr, &handle));
    Check(cursor.ActivateFilter(handle));
    visible = cursor.RecordCount();
    records_read = cursor.SetStats().records_read;
    benchmark::DoNotOptimize(visible);
  }
  state.counters["visible"] = visible;
  state.counters["records_read"] = static_cast<double>(records_read);
}

void SqliteCount(benchmark::State& state, const std::string& condition, bool indexed) {
  int64_t count = 0;
  for (auto _ : state) {
    count = Tables().sqlite->Count(condition, indexed);
    benchmark::DoNotOptimize(count);
  }
  state.counters["visible"] = static_cast<double>(count);
}

void BM_Cairn_RemindersIndexed(benchmark::State& state) {
  CairnFilter(state, Tables().indexed, kReminders, {});
}
void BM_Sqlite_RemindersIndexed(benchmark::State& state) {
  SqliteCount(state, SqlReminders(), true);
}
void BM_Cairn_RemindersWithoutIndex(benchmark::State& state) {
  CairnFilter(state, Tables().plain, kReminders, {});
}
void BM_Sqlite_RemindersWithoutIndex(benchmark::State& state) {
  SqliteCount(state, SqlReminders(), false);
}
void BM_Cairn_TitlePrefixCaseInsensitive(benchmark::State& state) {
  CairnFilter(state, Tables().indexed, kTitlePrefix, foCaseInsensitive);
}
void BM_Sqlite_TitlePrefixCaseInsensitive(benchmark::State& state) {
  SqliteCount(state, "Title LIKE 'pla%'", true);
}

BENCHMARK(BM_Cairn_RemindersIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_RemindersIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cairn_RemindersWithoutIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_RemindersWithoutIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cairn_TitlePrefixCaseInsensitive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_TitlePrefixCaseInsensitive)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cairn::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The tables are loaded before any timing starts.
  cairn::bench::Tables();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
