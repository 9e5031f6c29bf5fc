// Rows by position on a large log, as the main window's grid asks for them,
// against SQLite's ORDER BY ... LIMIT 30 OFFSET k on the same indexes, in one
// run. Four views: "Title" order; the reminders (a filter served by the
// "Remind date" index that passes about a tenth of the records) in "Title"
// order; physical order (the same records in a table without a primary
// index); the reminders in physical order (no index serves a filter there:
// its set is made by reading the records). For each: opening, Last() and the
// last 30 rows; 30 rows from k = 1,000, the middle and the end; a jump to
// those rows (GotoViewRow, with a grid's 30-row window re-read); and, for the
// filtered views, switching the filter on and reading a page (the record sets
// and the row map are made then).
//
// The record count comes from CAIRN_ROWS_BENCH_RECORDS (1,000,000 when
// unset). The tables are built once and kept in CAIRN_BENCH_DATA (by default
// bench-data beside this program) for the next runs; descriptions are empty.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/cairn_log_store.h"
#include "bench/sqlite_log_store.h"
#include "engine/core/date_time.h"
#include "engine/core/file_session.h"
#include "engine/dataset/data_link.h"
#include "engine/dataset/data_source.h"
#include "engine/dataset/field.h"
#include "engine/table/cairn_session.h"
#include "engine/table/cairn_table.h"

namespace cairn::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kPage = 30;

int RecordCount() {
  const char* text = std::getenv("CAIRN_ROWS_BENCH_RECORDS");
  return text != nullptr ? std::max(1000, std::atoi(text)) : 1000000;
}

fs::path DataDir() {
  if (const char* dir = std::getenv("CAIRN_BENCH_DATA")) return dir;
  return fs::read_symlink("/proc/self/exe").parent_path() / "bench-data";
}

// The tables of one record count, built when missing.
struct TData {
  std::string indexed;   // the log with the template's indexes
  std::string physical;  // the same records, no primary index
  std::string sqlite;
  std::string filter;     // the reminders, as the program writes them
  std::string condition;  // the same in SQL
  int64_t rows = 0;       // records
  int64_t reminders = 0;  // records the reminders filter passes

  TData() {
    int count = RecordCount();
    fs::path dir = DataDir();
    fs::create_directories(dir);
    std::string base = (dir / ("log-" + std::to_string(count))).string();
    indexed = base + "-indexed";
    physical = base + "-physical";
    sqlite = base + ".sqlite";
    fs::path done = base + ".complete";
    if (!fs::exists(done)) Build(count);
    std::ofstream(done.string()) << count << "\n";
    // The remind date a tenth of the records reach: the reminders of "today".
    TSqliteLogStore store(sqlite);
    int32_t cutoff = static_cast<int32_t>(store.NthValue("RemindDate", count / 10));
    int year;
    int month;
    int day;
    DecodeDayNumber(cutoff, &year, &month, &day);
    filter = "[Remind date] <= '" + std::to_string(month) + "/" + std::to_string(day) + "/" +
             std::to_string(year) + "' and [Remind date] <> null";
    condition = "RemindDate <= " + std::to_string(cutoff) + " AND RemindDate IS NOT NULL";
    rows = count;
    reminders = store.Count(condition, true);
  }

  void Build(int count) {
    for (const std::string& path : {indexed, physical}) {
      for (const char* extension : {".DAT", ".IDX", ".BLB"})
        fs::remove(path + extension);
    }
    for (const char* suffix : {"", "-wal", "-shm"})
      fs::remove(sqlite + suffix);
    std::vector<TLogRecord> records = MakeLogRecords(count, 12345, 0);
    {
      TEngineScope engine;
      TCairnLogStore with_indexes(indexed, true, true, true);
      TCairnLogStore in_physical_order(physical, true, false, true, false);
      for (const TLogRecord& record : records) {
        with_indexes.Insert(record);
        in_physical_order.Insert(record);
      }
    }
    TSqliteLogStore store(sqlite);
    store.Begin();
    for (const TLogRecord& record : records)
      store.Insert(record);
    store.Commit();
  }
};

TData& Data() {
  static TData data;
  return data;
}

struct TView {
  std::string name;
  bool physical;
  bool reminders;
  std::string order;  // SQL

  int64_t Rows() const { return reminders ? Data().reminders : Data().rows; }
  std::string Condition() const { return reminders ? Data().condition : std::string(); }
};

const std::vector<TView>& Views() {
  static const std::vector<TView> views = {
      {"Title", false, false, "Title COLLATE NOCASE"},
      {"RemindersByTitle", false, true, "Title COLLATE NOCASE"},
      {"Physical", true, false, "ID"},
      {"RemindersPhysical", true, true, "ID"},
  };
  return views;
}

// A grid's 30-row link, so that a jump re-reads a window as the grid's.
class TGridLink : public TDataLink {};

// The table component as the main window holds it.
struct TGrid {
  TCairnTable table;
  TDataSource source;
  TGridLink link;
  std::vector<TField*> columns;

