/*
 * Paints list bullets and numbers by hand. DrawOwnListMarkers walks the blocks that meet an area
 * and passes items of lists with their own numbering to DrawListMarker. DrawListMarker measures
 * the mark in the block's font, places it left of the first line and draws a disc, a circle, a
 * square or a number.
 */
#include "ui/list_marker.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>

#include "rich_text/list_numbering.h"
#include "rich_text/rtf_list_style.h"

namespace ombrel {

void DrawListMarker(QPainter& painter, const QTextBlock& block, const QColor& text_colour) {
  QTextList* list = block.textList();
  QTextLayout* layout = block.layout();
  if (list == nullptr || layout == nullptr || layout->lineCount() == 0) return;
  // A block that carries a checkbox marker is left alone.
  if (block.blockFormat().marker() != QTextBlockFormat::MarkerType::NoMarker) return;
  const QTextListFormat::Style style = ListItemStyle(block);
  QPaintDevice* device = block.document()->documentLayout()->paintDevice();
  // The font is resolved for the layout's paint device so that its metrics match the resolution
  // the document is laid out at.
  QFont font =
      device != nullptr ? QFont(block.charFormat().font(), device) : block.charFormat().font();
  QFontMetricsF metrics(font, device);
  const bool bullet = IsBulletStyle(style);
  QString number = bullet ? QString() : ListItemLabel(block);
  // A numbered item whose label comes back empty draws nothing.
  if (!bullet && number.isEmpty()) return;

  // The mark ends one blank before the first line's text, centred on the
  // line's height.
  QRectF text = layout->lineAt(0).naturalTextRect().translated(layout->position());
  // A bullet is a square a third of the line spacing on each side: a line spacing of 18 gives a 6
  // by 6 mark. A number takes its text width and the font height.
  QSizeF size = bullet ? QSizeF(metrics.lineSpacing() / 3, metrics.lineSpacing() / 3)
                       : QSizeF(metrics.horizontalAdvance(number), metrics.height());
  QRectF mark(text.topLeft(), size);
  // Example: a number 12 wide with a blank 4 wide starts 16 left of the text. A 6-high bullet in a
  // font 14 high moves down 7 - 3 = 4.
  mark.translate(-metrics.horizontalAdvance(QLatin1Char(' ')) - size.width(),
                 metrics.height() / 2 - size.height() / 2);

  QBrush colour = block.charFormat().foreground();
  if (colour.style() == Qt::NoBrush) colour = QBrush(text_colour);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 0));
  painter.setBrush(colour);
  painter.setFont(font);
  switch (style) {
    case QTextListFormat::ListDisc:
      painter.setPen(Qt::NoPen);
      painter.drawEllipse(mark);
      break;
    case QTextListFormat::ListCircle:
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(mark);
      break;
    case QTextListFormat::ListSquare:
      painter.fillRect(mark, colour);
      break;
    default:
      // A number sits on the first line's baseline, not inside the mark rectangle.
      painter.drawText(QPointF(mark.left(), text.top() + metrics.ascent()), number);
      break;
  }
  painter.restore();
}

void DrawOwnListMarkers(QPainter& painter, const QTextDocument& document, const QRectF& area,
                        const QColor& text_colour) {
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  // From the block at the top of the area (and the one before, whose mark
  // may reach into it), not from the document's first: a paint costs what
  // it shows, however long the description.
  const int top = layout->hitTest(area.topLeft(), Qt::FuzzyHit);
  // hitTest gives -1 when it finds no position, and then the walk starts at the document's first
  // block.
  QTextBlock first = top >= 0 ? document.findBlock(top) : document.begin();
  if (first.previous().isValid()) first = first.previous();
  for (QTextBlock block = first; block.isValid(); block = block.next()) {
    const QTextList* list = block.textList();
    if (list == nullptr || !HasOwnNumbering(list->format())) continue;
    const QRectF bounds = layout->blockBoundingRect(block);
    // Blocks lie top to bottom, so the first one below the area ends the walk.
    if (bounds.top() > area.bottom()) break;
    if (bounds.intersects(area)) DrawListMarker(painter, block, text_colour);
  }
}

}  // namespace ombrel
