/*
 * Builds a small fixed-size dialog holding a date box with OK and Cancel. OK accepts and Cancel
 * rejects, and Cancel is also registered as the form's cancel button. When the box asks for its
 * drop-down, the calendar opens on today's date, and a date picked there is written back into the
 * box. Callers read the chosen text through DateBox() after ShowModal returns Accepted.
 */
#include "records/get_date_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "engine/core/date_time.h"
#include "ui/date_box.h"

namespace ombrel {

Tgetdateform::Tgetdateform(QWidget* parent) : TForm(parent) {
  setObjectName(QStringLiteral("getdateform"));
  setWindowTitle(QStringLiteral("date"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  date_box_ = new TDateBox(this);
  ok_ =
      new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
  // Enter accepts; Cancel has auto-default off so focusing it does not take Enter over.
  ok_->setDefault(true);
  cancel_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                            QStringLiteral("Cancel"), this);
  cancel_->setAutoDefault(false);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Enter date:"), this));
  layout->addWidget(date_box_);
  layout->addLayout(buttons);
  // At least 240 pixels wide, as tall as the layout asks, and not resizable.
  setFixedSize(sizeHint().expandedTo(QSize(240, 0)));
  connect(date_box_, &TDateBox::DropDownRequested, this, [this] {
    QDate shown = QDate::currentDate();
    date_box_->DropDown(shown);
  });
  connect(date_box_, &TDateBox::DatePicked, this,
          [this](const QDate& date) { date_box_->SetDate(date); });
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  SetCancelButton(cancel_);
}

}  // namespace ombrel
