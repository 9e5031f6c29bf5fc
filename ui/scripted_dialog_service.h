// TScriptedDialogService: the dialog service of the tests. Answers are
// queued in advance; everything shown is recorded, so a test can drive a
// window headlessly and read back its messages.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/dialog_service.h"

namespace ombrel {

class TScriptedDialogService : public TDialogService {
 public:
  // Acts on a window run modally (clicks, key presses); the window's result
  // is what the action leaves (Rejected when it leaves the window open).
  using TModalAction = std::function<void(QDialog&)>;

  struct TPrompt {
    QString title;
    QString prompt;
  };
  // A file dialog as it was asked for: its title, the folder or file it
  // offered, its filter, and the classes of the windows shown meanwhile.
  struct TFileRequest {
    QString title;
    QString path;
    QString filter;
    QStringList shown_windows;
  };
  struct THelpRequest {
    QString file;
    QString topic;
  };

  TScriptedDialogService();
  ~TScriptedDialogService() override;

  // The next message box answers `result`; without a queued answer a box
  // answers OK (or the first of Yes, OK when it has no OK).
  void QueueAnswer(TModalResult result) { answers_.push_back(result); }
  // The next prompt answers `text` (OK) or nothing (Cancel).
  void QueueInput(std::optional<QString> text) { inputs_.push_back(std::move(text)); }
  // The next modal window gets `action`; without one it is rejected at once
  // and counted in UnexpectedModals().
  void QueueModal(TModalAction action) { modals_.push_back(std::move(action)); }
  void QueueFileName(QString path) { file_names_.push_back(std::move(path)); }
  void QueueColor(std::optional<QColor> color) { colors_.push_back(color); }
  void SetScreenFonts(QStringList fonts) { fonts_ = std::move(fonts); }

  const std::vector<TMessage>& Messages() const { return messages_; }
  const std::vector<TPrompt>& Prompts() const { return prompts_; }
  const std::vector<QString>& ModalWindows() const { return modal_windows_; }
  const std::vector<TFileRequest>& FileRequests() const { return file_requests_; }
  const std::vector<THelpRequest>& HelpRequests() const { return help_requests_; }
  // A help request came and no CloseHelp since.
  bool HelpOpen() const { return help_open_; }
  const std::vector<QUrl>& OpenedUrls() const { return urls_; }
  int UnexpectedModals() const { return unexpected_modals_; }
  // The texts of the recorded messages, in order.
  QStringList MessageTexts() const;
  void ClearRecords();

  TModalResult Message(const TMessage& message) override;
  bool InputQuery(const QString& title, const QString& prompt, QString& value) override;
  int ShowModal(QDialog& dialog) override;
  QString OpenFileName(QWidget* parent, const QString& title, const QString& folder,
                       const QString& filter) override;
  QString SaveFileName(QWidget* parent, const QString& title, const QString& path,
                       const QString& filter) override;
  bool ChooseColor(QWidget* parent, QColor& color) override;
  QStringList ScreenFonts() override;
  void ShowHelp(const QString& help_file, const QString& topic) override;
  void CloseHelp() override { help_open_ = false; }
  void OpenUrl(const QUrl& url) override;

 private:
  std::deque<TModalResult> answers_;
  std::deque<std::optional<QString>> inputs_;
  std::deque<TModalAction> modals_;
  std::deque<QString> file_names_;
  std::deque<std::optional<QColor>> colors_;
  QStringList fonts_;
  std::vector<TMessage> messages_;
  std::vector<TPrompt> prompts_;
  std::vector<QString> modal_windows_;
  std::vector<TFileRequest> file_requests_;
  std::vector<THelpRequest> help_requests_;
  std::vector<QUrl> urls_;
  int unexpected_modals_ = 0;
  bool help_open_ = false;
};

// Installs a scripted service for the length of a scope.
class TScriptedDialogScope {
 public:
  TScriptedDialogScope() { SetDialogService(&service_); }
  ~TScriptedDialogScope() { SetDialogService(nullptr); }
  TScriptedDialogScope(const TScriptedDialogScope&) = delete;
  TScriptedDialogScope& operator=(const TScriptedDialogScope&) = delete;
  TScriptedDialogService& operator*() { return service_; }
  TScriptedDialogService* operator->() { return &service_; }

 private:
  TScriptedDialogService service_;
};

}  // namespace ombrel
