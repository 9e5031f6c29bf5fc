/*
 * Builds a fixed-size password dialog bound to an engine session and makes it the engine's
 * password prompt. The edit's text decides which buttons are enabled. Add, Remove and Remove all
 * change the session's password list at once. OK adds the typed text and accepts. Button handlers
 * run through RunCommand, so an engine error is shown without reaching the event loop.
 */
#include "ui/password_dialog.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "engine/table/cairn_session.h"
#include "ui/byte_length_validator.h"
#include "ui/dialog_service.h"
#include "ui/error_display.h"
#include "ui/password_edit.h"

namespace ombrel {

TCairnPasswordDialog::TCairnPasswordDialog(cairn::TCairnSession& session, QWidget* parent)
    : QDialog(parent), session_(session) {
  setWindowTitle(QStringLiteral("Enter password"));
  setFixedSize(273, 132);
  auto* group = new QGroupBox(QStringLiteral("Password"), this);
  group->setGeometry(8, 8, 257, 81);
  edit_ = new TPasswordEdit(group, false);
  // A table password may be longer than a user's.
  LimitBytes(*edit_, 255);
  edit_->setGeometry(16, 18, 225, 21);
  add_ = new QPushButton(QStringLiteral("&Add"), group);
  add_->setGeometry(16, 46, 65, 25);
  remove_ = new QPushButton(QStringLiteral("&Remove"), group);
  remove_->setGeometry(88, 46, 65, 25);
  remove_all_ = new QPushButton(QStringLiteral("Re&move all"), group);
  remove_all_->setGeometry(160, 46, 81, 25);
  ok_ = new QPushButton(QStringLiteral("&OK"), this);
  ok_->setGeometry(109, 98, 75, 25);
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setGeometry(190, 98, 75, 25);
  // Only OK stays auto-default, so giving focus to another button does not make that button the
  // one Enter presses.
  for (QPushButton* button : {add_, remove_, remove_all_, ok_, cancel_})
    button->setAutoDefault(false);
  ok_->setAutoDefault(true);

  connect(edit_, &QLineEdit::textChanged, this, [this] { EditChange(); });
  connect(add_, &QPushButton::clicked, this, [this] { RunCommand([this] { AddClick(); }); });
  connect(remove_, &QPushButton::clicked, this, [this] { RunCommand([this] { RemoveClick(); }); });
  connect(remove_all_, &QPushButton::clicked, this,
          [this] { RunCommand([this] { RemoveAllClick(); }); });
  connect(ok_, &QPushButton::clicked, this, [this] { RunCommand([this] { OKClick(); }); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  EditChange();
  edit_->setFocus();
}

void TCairnPasswordDialog::EditChange() {
  bool typed = !edit_->text().isEmpty();
  add_->setEnabled(typed);
  remove_->setEnabled(typed);
  // added_ stays set once any password was added, so OK stays enabled after Add has emptied the
  // edit.
  ok_->setEnabled(typed || added_);
}

void TCairnPasswordDialog::AddClick() {
  session_.AddPassword(edit_->text().toStdString());
  added_ = true;
  edit_->clear();
  edit_->setFocus();
  EditChange();
}

void TCairnPasswordDialog::RemoveClick() {
  session_.RemovePassword(edit_->text().toStdString());
  edit_->clear();
  edit_->setFocus();
}

void TCairnPasswordDialog::RemoveAllClick() {
  session_.RemoveAllPasswords();
  edit_->setFocus();
}

void TCairnPasswordDialog::OKClick() {
  // The password is added before accept(). An error from the session skips accept, so RunCommand
  // shows the error and the dialog stays open.
  session_.AddPassword(edit_->text().toStdString());
  accept();
}

void InstallPasswordDialog() {
  cairn::SetPasswordDialogHook([](cairn::TCairnSession& session) {
    TCairnPasswordDialog dialog(session);
    // A new dialog is made for each request. Only an OK close returns true; Cancel or the close
    // box return false.
    return Dialogs().ShowModal(dialog) == QDialog::Accepted;
  });
}

}  // namespace ombrel
