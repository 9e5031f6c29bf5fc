#include "report/report_label.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <vector>

namespace ombrel {
namespace {

// A line of a label: its text and its top, in millimetres from the label's.
struct TLabelLine {
  qreal top;
  QString text;
};

// A label's text broken into lines once, when the label is laid out: it is
// drawn line by line as measured, so that the drawing cannot break a line
// elsewhere (and lose what then falls below the label's height).
class TTextElement : public TReportElement {
 public:
  TTextElement(const QString& name, const QRectF& rect, QString text, QFont font,
               std::vector<TLabelLine> lines)
      : TReportElement(name, rect),
        text_(std::move(text)),
        font_(std::move(font)),
        lines_(std::move(lines)) {}

  QString Text() const override { return text_; }
  void Paint(QPainter& painter, const TDeviceScale& scale) const override {
    painter.save();
    painter.setFont(font_);
    painter.setPen(Qt::black);
    QRectF rect = scale.ToPixels(Rect());
    for (const TLabelLine& line : lines_) {
      painter.drawText(QRectF(rect.left(), rect.top() + line.top * scale.y, rect.width(), 0),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                       line.text);
    }
    painter.restore();
  }

 private:
  QString text_;
  QFont font_;
  std::vector<TLabelLine> lines_;
};

}  // namespace

TReportElements TReportLabel::Render(QPaintDevice& device, QSizeF band, qreal top) const {
  QString text = Text();
  TDeviceScale scale = TDeviceScale::Of(device);
  qreal room = std::max<qreal>(0, band.width() - Left());
  if (max_width_ > 0) room = std::min(room, max_width_);
  // The lines the text takes in the room it has, measured for the device.
  QTextLayout layout(text, font_, &device);
  QTextOption option;
  option.setWrapMode(word_wrap_ ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout.setTextOption(option);
  std::vector<TLabelLine> lines;
  qreal width = 0;
  qreal height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(room * scale.x);
    line.setPosition(QPointF(0, height));
    lines.push_back(TLabelLine{height / scale.y, text.mid(line.textStart(), line.textLength())});
    width = std::max(width, line.naturalTextWidth());
    height += line.height();
  }
  layout.endLayout();
  QRectF rect(Left(), top, std::min(width / scale.x, room), std::max(Height(), height / scale.y));
  TReportElements elements;
  elements.push_back(std::make_unique<TTextElement>(Name(), rect, text, font_, std::move(lines)));
  return elements;
}

}  // namespace ombrel
