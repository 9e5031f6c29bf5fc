/*
 * Lays out one detail band per record of the data set onto pages of the chosen paper, then paints
 * those pages to a printer or a preview. Prepare walks the data set from its first record,
 * starting a new page whenever the next band would not fit. A band that renders to several parts
 * spreads over fresh pages. Prepare returns nullopt when the progress is cancelled. Paint draws
 * each page's elements with the device's scale. Print and Preview both run SetUpPrinter before
 * Prepare, so pages are laid out and painted on the same paper.
 */
#include "report/report.h"

#include <QPainter>
#include <QPrinter>
#include <memory>

#include "engine/dataset/data_set.h"
#include "report/report_preview.h"
#include "ui/dialog_service.h"
#include "ui/error_display.h"
#include "ui/printer.h"
#include "ui/work_progress.h"

namespace ombrel {
namespace {

// Small differences in millimetres are rounding, not overflow.
constexpr qreal kTolerance = 0.01;

}  // namespace

TReport::TReport() = default;

// The margin is applied on every side: elements are shifted by it, and twice its value is taken
// from the page height.
void TReport::SetPage(QPageSize::PageSizeId paper, qreal margin) {
  paper_ = paper;
  margin_ = margin;
}

QSizeF TReport::PaperSize() const {
  return QPageSize(paper_).size(QPageSize::Millimeter);
}

std::optional<std::vector<TReportPage>> TReport::Prepare(QPaintDevice& device, QWidget* parent) {
  TWorkProgress progress(parent, QStringLiteral("Preparing the report..."), 1);
  return Prepare(device, progress);
}

std::optional<std::vector<TReportPage>> TReport::Prepare(QPaintDevice& device,
                                                         TWorkProgress& progress) {
  std::vector<TReportPage> pages;
  // Usable height in millimetres: A4 with a 10 mm margin gives 297 - 20 = 277.
  const qreal room = PaperSize().height() - 2 * margin_;
  qreal used = 0;
  auto start_page = [&] {
    pages.emplace_back();
    used = 0;
    if (OnStartPage) OnStartPage();
  };
  // Band elements onto the current page, `top` millimetres below the top
  // margin.
  auto place = [&](TReportElements elements, qreal top) {
    for (std::unique_ptr<TReportElement>& element : elements) {
      element->MoveBy(margin_, margin_ + top);
      pages.back().elements.push_back(std::move(element));
    }
  };
  start_page();
  // Without a data set the result is a single empty page.
  if (data_set_ == nullptr) return pages;
  const qreal band_height = detail_band_.Size().height();
  progress.Stage(QStringLiteral("Preparing the report..."), data_set_->RecordCount());
  int done = 0;
  for (data_set_->First(); !data_set_->Eof(); data_set_->Next()) {
    // With room 277 and 40 mm bands, six bands use 240; the seventh would reach 280 > 277.01, so
    // it starts a page. Because of the used > 0 test, a band taller than the room is still placed
    // on a fresh page rather than opening page after page.
    if (used > 0 && used + band_height > room + kTolerance) start_page();
    std::vector<TReportElements> band_pages = detail_band_.Render(device);
    // The first part of the band goes at the current offset; each further part gets a new page of
    // its own, at its top.
    place(std::move(band_pages[0]), used);
    for (size_t page = 1; page < band_pages.size(); ++page) {
      start_page();
      place(std::move(band_pages[page]), 0);
    }
    used += band_height;
    // A cancel throws away the pages built so far.
    if (!progress.Step(++done)) return std::nullopt;
  }
  return pages;
}

bool TReport::Paint(QPrinter& printer, const std::vector<TReportPage>& pages,
                    TWorkProgress* progress) const {
  TDeviceScale scale = TDeviceScale::Of(printer);
  QPainter painter;
  if (progress != nullptr) {
    progress->Stage(QStringLiteral("Writing the pages..."), static_cast<int>(pages.size()));
  }
  BeginPrinting(painter, printer);
  for (size_t page = 0; page < pages.size(); ++page) {
    // Step is called before each page; a false result abandons the print job and nothing more is
    // drawn.
    if (progress != nullptr && !progress->Step(static_cast<int>(page))) {
      AbandonPrinting(painter, printer);
      return false;
    }
    // The page break comes between pages, never before the first one.
    if (page > 0) NextPage(printer);
    for (const std::unique_ptr<TReportElement>& element : pages[page].elements)
      element->Paint(painter, scale);
  }
  EndPrinting(painter, printer);
  return true;
}

void TReport::SetUpPrinter(QPrinter& printer) const {
  printer.setPageSize(QPageSize(paper_));
  printer.setPageOrientation(QPageLayout::Portrait);
  // The report places everything from the paper's corner.
  printer.setFullPage(true);
}

bool TReport::Print(QWidget* parent) {
  std::unique_ptr<QPrinter> printer = OpenPrinter(parent, title_);
  if (!printer) return false;
  SetUpPrinter(*printer);
  TWorkProgress progress(parent, QStringLiteral("Preparing the report..."), 1);
  std::optional<std::vector<TReportPage>> pages = Prepare(*printer, progress);
  // Returns false when no printer was chosen, when preparing was cancelled, or when painting was
  // cancelled.
  return pages && Paint(*printer, *pages, &progress);
}

void TReport::Preview(QWidget* parent) {
  // The preview draws on a printer of its own; it needs no installed one.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setDocName(title_);
  SetUpPrinter(printer);
  std::optional<std::vector<TReportPage>> pages = Prepare(printer, parent);
  if (!pages) return;
  TReportPreview preview(&printer, parent);
  // The preview may ask for pages many times; each time it repaints the pages prepared once above.
  // The captured pages stay valid because the modal preview ends inside this scope.
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [&](QPrinter* target) { RunCommand([&] { Paint(*target, *pages); }); });
  // Printing from the preview opens a real printer and prepares the pages again for it.
  preview.OnPrint = [this, &preview] { return Print(&preview); };
  Dialogs().ShowModal(preview);
  if (AfterPreview) AfterPreview();
}

}  // namespace ombrel
