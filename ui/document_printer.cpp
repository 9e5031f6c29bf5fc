#include "ui/document_printer.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <memory>

#include "ui/printer.h"
#include "ui/text_slices.h"
#include "ui/work_progress.h"

namespace ombrel {
namespace {

// A font given in pixels is meant for the screen: on paper it keeps the
// size it has there, in points.
QFont PaperFont(QFont font) {
  if (font.pixelSize() > 0) {
    QScreen* screen = QGuiApplication::primaryScreen();
    qreal dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
    font.setPointSizeF(font.pixelSize() * 72.0 / dpi);
  }
  return font;
}

// Holds back the timer events of an object: a document layout's own steps
// in the background, which mixed with steps asked for at once can keep
// the layout from ever ending.
class TTimersHeldBack : public QObject {
 public:
  explicit TTimersHeldBack(QObject& target) : target_(target) { target_.installEventFilter(this); }
  ~TTimersHeldBack() override { target_.removeEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Timer; }

 private:
  QObject& target_;
};

// Lays `document` (a copy) out for `printer`, some blocks at a time so
// that the progress window keeps the program painting. False when
// cancelled.
bool LayOut(QTextDocument& document, QPrinter& printer, TWorkProgress& progress) {
  document.setDefaultFont(PaperFont(document.defaultFont()));
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  layout->setPaintDevice(&printer);
  document.setDocumentMargin(0);
  // Lines break at the page's width, whatever the document does on screen:
  // what went past the edge would be lost.
  QTextOption wrapping = document.defaultTextOption();
  wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  document.setDefaultTextOption(wrapping);
  document.setTextWidth(printer.pageRect(QPrinter::DevicePixel).width());
  TTimersHeldBack held_back(*layout);
  constexpr int kBlocksAtOnce = 1000;
  progress.Stage(QStringLiteral("Preparing the pages..."), document.blockCount());
  int number = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next(), ++number) {
    if (number % kBlocksAtOnce != 0) continue;
    layout->blockBoundingRect(block);  // lays out the document up to this block
    if (!progress.Step(number)) return false;
  }
  layout->documentSize();  // and to its end
  return true;
}

// Prints the laid-out `document` page by page. False when cancelled.
bool PrintPages(QTextDocument& document, QPrinter& printer, TWorkProgress& progress) {
  qreal height = printer.pageRect(QPrinter::DevicePixel).height();
  std::vector<TTextSlice> slices = SliceDocument(document, height, height);
  int pages = static_cast<int>(slices.size());
  progress.Stage(QStringLiteral("Writing the pages..."), pages);
  QPainter painter;
  BeginPrinting(painter, printer);
  for (int page = 0; page < pages; ++page) {
    if (!progress.Step(page)) {
      AbandonPrinting(painter, printer);
      return false;
    }
    if (page > 0) NextPage(printer);
    DrawSlice(painter, document, slices[static_cast<size_t>(page)], QPointF(0, 0), Qt::black);
  }
  EndPrinting(painter, printer);
  return true;
}

}  // namespace

bool PrintDocument(const QTextDocument& document, const QString& title, QWidget* parent) {
  std::unique_ptr<QPrinter> printer = OpenPrinter(parent, title);
  if (!printer) return false;
  TWorkProgress progress(parent, QStringLiteral("Printing..."), 1);
  return PrintDocumentOn(document, *printer, progress);
}

bool PrintDocumentOn(const QTextDocument& document, QPrinter& printer, TWorkProgress& progress) {
  // A copy is laid out for the printer's resolution and page; the document
  // shown on screen stays as it is.
  std::unique_ptr<QTextDocument> copy(document.clone());
  return LayOut(*copy, printer, progress) && PrintPages(*copy, printer, progress);
}

}  // namespace ombrel
