// TReportDataField: where a data-aware report item takes what it prints: a
// dataset and the name of one of its fields, read in the dataset's current
// record.
#pragma once

#include <QByteArray>
#include <QString>

#include "ui/field_text.h"

namespace cairn {
class TDataSet;
}

namespace ombrel {

class TReportDataField {
 public:
  void SetDataSet(const cairn::TDataSet* data_set) { data_set_ = data_set; }
  const QString& DataField() const { return data_field_; }
  void SetDataField(const QString& field_name) { data_field_ = field_name; }

 protected:
  // The value as text, and as stored; empty without a dataset.
  QString FieldValueText() const {
    return data_set_ != nullptr ? FieldText(*data_set_, data_field_) : QString();
  }
  QByteArray FieldValueBytes() const {
    return data_set_ != nullptr ? FieldBytes(*data_set_, data_field_) : QByteArray();
  }

 private:
  const cairn::TDataSet* data_set_ = nullptr;
  QString data_field_;
};

}  // namespace ombrel
