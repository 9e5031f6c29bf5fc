// TDBDateEdit: a date box bound to a date field: the date as text in the
// short date format, empty for no date, and a button that drops down a
// calendar to pick one.
#pragma once

#include "ui/date_box.h"

namespace cairn {
class TDataSource;
}

namespace ombrel {

class TDBEdit;

class TDBDateEdit : public TDateBox {
  Q_OBJECT
 public:
  explicit TDBDateEdit(QWidget* parent = nullptr);

  void SetDataSource(cairn::TDataSource* source);
  void SetDataField(const QString& field_name);
  TDBEdit* Edit() const { return edit_; }
  // Picks `date` as the calendar does: the field takes it.
  void PickDate(const QDate& date);

 private:
  TDBEdit* edit_;
};

}  // namespace ombrel
