// The dialog service of the running program: Qt's message boxes and standard
// dialogs, the help viewer and the desktop's browser.
#pragma once

#include <QPointer>

#include "ui/dialog_service.h"

namespace ombrel {

class THelpViewer;

class TQtDialogService : public TDialogService {
 public:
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
  void CloseHelp() override;
  void OpenUrl(const QUrl& url) override;

 private:
  QPointer<THelpViewer> help_;
};

}  // namespace ombrel
