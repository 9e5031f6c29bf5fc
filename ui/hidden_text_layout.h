// THiddenTextLayout: the layout of a document that is never shown (the
// print window's rich-text control): it lays out nothing. A document printed
// is laid out afresh for the printer; laying it out for a screen that never
// shows it would cost, for the summary of a large log, about as much again.
#pragma once

#include <QAbstractTextDocumentLayout>

namespace ombrel {

class THiddenTextLayout : public QAbstractTextDocumentLayout {
 public:
  explicit THiddenTextLayout(QTextDocument* document) : QAbstractTextDocumentLayout(document) {}

  void draw(QPainter*, const PaintContext&) override {}
  int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
  int pageCount() const override { return 1; }
  QSizeF documentSize() const override { return QSizeF(); }
  QRectF frameBoundingRect(QTextFrame*) const override { return QRectF(); }
  QRectF blockBoundingRect(const QTextBlock&) const override { return QRectF(); }

 protected:
  void documentChanged(int, int, int) override {}
};

}  // namespace ombrel
