// TForm: a dialog window of the program. It is created once and reused; each
// ShowModal runs FormShow (which may decide not to show the window at all),
// then shows it modally through the dialog service. However the window
// closes (a button, Esc, the close box), FormCloseQuery may refuse and
// FormClose runs. F1 opens the help file at the window's help context.
#pragma once

#include <QDialog>
#include <QSize>
#include <functional>
#include <optional>

class QAbstractButton;

namespace ombrel {

class TForm : public QDialog {
  Q_OBJECT
 public:
  explicit TForm(QWidget* parent = nullptr);

  // Shows the window modally and returns its result (QDialog::Accepted,
  // QDialog::Rejected or a code of its own). An error raised by FormShow
  // passes to the caller and the window is not shown.
  int ShowModal();

  // The button that Esc presses (instead of closing the window at once).
  void SetCancelButton(QAbstractButton* button) { cancel_button_ = button; }

  // The window's size including its frame (title bar and borders), given
  // at the next show, once the window system knows the frame; `fixed`: the
  // user cannot change it.
  void SetOuterSize(const QSize& size, bool fixed);

  int HelpContext() const { return help_context_; }
  void SetHelpContext(int context) { help_context_ = context; }

  // Hooks of a settings component: before FormShow; after a close was
  // allowed; when the window is destroyed.
  std::function<void()> BeforeFormShow;
  std::function<void()> AfterCloseAllowed;
  std::function<void()> OnDestroying;

  void done(int result) override;

 protected:
  ~TForm() override;
  virtual void FormShow() {}
  // Whether the window may close now; asked before every close.
  virtual bool FormCloseQuery() { return true; }
  virtual void FormClose() {}
  // From FormShow: the window is not shown and ShowModal returns `result`.
  // Elsewhere: the window closes with `result`.
  void CloseWith(int result);

  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  int help_context_ = 0;
  QAbstractButton* cancel_button_ = nullptr;
  bool in_form_show_ = false;
  bool closed_in_show_ = false;
  std::optional<QSize> outer_size_;
  bool outer_size_fixed_ = false;
};

}  // namespace ombrel
