// Tmainform: the Users menu.
#include "app/main_form.h"
#include "ui/dialog_service.h"
#include "users/add_user_form.h"
#include "users/del_users_form.h"
#include "users/password_change_form.h"
#include "users/run_values.h"

namespace ombrel {

void Tmainform::EnterUserName1Click() {
  const TRunValues& run = RunValues();
  if (!run.currentpassword.trimmed().isEmpty()) {
    QString answer;
    if (!Dialogs().InputQuery(QStringLiteral("Password"), QStringLiteral("Enter CURRENT password."),
                              answer)) {
      return;
    }
    if (answer.trimmed().toUpper() != run.currentpassword) {
      ErrorMessage(QStringLiteral("Incorrect password."));
      return;
    }
  }
  if (dialogs_.passwordchangeform != nullptr) dialogs_.passwordchangeform->ShowModal();
}

void Tmainform::AddUsers1Click() {
  if (!RunValues().isadmin) {
    ShowMessage(QStringLiteral("Only ") + RunValues().adminname +
                QStringLiteral(" can add new users."));
    return;
  }
  if (dialogs_.adduserform != nullptr) dialogs_.adduserform->ShowModal();
}

void Tmainform::DeleteUsers1Click() {
  if (!RunValues().isadmin) {
    ShowMessage(QStringLiteral("Only ") + RunValues().adminname +
                QStringLiteral(" can delete users."));
    return;
  }
  if (dialogs_.delusersform != nullptr) dialogs_.delusersform->ShowModal();
}

}  // namespace ombrel
