#include "report/report_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace ombrel {
namespace {

// A line or a few lines of text in one font.
class TTextElement : public TReportElement {
 public:
  TTextElement(const QString& name, const QRectF& rect, QString text, QFont font, int flags)
      : TReportElement(name, rect), text_(std::move(text)), font_(std::move(font)), flags_(flags) {}

  QString Text() const override { return text_; }
  void Paint(QPainter& painter, const TDeviceScale& scale) const override {
    painter.save();
    painter.setFont(font_);
    painter.setPen(Qt::black);
    painter.drawText(scale.ToPixels(Rect()), flags_, text_);
    painter.restore();
  }

 private:
  QString text_;
  QFont font_;
  int flags_;
};

}  // namespace

TReportElements TReportLabel::Render(QPaintDevice& device, QSizeF band, qreal top) const {
  QString text = Text();
  TDeviceScale scale = TDeviceScale::Of(device);
  int flags = Qt::AlignLeft | Qt::AlignTop | (word_wrap_ ? Qt::TextWordWrap : 0);
  qreal room = std::max<qreal>(0, band.width() - Left());
  if (max_width_ > 0) room = std::min(room, max_width_);
  room *= scale.x;
  QRectF needed = QFontMetricsF(font_, &device).boundingRect(QRectF(0, 0, room, 1e9), flags, text);
  QRectF rect(Left(), top, std::min(needed.width(), room) / scale.x,
              std::max(Height(), needed.height() / scale.y));
  TReportElements elements;
  elements.push_back(std::make_unique<TTextElement>(Name(), rect, text, font_, flags));
  return elements;
}

}  // namespace ombrel
