#include "ui/error_display.h"

#include <QStringList>
#include <QThread>
#include <vector>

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
  // Bytes that are not UTF-8 (a file name made elsewhere, say) are read as
  // Latin-1 rather than shown as replacement characters.
  if (text.contains(QChar::ReplacementCharacter)) text = QString::fromLatin1(bytes);
  return text;
}

namespace {

// A command: what one event of the user runs, with the errors it has shown.
// Handlers run inside it (a table event showing the record again, say) join
// it; a modal window's own event loop runs commands of its own.
struct TCommand {
  int loop_level;
  QStringList shown;
};
std::vector<TCommand> commands;

int LoopLevel() {
  return QThread::currentThread()->loopLevel();
}

}  // namespace

void ShowGeneralError(const std::exception& error) {
  QString text = GeneralErrorText(ErrorMessageOf(error));
  // One damaged record fails every view of it that one command refreshes:
  // the command shows its error once.
  if (!commands.empty() && commands.back().loop_level == LoopLevel()) {
    if (commands.back().shown.contains(text)) return;
    commands.back().shown << text;
  }
  Dialogs().Message(TMessage{Application().Title(), TMsgDlgType::Error, text, mbOK});
}

bool RunCommand(const std::function<void()>& command) {
  bool starts_command = commands.empty() || commands.back().loop_level < LoopLevel();
  if (starts_command) commands.push_back(TCommand{LoopLevel(), {}});
  struct TEnd {
    bool started;
    ~TEnd() {
      if (started) commands.pop_back();
    }
  } end{starts_command};
  try {
    command();
    return true;
  } catch (const std::exception& error) {
    ShowGeneralError(error);
  }
  return false;
}

bool CommandRunning() {
  return !commands.empty();
}

void InstallEngineErrorHandler() {
  cairn::SetApplicationErrorHandler([](const std::exception& error) { ShowGeneralError(error); });
}

}  // namespace ombrel
