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
  // With no password set, the change dialog opens without asking; otherwise the current password
  // has to be given first.
  if (!run.currentpassword.trimmed().isEmpty()) {
    QString answer;
    if (!Dialogs().InputQuery(QStringLiteral("Password"), QStringLiteral("Enter CURRENT password."),
                              answer)) {
      return;
    }
    // Only the answer is trimmed and upper-cased, so typing "secret" matches a stored "SECRET" but
    // never a stored "secret".
    if (answer.trimmed().toUpper() != run.currentpassword) {
      ErrorMessage(QStringLiteral("Incorrect password."));
      return;
    }
  }
  if (dialogs_.passwordchangeform != nullptr) dialogs_.passwordchangeform->ShowModal();
}

namespace {

// Shows `dialog` to the administrator; anybody else is told who may do
// what it does.
void ForAdministrator(TForm* dialog, const char* what) {
  if (!RunValues().isadmin) {
    // With "can delete users", the message is "Only ", the administrator's name, a space, those
    // words and a full stop.
    ShowMessage(QStringLiteral("Only ") + RunValues().adminname + QLatin1Char(' ') +
                QLatin1String(what) + QLatin1Char('.'));
    return;
  }
  if (dialog != nullptr) dialog->ShowModal();
}

}  // namespace

void Tmainform::AddUsers1Click() {
  ForAdministrator(dialogs_.adduserform, "can add new users");
}

void Tmainform::DeleteUsers1Click() {
  ForAdministrator(dialogs_.delusersform, "can delete users");
}

}  // namespace ombrel
