/*
 * Stands in for the dialog service in tests: each request takes the front of its own queue, and
 * what was asked is appended to a record. ClearRecords empties the records but leaves the queues
 * and the help flag as they are.
 */
#include "ui/scripted_dialog_service.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>

namespace ombrel {

TScriptedDialogService::TScriptedDialogService() = default;
TScriptedDialogService::~TScriptedDialogService() = default;

QStringList TScriptedDialogService::MessageTexts() const {
  QStringList texts;
  for (const TMessage& message : messages_)
    texts << message.text;
  return texts;
}

void TScriptedDialogService::ClearRecords() {
  messages_.clear();
  prompts_.clear();
  modal_windows_.clear();
  file_requests_.clear();
  help_requests_.clear();
  urls_.clear();
  unexpected_modals_ = 0;
}

TModalResult TScriptedDialogService::Message(const TMessage& message) {
  messages_.push_back(message);
  if (!answers_.empty()) {
    TModalResult result = answers_.front();
    answers_.pop_front();
    return result;
  }
  // With no queued answer, a box with mbYes | mbNo answers Yes, and one with only mbNo or mbCancel
  // answers Cancel.
  if ((message.buttons & mbOK) != 0) return TModalResult::OK;
  if ((message.buttons & mbYes) != 0) return TModalResult::Yes;
  return TModalResult::Cancel;
}

bool TScriptedDialogService::InputQuery(const QString& title, const QString& prompt,
                                        QString& value) {
  prompts_.push_back(TPrompt{title, prompt});
  // The prompt is recorded even when no input is queued; in that case, or for a queued nullopt,
  // the caller's value stays unchanged.
  if (inputs_.empty()) return false;
  std::optional<QString> answer = inputs_.front();
  inputs_.pop_front();
  if (!answer) return false;
  value = *answer;
  return true;
}

int TScriptedDialogService::ShowModal(QDialog& dialog) {
  modal_windows_.push_back(dialog.metaObject()->className());
  // Rejected is set first, so an action that hides the window without accepting or rejecting it
  // still yields Rejected.
  dialog.setResult(QDialog::Rejected);
  if (modals_.empty()) {
    ++unexpected_modals_;
    return QDialog::Rejected;
  }
  TModalAction action = std::move(modals_.front());
  modals_.pop_front();
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  // The window is shown and pending events run before the action, so the action finds the window
  // already on screen.
  QCoreApplication::processEvents();
  action(dialog);
  // An action that leaves the window open means Cancel.
  if (dialog.isVisible()) dialog.reject();
  return dialog.result();
}

QString TScriptedDialogService::OpenFileName(QWidget*, const QString& title, const QString& folder,
                                             const QString& filter) {
  QStringList shown;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // The classes of the visible top-level windows record what was on screen while the file was
    // asked for.
    if (window->isVisible()) shown << QString::fromLatin1(window->metaObject()->className());
  }
  file_requests_.push_back(TFileRequest{title, folder, filter, shown});
  if (file_names_.empty()) return QString();
  QString path = file_names_.front();
  file_names_.pop_front();
  return path;
}

QString TScriptedDialogService::SaveFileName(QWidget* parent, const QString& title,
                                             const QString& path, const QString& filter) {
  // Save requests take from the same queue and go to the same record as open requests.
  return OpenFileName(parent, title, path, filter);
}

bool TScriptedDialogService::ChooseColor(QWidget*, QColor& color) {
  if (colors_.empty()) return false;
  std::optional<QColor> chosen = colors_.front();
  colors_.pop_front();
  if (!chosen) return false;
  color = *chosen;
  return true;
}

QStringList TScriptedDialogService::ScreenFonts() {
  return fonts_;
}

void TScriptedDialogService::ShowHelp(const QString& help_file, const QString& topic) {
  help_requests_.push_back(THelpRequest{help_file, topic});
  help_open_ = true;
}

void TScriptedDialogService::OpenUrl(const QUrl& url) {
  urls_.push_back(url);
}

}  // namespace ombrel
