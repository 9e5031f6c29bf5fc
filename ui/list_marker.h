// The bullet or number of a list item, drawn left of the item's first line
// as the toolkit's document layout draws it on screen. Printing draws a
// document line by line, and lines do not carry their list's marks; on
// screen the toolkit draws no marks for a list that does not start at one
// (rich_text/list_numbering.h), and its text areas draw them after it.
#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class QTextBlock;
class QTextDocument;

namespace ombrel {

// Draws the mark of `block` when it is a list item (nothing otherwise), in
// the document's layout coordinates; marks without a colour of their own
// take `text_colour`.
void DrawListMarker(QPainter& painter, const QTextBlock& block, const QColor& text_colour);

// Draws the marks the toolkit leaves out: those of the items of lists with
// a numbering of their own whose blocks meet `area` (layout coordinates).
void DrawOwnListMarkers(QPainter& painter, const QTextDocument& document, const QRectF& area,
                        const QColor& text_colour);

}  // namespace ombrel
