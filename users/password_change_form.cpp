/*
 * Lets the current user set a new password, typed twice. OK compares the two entries, stores the
 * password in the users table under currentuser through StorePassword, and updates
 * currentpassword. Any exception from the store is caught, the old value is restored and the
 * dialog is rejected. Cancel reports that nothing changed. Leaving both entries empty stores an
 * empty password, which PasswordMatches then accepts for any typed text.
 */
#include "users/password_change_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "engine/dataset/field.h"
#include "ui/dialog_service.h"
#include "ui/engine_text.h"
#include "ui/error_display.h"
#include "ui/password_edit.h"
#include "users/run_values.h"
#include "users/user_store.h"

namespace ombrel {

Tpasswordchangeform::Tpasswordchangeform(QWidget* parent) : TForm(parent) {
  setObjectName(QStringLiteral("passwordchangeform"));
  setWindowTitle(QStringLiteral("Password Change"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(305, 196);
  SetHelpContext(7000);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(15);
  setFont(font);
  edit1_ = new TPasswordEdit(this);
  edit2_ = new TPasswordEdit(this);
  auto* note = new QLabel(QStringLiteral("(leave both fields blank to disable password)"), this);
  QFont small = note->font();
  small.setPixelSize(11);
  note->setFont(small);
  bit_btn1_ =
      new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
  bit_btn1_->setDefault(true);
  bit_btn2_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                              QStringLiteral("Cancel"), this);
  // Keeps Enter on OK even while Cancel has the focus.
  bit_btn2_->setAutoDefault(false);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(bit_btn1_);
  buttons->addWidget(bit_btn2_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Enter new password"), this));
  layout->addWidget(edit1_);
  layout->addWidget(new QLabel(QStringLiteral("Enter again for verification"), this));
  layout->addWidget(edit2_);
  layout->addWidget(note);
  layout->addStretch();
  layout->addLayout(buttons);
  connect(bit_btn1_, &QPushButton::clicked, this,
          [this] { RunCommand([this] { BitBtn1Click(); }); });
  connect(bit_btn2_, &QPushButton::clicked, this,
          [this] { RunCommand([this] { BitBtn2Click(); }); });
  SetCancelButton(bit_btn2_);
}

Tpasswordchangeform::~Tpasswordchangeform() {
  table_.Close();
}

void Tpasswordchangeform::FormShow() {
  store_failed_ = false;
  edit1_->clear();
  edit2_->clear();
  edit1_->setFocus();
}

void Tpasswordchangeform::StorePassword(const QString& password) {
  // The table is prepared and opened at each store rather than at showing; FormClose closes it.
  PrepareUsersTable(table_);
  table_.Open();
  table_.SetIndexName("username");
  // A user without a record in the table has nothing to store.
  if (table_.FindKey({cairn::TVariant(ToEngine(RunValues().currentuser))})) {
    // Edit, set and Post run in turn; an exception from any of them leaves this method and is
    // caught in BitBtn1Click.
    table_.Edit();
    table_.FieldByName("password").SetAsString(ToEngine(password));
    table_.Post();
  }
}

void Tpasswordchangeform::BitBtn1Click() {
  TRunValues& run = RunValues();
  QString previous = run.currentpassword;
  // The entries are compared untrimmed, so "abc" and "abc " differ.
  if (edit1_->text() != edit2_->text()) {
    ErrorMessage(QStringLiteral("Passwords are not the same. Please try again."));
    // Both entries are cleared so the user types the pair afresh.
    edit1_->clear();
    edit2_->clear();
    edit1_->setFocus();
    return;
  }
  run.currentpassword = edit1_->text().trimmed();
  try {
    StorePassword(edit1_->text());
  } catch (const std::exception&) {
    // A failure after Edit leaves the record in edit state; Cancel drops the half-made change
    // before the table is closed.
    if (table_.Active() && table_.State() == cairn::dsEdit) table_.Cancel();
    store_failed_ = true;
    ErrorMessage(
        QStringLiteral("There was an error saving your new password. Password NOT changed."));
    // Restores the value saved before the attempt, so the run values keep the old password.
    run.currentpassword = previous;
    reject();
    return;
  }
  // On success, currentpassword holds the first entry as typed.
  run.currentpassword = edit1_->text();
  ShowMessage(QStringLiteral("Password change successful."));
  accept();
}

void Tpasswordchangeform::BitBtn2Click() {
  ShowMessage(QStringLiteral("Password has NOT been changed."));
  reject();
}

void Tpasswordchangeform::FormClose() {
  CloseUsersTable(table_, store_failed_);
}

}  // namespace ombrel
