// The character and paragraph attributes of a rich-text area's selection, as
// a formatting toolbar reads and sets them. A selection of mixed text
// reports a style only when all of it has that style, and no font name or
// size when they differ (an empty name, size 0).
#pragma once

#include <QColor>
#include <QString>

class QTextCharFormat;
class QTextEdit;

namespace ombrel {

struct TTextAttributes {
  QString font_name;
  int size = 0;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  QColor color;
  Qt::Alignment alignment = Qt::AlignLeft;
  bool bullet = false;
};

TTextAttributes SelectionAttributes(const QTextEdit& edit);
// Merges `format` into the selection, or into the insertion point's style
// when nothing is selected.
void ApplyToSelection(QTextEdit& edit, const QTextCharFormat& format);
// The alignment of the paragraphs of the selection.
void SetParagraphAlignment(QTextEdit& edit, Qt::Alignment alignment);
// Bullets on or off for the paragraphs of the selection.
void SetParagraphBullet(QTextEdit& edit, bool bullet);

}  // namespace ombrel
