// The bullet or number of a list item, drawn left of the item's first line
// as the toolkit's document layout draws it on screen. Printing draws a
// document line by line, and lines do not carry their list's marks.
#pragma once

#include <QColor>

class QPainter;
class QTextBlock;

namespace ombrel {

// Draws the mark of `block` when it is a list item (nothing otherwise), in
// the document's layout coordinates; marks without a colour of their own
// take `text_colour`.
void DrawListMarker(QPainter& painter, const QTextBlock& block, const QColor& text_colour);

}  // namespace ombrel
