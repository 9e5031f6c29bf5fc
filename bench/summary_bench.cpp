// Print All's summary of a log of 100,000 records written as a PDF file, as
// the user starts it: the main window with the log open (offscreen), the
// print window composing one line per record, and the printout written where
// no printer is installed, into the PDF file the user names. Besides the
// time, it reports the pages written and the pages per second.
//
// The log is built once and kept in CAIRN_BENCH_DATA (by default bench-data
// beside this program).
#include <benchmark/benchmark.h>

#include <QFile>

#include "app/main_form.h"
#include "bench/kept_log.h"
#include "bench/log_workload.h"
#include "printing/print_columns.h"
#include "printing/print_form.h"
#include "ui/printer.h"
#include "ui/scripted_dialog_service.h"

namespace cairn::bench {
namespace {

constexpr int kRecords = 100000;

// The pages of a PDF file: its page objects.
int PdfPages(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  QByteArray pdf = file.readAll();
  return static_cast<int>(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") +
                          pdf.count("/Type /Page ") + pdf.count("/Type /Page>") +
                          pdf.count("/Type /Page/"));
}

void BM_SummaryAsPdf(benchmark::State& state) {
  std::string log =
      KeptLog("summary-log-" + std::to_string(kRecords), MakeLogRecords(kRecords, 31, 64));
  TScratchDir scratch;
  QString pdf = QString::fromStdString(scratch.File("summary.pdf"));
  ombrel::TScriptedDialogScope dialogs;
  ombrel::SetPrintToPdfOnly(true);
  ombrel::Tmainform window;
  window.show();
  window.table1().SetTableName(log);
  window.table1().Open();
  ombrel::Tprintform print(&window);
  std::vector<ombrel::TPrintColumn> columns = ombrel::VisiblePrintColumns(*window.DBGrid1());
  for (auto _ : state) {
    dialogs->QueueFileName(pdf);
    print.PrintSummary(window.table1(), columns);
  }
  int pages = PdfPages(pdf);
  if (pages == 0) state.SkipWithError("no PDF was written");
  state.counters["records"] = kRecords;
  state.counters["pages"] = pages;
  state.counters["pages_per_s"] =
      benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_SummaryAsPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace cairn::bench
