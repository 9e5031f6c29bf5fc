// TDateBox: a date typed as text in the short date format, or picked from a
// calendar that drops down from the box's button. An empty box holds no
// date.
#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

namespace ombrel {

class TDateBox : public QWidget {
  Q_OBJECT
 public:
  // The box's text field is `edit` (made here when nullptr), so that a
  // data-aware box can bring its own.
  explicit TDateBox(QWidget* parent = nullptr, QLineEdit* edit = nullptr);

  QLineEdit* Edit() const { return edit_; }
  QToolButton* DropDownButton() const { return button_; }
  QCalendarWidget* Calendar() const { return calendar_; }
  QString Text() const;
  void SetDate(const QDate& date);
  // Drops the calendar down at `date`.
  void DropDown(const QDate& date);

 signals:
  // A date was picked from the calendar.
  void DatePicked(const QDate& date);
  void DropDownRequested();

 private:
  QLineEdit* edit_;
  QToolButton* button_;
  QWidget* popup_;
  QCalendarWidget* calendar_;
};

// A date as the runtime counts dates (days since 30 December 1899), and
// back.
QDate RuntimeToDate(double runtime);
double DateToRuntime(const QDate& date);
// The date as the engine writes it in the short date format.
QString DateText(const QDate& date);

}  // namespace ombrel
