/*
 * Keeps a pointer to an installed dialog service and falls back to a function-local Qt service
 * when none is installed. The four message helpers are built on whichever service is in use, each
 * titled by MessageTitle from its kind.
 */
#include "ui/dialog_service.h"

#include "ui/application.h"
#include "ui/qt_dialog_service.h"

namespace ombrel {
namespace {

// Not owned: an installed service must outlive its use or be uninstalled with nullptr first.
TDialogService* installed = nullptr;

TModalResult Show(TMsgDlgType type, const QString& text, TMsgDlgButtons buttons) {
  return Dialogs().Message(TMessage{MessageTitle(type), type, text, buttons});
}

}  // namespace

QString MessageTitle(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::Error:
      return QStringLiteral("Error");
    case TMsgDlgType::Warning:
      return QStringLiteral("Warning");
    case TMsgDlgType::Confirmation:
      return QStringLiteral("Confirm");
    case TMsgDlgType::Information:
      break;
  }
  // Plain messages read the application title on each call, so a later SetTitle applies to every
  // box shown afterwards.
  return Application().Title();
}

TDialogService& Dialogs() {
  if (installed != nullptr) return *installed;
  static TQtDialogService qt_service;
  return qt_service;
}

void SetDialogService(TDialogService* service) {
  installed = service;
}

void ShowMessage(const QString& text) {
  Show(TMsgDlgType::Information, text, mbOK);
}

void ErrorMessage(const QString& text) {
  Show(TMsgDlgType::Error, text, mbOK);
}

void WarningMessage(const QString& text) {
  Show(TMsgDlgType::Warning, text, mbOK);
}

TModalResult ConfirmMessage(const QString& text, TMsgDlgButtons buttons) {
  return Show(TMsgDlgType::Confirmation, text, buttons);
}

}  // namespace ombrel
