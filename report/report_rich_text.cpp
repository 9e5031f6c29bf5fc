/*
 * Reads a field's RTF into a document, lays it out at the item's width as the paint device
 * measures text, and cuts it into page slices. The first slice fills the band below the item's top
 * and each later one a whole band height. Every slice becomes an element sharing that one
 * document, and each element reads and paints only its own slice.
 */
#include "report/report_rich_text.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <memory>

#include "rich_text/rtf_reader.h"
#include "ui/text_slices.h"

namespace ombrel {
namespace {

// One page's piece of a document; the pieces of one document share it.
class TRichTextElement : public TReportElement {
 public:
  TRichTextElement(const QString& name, const QRectF& rect, std::shared_ptr<QTextDocument> document,
                   TTextSlice slice)
      : TReportElement(name, rect), document_(std::move(document)), slice_(slice) {}

  QString Text() const override { return SliceText(*document_, slice_); }
  void Paint(QPainter& painter, const TDeviceScale& scale) const override {
    DrawSlice(painter, *document_, slice_, scale.ToPixels(Rect()).topLeft(), Qt::black);
  }

 private:
  std::shared_ptr<QTextDocument> document_;
  TTextSlice slice_;
};

}  // namespace

TReportElements TReportRichText::Render(QPaintDevice& device, QSizeF band, qreal top) const {
  TDeviceScale scale = TDeviceScale::Of(device);
  auto document = std::make_shared<QTextDocument>();
  document->setDefaultFont(default_font_);
  ReadRtf(FieldValueBytes(), *document);
  // Laid out as the device measures text, at the item's width.
  document->documentLayout()->setPaintDevice(&device);
  // With no margin, the text sits flush with the item's rectangle, so the slice heights convert
  // straight to millimetres.
  document->setDocumentMargin(0);
  // The layout measures in device pixels, so the width in millimetres is scaled to match.
  document->setTextWidth(Width() * scale.x);
  std::vector<TTextSlice> slices =
      SliceDocument(*document, (band.height() - top) * scale.y, band.height() * scale.y);
  TReportElements elements;
  for (size_t page = 0; page < slices.size(); ++page) {
    // Later pieces start at the band's top, and their heights go back from pixels to millimetres.
    QRectF rect(Left(), page == 0 ? top : 0, Width(), slices[page].Height() / scale.y);
    elements.push_back(std::make_unique<TRichTextElement>(Name(), rect, document, slices[page]));
  }
  return elements;
}

}  // namespace ombrel
