#include "ui/text_slices.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <functional>

#include "ui/list_marker.h"

namespace ombrel {
namespace {

// Whether a line belongs to a slice: a line belongs where it starts.
bool InSlice(const QRectF& line, const TTextSlice& slice) {
  return line.top() >= slice.top && line.top() < slice.bottom;
}

// Calls `visit` for every line of the document, in order, with the line's
// rectangle in the document's layout.
void ForEachLine(QTextDocument& document,
                 const std::function<void(const QTextBlock&, const QTextLine&, QRectF)>& visit) {
  // The whole document is laid out before its lines are read.
  document.documentLayout()->documentSize();
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QTextLayout* lines = block.layout();
    if (lines == nullptr) continue;
    // Lines are placed relative to their block's position.
    for (int i = 0; i < lines->lineCount(); ++i) {
      QTextLine line = lines->lineAt(i);
      visit(block, line, line.rect().translated(lines->position()));
    }
  }
}

}  // namespace

std::vector<TTextSlice> SliceDocument(QTextDocument& document, qreal first_height,
                                      qreal next_height) {
  std::vector<TTextSlice> slices{TTextSlice{0, 0}};
  qreal room = first_height;
  ForEachLine(document, [&](const QTextBlock&, const QTextLine&, QRectF line) {
    TTextSlice& current = slices.back();
    // A line that does not fit starts the next piece, unless it is the
    // first line of this one (a piece never stays empty).
    if (line.bottom() - current.top > room && line.top() > current.top) {
      current.bottom = line.top();
      slices.push_back(TTextSlice{line.top(), line.top()});
      room = next_height;
    }
  });
  slices.back().bottom =
      std::max(slices.back().top, document.documentLayout()->documentSize().height());
  return slices;
}

QString SliceText(QTextDocument& document, const TTextSlice& slice) {
  QStringList lines;
  ForEachLine(document, [&](const QTextBlock& block, const QTextLine& line, QRectF rect) {
    if (InSlice(rect, slice)) lines << block.text().mid(line.textStart(), line.textLength());
  });
  return lines.join(QLatin1Char('\n'));
}

void DrawSlice(QPainter& painter, QTextDocument& document, const TTextSlice& slice, QPointF at,
               const QColor& text_colour) {
  // Line by line: the document layout's own drawing also draws the first
  // line past its clip, and on paper (in a PDF file's text) that line would
  // print twice.
  painter.save();
  painter.translate(at.x(), at.y() - slice.top);
  painter.setPen(text_colour);
  ForEachLine(document, [&](const QTextBlock& block, const QTextLine& line, QRectF rect) {
    if (!InSlice(rect, slice)) return;
    if (line.lineNumber() == 0) DrawListMarker(painter, block, text_colour);
    line.draw(&painter, block.layout()->position());
  });
  painter.restore();
}

}  // namespace ombrel
