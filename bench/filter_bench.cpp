// Filters on a large log against SQLite's count(*) with the same conditions,
// in one run: the reminders filter with an index on the remind date, the same
// without an index, and a case-insensitive title prefix; each through the
// engine's cursor and through the table component (Filter, Filtered,
// RecordCount). The record count comes from CAIRN_FILTER_BENCH_RECORDS
// (1,000,000 when unset). Descriptions are left empty: no filter reads them,
// and they would only slow the loading.
//
// The yardstick of the unindexed filter is a plain sequential read of the
// same data file from the page cache (pread): the summary gives the fraction
// of that bandwidth the filter reaches, and beside it the fraction of a copy
// from the engine's own mapping of the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "bench/bench_summary.h"
#include "bench/cairn_log_store.h"
#include "bench/sqlite_log_store.h"
#include "engine/core/cairn_error.h"
#include "engine/core/date_time.h"
#include "engine/core/file_session.h"
#include "engine/core/file_system.h"
#include "engine/files/table_file_names.h"
#include "engine/filter/expr_parser.h"
#include "engine/filter/filter_fields.h"
#include "engine/table/cairn_session.h"
#include "engine/table/cairn_table.h"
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

// The table component as the program filters a log: the filter text with its
// options, Filtered on, RecordCount.
void TableFilter(benchmark::State& state, const std::string& path, const char* text,
                 TFilterOptions options) {
  TCairnTable table;
  table.SetTableName(path);
  table.Open();
  int visible = 0;
  for (auto _ : state) {
    table.SetFiltered(false);
    table.SetFilterOptions(options);
    table.SetFilter(text);
    table.SetFiltered(true);
    visible = table.RecordCount();
    benchmark::DoNotOptimize(visible);
  }
  table.Close();
  state.counters["visible"] = visible;
}

// The data file of the unindexed table read from start to end into one 1 MB
// buffer, by `read_chunk(offset, buffer)`.
template <typename ReadChunk>
void SequentialRead(benchmark::State& state, uint64_t size, ReadChunk read_chunk) {
  std::vector<uint8_t> buffer(1 << 20);
  uint64_t sum = 0;
  for (auto _ : state) {
    for (uint64_t offset = 0; offset < size; offset += buffer.size()) {
      read_chunk(offset, buffer);
      sum += buffer[0];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["bytes"] = static_cast<double>(size);
  state.SetBytesProcessed(static_cast<int64_t>(size) * state.iterations());
}

// The yardstick: the machine's bandwidth for reading the file from the page
// cache, one pread of 1 MB after another.
void BM_PlainRead(benchmark::State& state) {
  std::string path = ComposeTableFileName(Tables().plain, ".DAT");
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    state.SkipWithError("cannot open the data file");
    if (fd >= 0) ::close(fd);
    return;
  }
  SequentialRead(state, static_cast<uint64_t>(st.st_size),
                 [fd](uint64_t offset, std::vector<uint8_t>& buffer) {
                   benchmark::DoNotOptimize(
                       ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset)));
                 });
  ::close(fd);
}

// The same through the engine's file interface, which on a local disk copies
// from its mapping of the file, for comparison.
void BM_EngineRead(benchmark::State& state) {
  std::string path = ComposeTableFileName(Tables().plain, ".DAT");
  std::unique_ptr<TOsFile> file;
  TFileStatus status = TFileSystem::Posix().Open(path, TOpenOptions{}, &file);
  uint64_t size = 0;
  if (!status.ok() || !file->Size(&size).ok()) {
    state.SkipWithError("cannot open the data file");
    return;
  }
  SequentialRead(state, size, [&file](uint64_t offset, std::vector<uint8_t>& buffer) {
    size_t done = 0;
    static_cast<void>(file->ReadAt(offset, buffer.data(), buffer.size(), &done));
  });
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

void BM_Table_RemindersIndexed(benchmark::State& state) {
  TableFilter(state, Tables().indexed, kReminders, {});
}
void BM_Table_RemindersWithoutIndex(benchmark::State& state) {
  TableFilter(state, Tables().plain, kReminders, {});
}
void BM_Table_TitlePrefixCaseInsensitive(benchmark::State& state) {
  TableFilter(state, Tables().indexed, kTitlePrefix, foCaseInsensitive);
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cairn_RemindersIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Table_RemindersIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_RemindersIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cairn_RemindersWithoutIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Table_RemindersWithoutIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_RemindersWithoutIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cairn_TitlePrefixCaseInsensitive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Table_TitlePrefixCaseInsensitive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_TitlePrefixCaseInsensitive)->Unit(benchmark::kMillisecond);

void Summarise(const TSummaryReporter& reporter) {
  TSummary summary(reporter);
  const std::string records = std::to_string(RecordCount() / 1000) + "k";
  const struct {
    const char* label;
    const char* name;
  } filters[] = {{"reminders filter, indexed", "RemindersIndexed"},
                 {"reminders filter, no index", "RemindersWithoutIndex"},
                 {"[Title] = 'pla*', case-insensitive", "TitlePrefixCaseInsensitive"}};
  for (const auto& filter : filters) {
    for (const auto& level : {std::pair<const char*, const char*>{"table component", "Table"},
                              std::pair<const char*, const char*>{"cursor", "Cairn"}}) {
      summary.Compare(records + " log: " + filter.label + " (" + level.first + ")",
                      std::string("BM_") + level.second + "_" + filter.name,
                      std::string("BM_Sqlite_") + filter.name);
    }
  }
  TSummaryReporter::TTimes read;
  TSummaryReporter::TTimes engine_read;
  TSummaryReporter::TTimes scan;
  TSummaryReporter::TTimes table_scan;
  if (reporter.Find("BM_PlainRead", &read) && reporter.Find("BM_EngineRead", &engine_read) &&
      reporter.Find("BM_Cairn_RemindersWithoutIndex", &scan) &&
      reporter.Find("BM_Table_RemindersWithoutIndex", &table_scan)) {
    summary.Figure(records + " log: unindexed filter's share of the bandwidth of a plain read",
                   FormatNumber(read.real / table_scan.real, 2) + " (table component), " +
                       FormatNumber(read.real / scan.real, 2) + " (cursor), the read " +
                       FormatNumber(read.real, 1) + " ms",
                   "—", "goal: 0.5 or more");
    summary.Figure(records + " log: the same against a copy from the engine's mapping of the file",
                   FormatNumber(engine_read.real / table_scan.real, 2) + " (table component), " +
                       FormatNumber(engine_read.real / scan.real, 2) + " (cursor), the copy " +
                       FormatNumber(engine_read.real, 1) + " ms",
                   "—", "for comparison");
  }
  summary.Print();
}

}  // namespace
}  // namespace cairn::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The tables are loaded before any timing starts.
  cairn::bench::Tables();
  cairn::bench::TSummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  cairn::bench::Summarise(reporter);
  cairn::TCairnSessionList::Shutdown();
  benchmark::Shutdown();
  return 0;
}