  TGrid(const TView& view, int buffer_count) {
    table.SetTableName(view.physical ? Data().physical : Data().indexed);
    if (!view.physical) table.SetIndexName("Title");
    table.SetFilterOptions(foCaseInsensitive);
    if (view.reminders) {
      table.SetFilter(Data().filter);
      table.SetFiltered(true);
    }
    source.SetDataSet(&table);
    link.SetDataSource(&source);
    link.SetBufferCount(buffer_count);
    table.Open();
    for (const char* name : {"ID", "Title", "Date", "Priority", "User", "Remind date"})
      columns.push_back(&table.FieldByName(name));
  }

  // Reads rows first ... first + count - 1 as a grid paints them.
  int64_t ReadRows(int64_t first, int count) {
    int64_t bytes = 0;
    for (int64_t row = first; row < first + count; ++row) {
      bool read = table.ReadViewRow(static_cast<int>(row), [&] {
        for (TField* field : columns)
          bytes += static_cast<int64_t>(field->AsString().size());
      });
      if (!read) throw std::runtime_error("no row " + std::to_string(row));
    }
    return bytes;
  }
};

void CairnOpenLastPage(benchmark::State& state, const TView& view) {
  int64_t bytes = 0;
  for (auto _ : state) {
    TGrid grid(view, 1);
    grid.table.Last();
    int64_t rows = grid.table.RecordCount();
    bytes = grid.ReadRows(rows - kPage, kPage);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void SqliteOpenLastPage(benchmark::State& state, const TView& view) {
  int64_t bytes = 0;
  for (auto _ : state) {
    TSqliteLogStore store(Data().sqlite);
    std::string condition = view.reminders ? view.Condition() : "1";
    int64_t rows = store.Count(condition, true);
    bytes = store.ReadPage(view.Condition(), view.order, rows - kPage, kPage);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// One open grid per view for the steps that read from an open table; closed
// before the program ends.
std::map<std::string, std::unique_ptr<TGrid>>& Grids() {
  static std::map<std::string, std::unique_ptr<TGrid>> grids;
  return grids;
}

TGrid& OpenGrid(const TView& view) {
  std::unique_ptr<TGrid>& grid = Grids()[view.name];
  if (!grid) grid = std::make_unique<TGrid>(view, kPage);
  return *grid;
}

void CairnRows(benchmark::State& state, const TView& view, int64_t k) {
  TGrid& grid = OpenGrid(view);
  int64_t bytes = grid.ReadRows(k, kPage);  // the view's sets and row map exist from here on
  for (auto _ : state) {
    bytes = grid.ReadRows(k, kPage);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void SqliteRows(benchmark::State& state, const TView& view, int64_t k) {
  static TSqliteLogStore store(Data().sqlite);
  int64_t bytes = 0;
  for (auto _ : state) {
    bytes = store.ReadPage(view.Condition(), view.order, k, kPage);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// A jump: the record at row k becomes the active one, the grid's window of
// 30 rows read around it.
void CairnJump(benchmark::State& state, const TView& view, int64_t k) {
  TGrid& grid = OpenGrid(view);
  for (auto _ : state) {
    state.PauseTiming();
    grid.table.First();
    state.ResumeTiming();
    if (!grid.table.GotoViewRow(static_cast<int>(k))) throw std::runtime_error("no row");
  }
  state.counters["row"] = grid.table.ViewRow();
}

// The filter switched on and a page from the middle read: the record sets
// and, in index order, the row map are made then.
void CairnFilterOn(benchmark::State& state, const TView& view) {
  TGrid& grid = OpenGrid(view);
  int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    grid.table.SetFiltered(false);
    state.ResumeTiming();
    grid.table.SetFiltered(true);
    bytes = grid.ReadRows(grid.table.RecordCount() / 2, kPage);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["rows"] = grid.table.RecordCount();
}

void RegisterAll() {
  for (const TView& view : Views()) {
    benchmark::RegisterBenchmark(("OpenLastPage/Cairn/" + view.name).c_str(), CairnOpenLastPage,
                                 view)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("OpenLastPage/Sqlite/" + view.name).c_str(), SqliteOpenLastPage,
                                 view)
        ->Unit(benchmark::kMillisecond);
    int64_t rows = view.Rows();
    // Far from the start, the middle (500,000 of a million), the last page.
    for (int64_t k : {int64_t{1000}, rows / 2, rows - kPage}) {
      std::string at = "/" + view.name + "/k:" + std::to_string(k);
      benchmark::RegisterBenchmark(("Rows/Cairn" + at).c_str(), CairnRows, view, k)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("Rows/Sqlite" + at).c_str(), SqliteRows, view, k)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("Jump/Cairn" + at).c_str(), CairnJump, view, k)
          ->Unit(benchmark::kMicrosecond);
    }
    if (view.reminders) {
      benchmark::RegisterBenchmark(("FilterOn/Cairn/" + view.name).c_str(), CairnFilterOn, view)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace
}  // namespace cairn::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The tables are built (or found) before any timing starts.
  cairn::bench::Data();
  cairn::bench::RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  cairn::bench::Grids().clear();
  cairn::TCairnSessionList::Shutdown();
  benchmark::Shutdown();
  return 0;
}
