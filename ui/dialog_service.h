// TDialogService: everything a handler shows or asks goes through here:
// message boxes, text prompts, modal windows, the file and colour dialogs,
// the screen's font list, the help viewer and the web browser. The program
// runs with the Qt implementation (TQtDialogService); tests install a
// TScriptedDialogService that answers from a queue and records what was
// shown, so that windows can be driven headlessly.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QUrl>

class QDialog;
class QWidget;

namespace ombrel {

// The four kinds of message box and their titles: "Error", "Warning",
// "Confirm", and the application title ("Ombrel") for plain messages.
enum class TMsgDlgType { Error, Warning, Confirmation, Information };

// Buttons of a message box, as a set of flags.
enum TMsgDlgBtn : unsigned { mbOK = 1, mbCancel = 2, mbYes = 4, mbNo = 8 };
using TMsgDlgButtons = unsigned;

// The answer of a message box or a modal window.
enum class TModalResult { None, OK, Cancel, Yes, No };

struct TMessage {
  QString title;
  TMsgDlgType type = TMsgDlgType::Information;
  QString text;
  TMsgDlgButtons buttons = mbOK;
};

QString MessageTitle(TMsgDlgType type);

class TDialogService {
 public:
  virtual ~TDialogService() = default;

  // A message box; returns the button pressed (Cancel or No when closed
  // without one, OK when it has only OK).
  virtual TModalResult Message(const TMessage& message) = 0;
  // A text prompt with a title, one prompt line, an entry field (holding
  // `value` at first), OK and Cancel. True on OK, with `value` the text.
  virtual bool InputQuery(const QString& title, const QString& prompt, QString& value) = 0;
  // Runs a window modally (it is already prepared) and returns its result
  // code (QDialog::Accepted, QDialog::Rejected or a code of its own).
  virtual int ShowModal(QDialog& dialog) = 0;
  // The open and save file dialogs; an empty string when cancelled.
  virtual QString OpenFileName(QWidget* parent, const QString& title, const QString& folder,
                               const QString& filter) = 0;
  virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& path,
                               const QString& filter) = 0;
  // The colour dialog; true when a colour was chosen.
  virtual bool ChooseColor(QWidget* parent, QColor& color) = 0;
  // The names of the screen's fonts.
  virtual QStringList ScreenFonts() = 0;
  // Opens the help file at a topic ("CONTENTS") or a context number.
  virtual void ShowHelp(const QString& help_file, const QString& topic) = 0;
  // Closes the help window, if one is open (the program ends).
  virtual void CloseHelp() = 0;
  // Opens a web address in the default browser.
  virtual void OpenUrl(const QUrl& url) = 0;
};

// The service in use; a TQtDialogService until another is installed.
TDialogService& Dialogs();
// Installs `service` (not owned; nullptr returns to the Qt one).
void SetDialogService(TDialogService* service);

// The message boxes as the handlers use them.
void ShowMessage(const QString& text);  // plain message, OK
void ErrorMessage(const QString& text);
void WarningMessage(const QString& text);
TModalResult ConfirmMessage(const QString& text, TMsgDlgButtons buttons);

}  // namespace ombrel
