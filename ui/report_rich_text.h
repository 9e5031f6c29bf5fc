// TReportRichText: a report item that prints a field holding a document in
// Rich Text Format, with its own fonts, colours, alignment and bullets, at
// the item's width. It grows with its text: what does not fit on the band's
// page continues at the top of the band on the pages that follow, broken
// between lines.
#pragma once

#include <QFont>

#include "ui/report_item.h"

namespace cairn {
class TDataSet;
}

namespace ombrel {

class TReportRichText : public TReportItem {
 public:
  using TReportItem::TReportItem;

  void SetDataSet(const cairn::TDataSet* data_set) { data_set_ = data_set; }
  const QString& DataField() const { return data_field_; }
  void SetDataField(const QString& field_name) { data_field_ = field_name; }
  // The font of text that names none.
  const QFont& DefaultFont() const { return default_font_; }
  void SetDefaultFont(const QFont& font) { default_font_ = font; }

  TReportElements Render(QPaintDevice& device, QSizeF band, qreal top) const override;

 private:
  const cairn::TDataSet* data_set_ = nullptr;
  QString data_field_;
  QFont default_font_;
};

}  // namespace ombrel
