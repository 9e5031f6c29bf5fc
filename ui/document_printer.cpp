#include "ui/document_printer.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QTextDocument>
#include <memory>

#include "ui/printer.h"
#include "ui/text_slices.h"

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

}  // namespace

bool PrintDocument(const QTextDocument& document, const QString& title, QWidget* parent) {
  std::unique_ptr<QPrinter> printer = OpenPrinter(parent, title);
  if (!printer) return false;
  PrintDocumentOn(document, *printer);
  return true;
}

void PrintDocumentOn(const QTextDocument& document, QPrinter& printer) {
  // A copy is laid out for the printer's resolution and page; the document
  // shown on screen stays as it is.
  std::unique_ptr<QTextDocument> copy(document.clone());
  copy->setDefaultFont(PaperFont(document.defaultFont()));
  copy->documentLayout()->setPaintDevice(&printer);
  copy->setDocumentMargin(0);
  // Lines break at the page's width, whatever the document does on screen:
  // what went past the edge would be lost.
  QTextOption wrapping = copy->defaultTextOption();
  wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  copy->setDefaultTextOption(wrapping);
  QRectF page = printer.pageRect(QPrinter::DevicePixel);
  copy->setTextWidth(page.width());

  QPainter painter;
  BeginPrinting(painter, printer);
  std::vector<TTextSlice> slices = SliceDocument(*copy, page.height(), page.height());
  for (size_t i = 0; i < slices.size(); ++i) {
    if (i > 0) NextPage(printer);
    DrawSlice(painter, *copy, slices[i], QPointF(0, 0), Qt::black);
  }
  EndPrinting(painter, printer);
}

}  // namespace ombrel
