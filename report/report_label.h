// Labels of a report band. TReportLabel prints its caption; TReportDBText
// prints a field's value in the report's current record. Both size
// themselves to their text: as wide as the text, at most to their greatest
// width (the band's right edge unless set), where a word-wrapping label
// breaks its lines and grows downwards (never shorter than its design
// height).
#pragma once

#include <QFont>

#include "report/report_data_field.h"
#include "report/report_item.h"

namespace ombrel {

class TReportLabel : public TReportItem {
 public:
  using TReportItem::TReportItem;

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption) { caption_ = caption; }
  const QFont& Font() const { return font_; }
  void SetFont(const QFont& font) { font_ = font; }
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool word_wrap) { word_wrap_ = word_wrap; }
  // Millimetres; 0: up to the band's right edge.
  void SetMaxWidth(qreal max_width) { max_width_ = max_width; }

  // What the label prints now.
  virtual QString Text() const { return caption_; }
  TReportElements Render(QPaintDevice& device, QSizeF band, qreal top) const override;

 private:
  QString caption_;
  QFont font_;
  bool word_wrap_ = false;
  qreal max_width_ = 0;
};

class TReportDBText : public TReportLabel, public TReportDataField {
 public:
  using TReportLabel::TReportLabel;

  QString Text() const override { return FieldValueText(); }
};

}  // namespace ombrel
