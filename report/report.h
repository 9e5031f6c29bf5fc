// TReport: a small banded report. It walks its dataset from the first record
// to the last and prints the detail band once for each, on pages of a fixed
// paper with fixed margins; a band starts a new page when it does not fit on
// what is left of the current one. The report is laid out first (a progress
// window shows while that takes long, and Cancel stops it), then shown in a
// print preview, from which the user prints it (a progress window follows
// the records laid out and the pages written).
#pragma once

#include <QPageSize>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "report/report_band.h"
#include "report/report_page.h"

class QPaintDevice;
class QPrinter;
class QWidget;

namespace cairn {
class TDataSet;
}

namespace ombrel {

class TWorkProgress;

class TReport {
 public:
  TReport();

  // The print job's title.
  void SetTitle(const QString& title) { title_ = title; }
  // Portrait paper and its margin on all four sides, in millimetres.
  void SetPage(QPageSize::PageSizeId paper, qreal margin);
  QSizeF PaperSize() const;
  qreal Margin() const { return margin_; }
  void SetDataSet(cairn::TDataSet* data_set) { data_set_ = data_set; }
  TReportBand& DetailBand() { return detail_band_; }

  // At the start of every page, before anything is placed on it.
  std::function<void()> OnStartPage;
  // When the preview window has closed.
  std::function<void()> AfterPreview;

  // Lays out every record, from the first, measured for `device`, in a
  // progress window over `parent`. Nothing when the user cancelled there. A
  // dataset without records gives one empty page.
  std::optional<std::vector<TReportPage>> Prepare(QPaintDevice& device, QWidget* parent);
  std::optional<std::vector<TReportPage>> Prepare(QPaintDevice& device, TWorkProgress& progress);
  // Prints laid-out pages on `printer`, as one job, the pages counted in
  // `progress` when there is one. False when the user cancelled there: the
  // job is abandoned.
  bool Paint(QPrinter& printer, const std::vector<TReportPage>& pages,
             TWorkProgress* progress = nullptr) const;
  // Sets `printer` to the report's paper.
  void SetUpPrinter(QPrinter& printer) const;
  // Prints on the printer (or a PDF file the user names, asked first), in a
  // progress window that follows the records and then the pages. False when
  // the user cancelled.
  bool Print(QWidget* parent);
  // Shows the print preview and returns when it is closed; AfterPreview
  // runs then.
  void Preview(QWidget* parent);

 private:
  QString title_;
  QPageSize::PageSizeId paper_ = QPageSize::Letter;
  qreal margin_ = 0;
  cairn::TDataSet* data_set_ = nullptr;
  TReportBand detail_band_;
};

}  // namespace ombrel
