// TReportRichText: a report item that prints a field holding a document in
// Rich Text Format, with its own fonts, colours, alignment and bullets, at
// the item's width. It grows with its text: what does not fit on the band's
// page continues at the top of the band on the pages that follow, broken
// between lines.
#pragma once

#include <QFont>

#include "report/report_data_field.h"
#include "report/report_item.h"

namespace ombrel {

class TReportRichText : public TReportItem, public TReportDataField {
 public:
  using TReportItem::TReportItem;

  // The font of text that names none.
  const QFont& DefaultFont() const { return default_font_; }
  void SetDefaultFont(const QFont& font) { default_font_ = font; }

  TReportElements Render(QPaintDevice& device, QSizeF band, qreal top) const override;

 private:
  QFont default_font_;
};

}  // namespace ombrel
