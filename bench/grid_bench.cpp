// The main window's grid over a large log, as a user moves through it: the
// whole window on Qt's offscreen platform, the log opened as a double click
// opens it, and every step timed until the grid's rows are painted. Steps:
// Ctrl+End to the last record; a drag of the scroll bar to the middle; and
// the same on the reminders view (the filter of "Today or Earlier", served
// by the "Remind date" index, passing about a tenth of the records). Each
// step runs on a log of 1,000 records and on one of 1,000,000: when the
// grid reads rows by position the two cost about the same.
//
// The logs are built once and kept in CAIRN_BENCH_DATA (by default
// bench-data beside this program); descriptions are empty.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <map>
#include <memory>
#include <string>

#include "app/main_form.h"
#include "bench/kept_log.h"
#include "bench/log_workload.h"
#include "data_controls/db_grid.h"
#include "engine/core/date_time.h"
#include "ui/scripted_dialog_service.h"

namespace cairn::bench {
namespace {

// The log of `count` records (built when missing) and its reminders filter.
struct TGridLog {
  std::string path;
  std::string reminders;

  explicit TGridLog(int count) {
    std::vector<TLogRecord> records = MakeLogRecords(count, 4242, 0);
    path = KeptLog("grid-log-" + std::to_string(count), records);
    // "Today": the remind date a tenth of the records have reached.
    std::vector<int32_t> dates;
    for (const TLogRecord& record : records) {
      if (record.remind_date != 0) dates.push_back(record.remind_date);
    }
    std::nth_element(dates.begin(), dates.begin() + count / 10, dates.end());
    int year, month, day;
    DecodeDayNumber(dates[static_cast<size_t>(count / 10)], &year, &month, &day);
    reminders = "[Remind date] <= '" + std::to_string(month) + "/" + std::to_string(day) + "/" +
                std::to_string(year) + "' and [Remind date] <> null";
  }
};

// The main window with a log open, shown offscreen at its design size.
struct TWindow {
  ombrel::TScriptedDialogScope dialogs;
  ombrel::Tmainform window;

  TWindow(const TGridLog& log, bool reminders) {
    window.show();
    window.table1().SetTableName(log.path);
    window.table1().Open();
    if (reminders) {
      window.table1().SetFilter(log.reminders);
      window.table1().SetFiltered(true);
    }
    QApplication::processEvents();
  }
  ombrel::TDBGrid& Grid() { return *window.DBGrid1(); }
  void Paint() { Grid().viewport()->repaint(); }
};

TGridLog& Log(int count) {
  static std::map<int, std::unique_ptr<TGridLog>> logs;
  auto& log = logs[count];
  if (!log) log = std::make_unique<TGridLog>(count);
  return *log;
}

void CtrlEnd(benchmark::State& state, bool reminders) {
  TWindow window(Log(static_cast<int>(state.range(0))), reminders);
  for (auto _ : state) {
    state.PauseTiming();
    QTest::keyClick(&window.Grid(), Qt::Key_Home, Qt::ControlModifier);
    window.Paint();
    state.ResumeTiming();
    QTest::keyClick(&window.Grid(), Qt::Key_End, Qt::ControlModifier);
    window.Paint();
  }
  state.counters["rows"] = window.Grid().model()->rowCount();
}

void ScrollToMiddle(benchmark::State& state, bool reminders) {
  TWindow window(Log(static_cast<int>(state.range(0))), reminders);
  QScrollBar* bar = window.Grid().verticalScrollBar();
  for (auto _ : state) {
    state.PauseTiming();
    bar->setValue(0);
    window.Paint();
    state.ResumeTiming();
    bar->setValue(bar->maximum() / 2);
    window.Paint();
  }
  state.counters["rows"] = window.Grid().model()->rowCount();
}

void BM_GridCtrlEnd(benchmark::State& state) {
  CtrlEnd(state, false);
}
void BM_GridScrollToMiddle(benchmark::State& state) {
  ScrollToMiddle(state, false);
}
void BM_RemindersCtrlEnd(benchmark::State& state) {
  CtrlEnd(state, true);
}
void BM_RemindersScrollToMiddle(benchmark::State& state) {
  ScrollToMiddle(state, true);
}

BENCHMARK(BM_GridCtrlEnd)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridScrollToMiddle)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemindersCtrlEnd)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemindersScrollToMiddle)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cairn::bench
