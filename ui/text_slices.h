// Cutting a laid-out document into pieces that fit on pages, between its
// lines, and drawing one piece. A document is laid out once at its text
// width; each piece is the part between two heights of that layout.
#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <vector>

class QPainter;
class QTextDocument;

namespace ombrel {

// Heights in the document's layout units; `bottom` is where the next piece
// starts. `first_block`: the number of the block the piece starts in, so
// that a piece of a long document is found without going through the
// blocks before it.
struct TTextSlice {
  qreal top = 0;
  qreal bottom = 0;
  int first_block = 0;
  qreal Height() const { return bottom - top; }
};

// The pieces of `document`: the first at most `first_height` high, every
// other at most `next_height`. A line that is taller than a piece makes a
// piece of its own, so the pieces always reach the end of the text. A
// document always gives at least one piece (an empty one gives an empty
// piece).
std::vector<TTextSlice> SliceDocument(QTextDocument& document, qreal first_height,
                                      qreal next_height);

// The plain text of the lines in `slice`, a line break between lines.
QString SliceText(QTextDocument& document, const TTextSlice& slice);

// Draws `slice` of `document` with the slice's top left corner at `at`, in
// `text_colour` where the document does not set a colour.
void DrawSlice(QPainter& painter, QTextDocument& document, const TTextSlice& slice, QPointF at,
               const QColor& text_colour);

}  // namespace ombrel
