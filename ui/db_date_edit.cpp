/*
 * Builds the same edit, button and popup calendar as a date box, but around a TDBEdit, and passes
 * the data source and field settings on to that edit. The button opens the calendar at the linked
 * field's date. A click in the calendar writes the picked date into the field through the edit's
 * link, inside RunCommand, so an engine error is shown rather than thrown.
 */
#include "ui/db_date_edit.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/core/date_time.h"
#include "engine/dataset/data_set.h"
#include "engine/dataset/field.h"
#include "ui/db_edit.h"
#include "ui/error_display.h"

namespace ombrel {
namespace {

// Runtime date values count days from 30 December 1899.
QDate ToQDate(double runtime) {
  // The cast drops the time of day, so 2.75 lands on 1 January 1900.
  return QDate(1899, 12, 30).addDays(static_cast<qint64>(runtime));
}

double FromQDate(const QDate& date) {
  return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}

}  // namespace

TDBDateEdit::TDBDateEdit(QWidget* parent) : QWidget(parent) {
  edit_ = new TDBEdit(this);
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

  connect(button_, &QToolButton::clicked, this, [this] { DropDown(); });
  connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& date) {
    popup_->hide();
    PickDate(date);
  });
}

void TDBDateEdit::SetDataSource(cairn::TDataSource* source) {
  edit_->SetDataSource(source);
}

void TDBDateEdit::SetDataField(const QString& field_name) {
  edit_->SetDataField(field_name);
}

void TDBDateEdit::DropDown() {
  cairn::TField* field = edit_->Link().Field();
  // With no field bound, or a null value, the calendar opens at the current local date instead.
  QDate date = field != nullptr && !field->IsNull()
                   ? ToQDate(field->AsDateTime())
                   : ToQDate(cairn::ToRuntimeDateTime(cairn::LocalNow()));
  calendar_->setSelectedDate(date);
  popup_->move(mapToGlobal(QPoint(0, height())));
  popup_->show();
  calendar_->setFocus();
}

void TDBDateEdit::PickDate(const QDate& date) {
  cairn::TFieldDataLink& link = edit_->Link();
  RunCommand([&] {
    // When the link's Edit() returns false, the field is left unchanged and nothing is reported.
    if (!link.Edit()) return;
    link.Field()->SetAsDateTime(FromQDate(date));
  });
  // Focus goes back to the text part whether or not the write succeeded.
  edit_->setFocus();
}

}  // namespace ombrel
