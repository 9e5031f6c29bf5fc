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

using TLineVisit = std::function<void(const QTextBlock&, const QTextLine&, QRectF)>;

// Calls `visit` for every line of the document from the first line of block
// `first_block`, in order, with the line's rectangle in the document's
// layout, while `visit` returns true.
void ForEachLine(QTextDocument& document, int first_block,
                 const std::function<bool(const QTextBlock&, const QTextLine&, QRectF)>& visit) {
  // The whole document is laid out before its lines are read.
  document.documentLayout()->documentSize();
  for (QTextBlock block = document.findBlockByNumber(first_block); block.isValid();
       block = block.next()) {
    QTextLayout* lines = block.layout();
    if (lines == nullptr) continue;
    // Lines are placed relative to their block's position.
    for (int i = 0; i < lines->lineCount(); ++i) {
      QTextLine line = lines->lineAt(i);
      if (!visit(block, line, line.rect().translated(lines->position()))) return;
    }
  }
}

// Calls `visit` for the lines of `slice`, in order.
void ForEachLineOf(QTextDocument& document, const TTextSlice& slice, const TLineVisit& visit) {
  ForEachLine(document, slice.first_block,
              [&](const QTextBlock& block, const QTextLine& line, QRectF rect) {
                if (rect.top() >= slice.bottom) return false;
                if (InSlice(rect, slice)) visit(block, line, rect);
                return true;
              });
}

}  // namespace

std::vector<TTextSlice> SliceDocument(QTextDocument& document, qreal first_height,
                                      qreal next_height) {
  std::vector<TTextSlice> slices{TTextSlice{0, 0, 0}};
  qreal room = first_height;
  ForEachLine(document, 0, [&](const QTextBlock& block, const QTextLine&, QRectF line) {
    TTextSlice& current = slices.back();
    // A line that does not fit starts the next piece, unless it is the
    // first line of this one (a piece never stays empty).
    if (line.bottom() - current.top > room && line.top() > current.top) {
      current.bottom = line.top();
      slices.push_back(TTextSlice{line.top(), line.top(), block.blockNumber()});
      room = next_height;
    }
    return true;
  });
  slices.back().bottom =
      std::max(slices.back().top, document.documentLayout()->documentSize().height());
  return slices;
}

QString SliceText(QTextDocument& document, const TTextSlice& slice) {
  QStringList lines;
  ForEachLineOf(document, slice, [&](const QTextBlock& block, const QTextLine& line, QRectF) {
    lines << block.text().mid(line.textStart(), line.textLength());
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
  ForEachLineOf(document, slice, [&](const QTextBlock& block, const QTextLine& line, QRectF) {
    if (line.lineNumber() == 0) DrawListMarker(painter, block, text_colour);
    line.draw(&painter, block.layout()->position());
  });
  painter.restore();
}

}  // namespace ombrel
