// The text search window on a log of 100,000 records with descriptions of
// about a kilobyte: a search for a text that no record holds, through the
// whole log, as the user starts it with Find. Besides the time, it reports
// how many records it reads per second and the longest time one record took
// (the search looks at the user's input every few milliseconds between
// records, so that Cancel answers at once).
//
// The log is built once and kept in CAIRN_BENCH_DATA (by default bench-data
// beside this program).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include "app/main_form.h"
#include "bench/kept_log.h"
#include "bench/log_workload.h"
#include "records/search_form.h"
#include "ui/scripted_dialog_service.h"

namespace cairn::bench {
namespace {

constexpr int kRecords = 100000;

std::string SearchLog() {
  return KeptLog("search-log-" + std::to_string(kRecords), MakeLogRecords(kRecords, 777, 1024));
}

void BM_SearchWholeLog(benchmark::State& state) {
  ombrel::TScriptedDialogScope dialogs;
  ombrel::Tmainform window;
  window.show();
  window.table1().SetTableName(SearchLog());
  window.table1().Open();
  ombrel::Tsearchform search(window.table1(), &window);
  search.ShowModeless();
  search.Edit1()->setText(QStringLiteral("no record holds this"));
  QElapsedTimer since_poll;
  qint64 longest = 0;
  int records = 0;
  search.OnRecordSearched = [&](int searched) {
    longest = std::max(longest, since_poll.nsecsElapsed());
    records = searched;
    since_poll.restart();
  };
  for (auto _ : state) {
    window.table1().First();
    since_poll.start();
    search.findbtn()->click();
  }
  state.counters["records"] = records;
  state.counters["longest_gap_us"] = static_cast<double>(longest) / 1000.0;
  state.counters["records_per_s"] = benchmark::Counter(
      static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_SearchWholeLog)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace cairn::bench
