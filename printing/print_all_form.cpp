/*
 * Sets up the Print All dialog: a Summary Only check box, checked at start, above OK and Cancel
 * buttons. OK closes it as accepted and Cancel as rejected, both through CloseWith.
 */
#include "printing/print_all_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ombrel {

Tprintallform::Tprintallform(QWidget* parent) : TForm(parent) {
  setObjectName(QStringLiteral("printallform"));
  setWindowTitle(QStringLiteral("Print All Records"));
  // A title bar without a system menu or close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  SetHelpContext(5000);
  check_box1_ = new QCheckBox(QStringLiteral("Summary Only"), this);
  check_box1_->setObjectName(QStringLiteral("CheckBox1"));
  check_box1_->setChecked(true);
  bit_btn1_ =
      new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
  bit_btn1_->setObjectName(QStringLiteral("BitBtn1"));
  // As the default button, OK is the one Enter presses.
  bit_btn1_->setDefault(true);
  bit_btn2_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                              QStringLiteral("Cancel"), this);
  bit_btn2_->setObjectName(QStringLiteral("BitBtn2"));
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(bit_btn1_);
  buttons->addWidget(bit_btn2_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(check_box1_);
  layout->addLayout(buttons);
  connect(bit_btn1_, &QPushButton::clicked, this, [this] { CloseWith(QDialog::Accepted); });
  connect(bit_btn2_, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  SetCancelButton(bit_btn2_);
  // The size is fixed at the layout's hint, widened to 260 pixels when narrower, so the user
  // cannot resize the dialog.
  setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
}

void Tprintallform::BitBtn2Click() {
  CloseWith(QDialog::Rejected);
}

}  // namespace ombrel
