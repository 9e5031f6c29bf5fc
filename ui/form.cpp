#include "ui/form.h"

#include <QAbstractButton>
#include <QKeyEvent>

#include "ui/application.h"
#include "ui/dialog_service.h"
#include "ui/error_display.h"

namespace ombrel {

TForm::TForm(QWidget* parent) : QDialog(parent) {}

TForm::~TForm() {
  if (OnDestroying) OnDestroying();
}

int TForm::ShowModal() {
  setResult(QDialog::Rejected);
  closed_in_show_ = false;
  if (BeforeFormShow) BeforeFormShow();
  in_form_show_ = true;
  try {
    FormShow();
  } catch (...) {
    in_form_show_ = false;
    throw;
  }
  in_form_show_ = false;
  if (closed_in_show_) return result();
  return Dialogs().ShowModal(*this);
}

void TForm::CloseWith(int result) {
  if (in_form_show_) {
    closed_in_show_ = true;
    setResult(result);
    FormClose();
    return;
  }
  done(result);
}

void TForm::done(int result) {
  // The handlers see the result the window is closing with; a close query
  // that fails keeps the window open.
  setResult(result);
  bool allowed = false;
  RunCommand([&] { allowed = FormCloseQuery(); });
  if (!allowed) return;
  if (AfterCloseAllowed) RunCommand(AfterCloseAllowed);
  // The window closes even when its close handler fails.
  RunCommand([&] { FormClose(); });
  QDialog::done(result);
}

void TForm::SetOuterSize(const QSize& size, bool fixed) {
  outer_size_ = size;
  outer_size_fixed_ = fixed;
}

void TForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!outer_size_) return;
  // The frame is known now: the inner size is what is left of the outer one.
  QSize frame = frameGeometry().size() - geometry().size();
  QSize inner = *outer_size_ - frame;
  outer_size_.reset();
  if (outer_size_fixed_) {
    setFixedSize(inner);
  } else {
    resize(inner);
  }
}

void TForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
      cancel_button_ != nullptr) {
    if (cancel_button_->isVisible() && cancel_button_->isEnabled()) cancel_button_->click();
    return;
  }
  if (event->key() == Qt::Key_F1 && help_context_ != 0) {
    Dialogs().ShowHelp(Application().HelpFile(), QString::number(help_context_));
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace ombrel
