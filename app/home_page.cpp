/*
 * Asks for confirmation through the dialog service and, only when the answer is Yes, hands the
 * home page address to that service to open.
 */
#include "app/home_page.h"

#include <QUrl>

#include "ui/dialog_service.h"

namespace ombrel {

void AskAndOpenHomePage() {
  if (ConfirmMessage(QStringLiteral("Visiting our web site requires an internet connection.\r\n"
                                    "Are you connected to the internet now?"),
                     mbYes | mbNo) == TModalResult::Yes) {
    Dialogs().OpenUrl(QUrl(QString::fromLatin1(kHomePage)));
  }
}

}  // namespace ombrel
