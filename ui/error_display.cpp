#include "ui/error_display.h"

#include "engine/dataset/db_errors.h"
#include "ui/application.h"
#include "ui/dialog_service.h"

namespace ombrel {

QString GeneralErrorText(const QString& message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
  return message;
}

QString ErrorMessageOf(const std::exception& error) {
  QByteArray bytes(error.what());
  QString text = QString::fromUtf8(bytes);
  // Bytes that are not UTF-8 (a Windows-1252 file name, say) are read as
  // Latin-1 rather than shown as replacement characters.
  if (text.contains(QChar::ReplacementCharacter)) text = QString::fromLatin1(bytes);
  return text;
}

void ShowGeneralError(const std::exception& error) {
  Dialogs().Message(TMessage{Application().Title(), TMsgDlgType::Error,
                             GeneralErrorText(ErrorMessageOf(error)), mbOK});
}

bool RunCommand(const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (const std::exception& error) {
    ShowGeneralError(error);
  }
  return false;
}

void InstallEngineErrorHandler() {
  cairn::SetApplicationErrorHandler([](const std::exception& error) { ShowGeneralError(error); });
}

}  // namespace ombrel
