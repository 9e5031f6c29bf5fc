/*
 * Carries out each dialog-service request with Qt's own dialogs, parented to the active window or
 * the given parent. It keeps one help viewer behind a guarded pointer and replaces that viewer
 * when help is asked from another window.
 */
#include "ui/qt_dialog_service.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QInputDialog>
#include <QMessageBox>

#include "ui/help_viewer.h"

namespace ombrel {
namespace {

// Information falls through to the information icon, as does any value the switch does not list.
QMessageBox::Icon IconOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::Error:
      return QMessageBox::Critical;
    case TMsgDlgType::Warning:
      return QMessageBox::Warning;
    case TMsgDlgType::Confirmation:
      return QMessageBox::Question;
    case TMsgDlgType::Information:
      break;
  }
  return QMessageBox::Information;
}

}  // namespace

TModalResult TQtDialogService::Message(const TMessage& message) {
  QMessageBox box(IconOf(message.type), message.title, message.text, QMessageBox::NoButton,
                  QApplication::activeWindow());
  struct TChoice {
    TMsgDlgBtn flag;
    QMessageBox::StandardButton button;
    TModalResult result;
  };
  // Buttons are added in this order, and the same table maps the pressed standard button back. For
  // example, mbYes | mbNo gives a box with Yes and No, and pressing Yes returns TModalResult::Yes.
  static const TChoice choices[] = {{mbYes, QMessageBox::Yes, TModalResult::Yes},
                                    {mbNo, QMessageBox::No, TModalResult::No},
                                    {mbOK, QMessageBox::Ok, TModalResult::OK},
                                    {mbCancel, QMessageBox::Cancel, TModalResult::Cancel}};
  for (const TChoice& choice : choices) {
    if ((message.buttons & choice.flag) != 0) box.addButton(choice.button);
  }
  int pressed = box.exec();
  for (const TChoice& choice : choices) {
    if (pressed == choice.button) return choice.result;
  }
  // Closed with Esc or the close box: the "no" answer of the box.
  if ((message.buttons & mbCancel) != 0) return TModalResult::Cancel;
  // Without Cancel the fallback is No, and with neither the box counts as OK.
  if ((message.buttons & mbNo) != 0) return TModalResult::No;
  return TModalResult::OK;
}

bool TQtDialogService::InputQuery(const QString& title, const QString& prompt, QString& value) {
  bool ok = false;
  QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                                       QLineEdit::Normal, value, &ok);
  // On Cancel the caller's value is left as it was.
  if (ok) value = text;
  return ok;
}

int TQtDialogService::ShowModal(QDialog& dialog) {
  return dialog.exec();
}

QString TQtDialogService::OpenFileName(QWidget* parent, const QString& title, const QString& folder,
                                       const QString& filter) {
  return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString TQtDialogService::SaveFileName(QWidget* parent, const QString& title, const QString& path,
                                       const QString& filter) {
  return QFileDialog::getSaveFileName(parent, title, path, filter);
}

bool TQtDialogService::ChooseColor(QWidget* parent, QColor& color) {
  QColor chosen = QColorDialog::getColor(color, parent);
  // The colour dialog returns an invalid colour when cancelled, so `color` changes only when the
  // user chooses one.
  if (!chosen.isValid()) return false;
  color = chosen;
  return true;
}

QStringList TQtDialogService::ScreenFonts() {
  return QFontDatabase::families();
}

void TQtDialogService::ShowHelp(const QString& help_file, const QString& topic) {
  // The help belongs to the window it is asked from: above a modal dialog
  // it is that dialog's child, which the dialog's modality leaves usable.
  QWidget* owner = QApplication::activeModalWidget();
  if (owner == nullptr) owner = QApplication::activeWindow();
  // Help asked from inside the viewer itself keeps the viewer's own owner, so the viewer is not
  // deleted under itself.
  if (owner != nullptr && owner == help_) owner = help_->parentWidget();
  // A viewer owned by another window is deleted; the guarded pointer then reads null, and a new
  // viewer is made for this owner.
  if (help_ != nullptr && help_->parentWidget() != owner) delete help_;
  if (help_ == nullptr) help_ = new THelpViewer(owner);
  help_->ShowTopic(help_file, topic);
}

void TQtDialogService::CloseHelp() {
  if (help_ != nullptr) help_->close();
}

void TQtDialogService::OpenUrl(const QUrl& url) {
  QDesktopServices::openUrl(url);
}

}  // namespace ombrel
