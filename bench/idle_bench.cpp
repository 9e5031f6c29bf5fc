// What the main window costs while nobody uses it: a log of 1,000,000
// records open, the window shown offscreen, and the event loop left to run
// for ten seconds, with the timer that follows other users' changes running
// (as the program runs) and stopped (what the window costs without it). The
// figure is the processor time the whole process used per second of idle
// wall time (user and system, every thread), in milliseconds.
//
// The log is built once and kept in CAIRN_BENCH_DATA (by default bench-data
// beside this program).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "app/main_form.h"
#include "bench/kept_log.h"
#include "bench/log_workload.h"
#include "ui/scripted_dialog_service.h"

namespace cairn::bench {
namespace {

constexpr int kIdleMilliseconds = 10000;

double ProcessCpuMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

const std::string& MillionRecordLog() {
  static const std::string path = KeptLog("grid-log-1000000", MakeLogRecords(1000000, 4242, 0));
  return path;
}

void BM_IdleWindow(benchmark::State& state) {
  const bool timer_on = state.range(0) != 0;
  ombrel::TScriptedDialogScope dialogs;
  ombrel::Tmainform window;
  window.show();
  window.table1().SetTableName(MillionRecordLog());
  window.table1().Open();
  if (!timer_on) window.Timer1()->stop();
  QApplication::processEvents();
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    QElapsedTimer elapsed;
    elapsed.start();
    double before = ProcessCpuMilliseconds();
    // The event loop, idle: what runs is what the window does by itself.
    QEventLoop loop;
    QTimer::singleShot(kIdleMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    cpu += ProcessCpuMilliseconds() - before;
    wall += static_cast<double>(elapsed.elapsed());
  }
  state.counters["cpu_ms_per_idle_s"] = cpu / (wall / 1000.0);
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
}

BENCHMARK(BM_IdleWindow)
    ->ArgName("timer")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cairn::bench
