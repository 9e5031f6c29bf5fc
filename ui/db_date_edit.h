// TDBDateEdit: a date box bound to a date field: the date as text in the
// short date format, empty for no date, and a button that drops down a
// calendar to pick one.
#pragma once

#include <QWidget>

#include "engine/dataset/data_link.h"

class QCalendarWidget;
class QToolButton;

namespace cairn {
class TDataSource;
}

namespace ombrel {

class TDBEdit;

class TDBDateEdit : public QWidget {
  Q_OBJECT
 public:
  explicit TDBDateEdit(QWidget* parent = nullptr);

  void SetDataSource(cairn::TDataSource* source);
  void SetDataField(const QString& field_name);
  TDBEdit* Edit() const { return edit_; }
  QToolButton* DropDownButton() const { return button_; }
  QCalendarWidget* Calendar() const { return calendar_; }
  // Drops the calendar down at the field's date (today when it has none).
  void DropDown();
  // Picks `date` as the calendar does.
  void PickDate(const QDate& date);

 private:
  TDBEdit* edit_;
  QToolButton* button_;
  QWidget* popup_;
  QCalendarWidget* calendar_;
};

}  // namespace ombrel
