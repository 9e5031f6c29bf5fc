// Tmainform: the Help menu.
#include "app/about_form.h"
#include "app/faq_form.h"
#include "app/home_page.h"
#include "app/main_form.h"
#include "ui/application.h"
#include "ui/dialog_service.h"

namespace ombrel {

void Tmainform::Contents1Click() {
  Dialogs().ShowHelp(Application().HelpFile(), QStringLiteral("CONTENTS"));
}

void Tmainform::FAQ1Click() {
  // The FAQ and About windows come from SetDialogs; where none was given, the menu item does
  // nothing.
  if (dialogs_.faqform != nullptr) dialogs_.faqform->ShowModal();
}

void Tmainform::Support1Click() {
  // %1 takes kHomePage, read as Latin-1, and "support" follows it directly with no separator
  // added.
  ShowMessage(
      QStringLiteral(
          "For help with a feature, see the help file (Help, Contents or F1) and the FAQ.\n\n"
          "To report a problem or to ask for help, visit %1support or write to "
          "support@ombrel.example.")
          .arg(QString::fromLatin1(kHomePage)));
}

void Tmainform::OmbrelHomeontheWeb1Click() {
  AskAndOpenHomePage();
}

void Tmainform::About1Click() {
  if (dialogs_.aboutforms != nullptr) dialogs_.aboutforms->ShowModal();
}

}  // namespace ombrel
