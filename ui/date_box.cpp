/*
 * Builds a line edit with a drop-down button and a popup calendar, and converts dates between
 * QDate, the runtime's day count and the engine's date text. The box stores no date on its own.
 * The button only emits DropDownRequested, and the owner then calls DropDown with the date to
 * show. A click in the calendar hides the popup and emits DatePicked, leaving the owner to store
 * the date.
 */
#include "ui/date_box.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/core/date_time.h"
#include "engine/core/format_settings.h"
#include "engine/core/text_convert.h"
#include "ui/engine_text.h"

namespace ombrel {

QDate RuntimeToDate(double runtime) {
  // The cast drops the time of day: 2.75 gives 1 January 1900.
  return QDate(1899, 12, 30).addDays(static_cast<qint64>(runtime));
}

double DateToRuntime(const QDate& date) {
  return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}

QString DateText(const QDate& date) {
  // The date goes through the engine's own day number, so the process-wide short date format
  // writes it exactly as the engine would.
  int32_t day = cairn::EncodeDayNumber(date.year(), date.month(), date.day());
  return FromEngine(cairn::DateToText(day, cairn::TFormatSettings::Process()));
}

TDateBox::TDateBox(QWidget* parent, QLineEdit* edit) : QWidget(parent) {
  edit_ = edit != nullptr ? edit : new QLineEdit(this);
  // A caller's edit is reparented here so that it is laid out and deleted with the box.
  edit_->setParent(this);
  button_ = new QToolButton(this);
  button_->setArrowType(Qt::DownArrow);
  button_->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(edit_, 1);
  layout->addWidget(button_);
  setFocusProxy(edit_);

  popup_ = new QWidget(this, Qt::Popup);
  calendar_ = new QCalendarWidget(popup_);
  calendar_->setGridVisible(true);
  auto* popup_layout = new QVBoxLayout(popup_);
  popup_layout->setContentsMargins(0, 0, 0, 0);
  popup_layout->addWidget(calendar_);

  connect(button_, &QToolButton::clicked, this, &TDateBox::DropDownRequested);
  connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& date) {
    popup_->hide();
    edit_->setFocus();
    emit DatePicked(date);
  });
}

QString TDateBox::Text() const {
  return edit_->text();
}

void TDateBox::SetDate(const QDate& date) {
  edit_->setText(date.isValid() ? DateText(date) : QString());
}

void TDateBox::DropDown(const QDate& date) {
  calendar_->setSelectedDate(date);
  popup_->move(mapToGlobal(QPoint(0, height())));
  popup_->show();
  calendar_->setFocus();
}

}  // namespace ombrel
