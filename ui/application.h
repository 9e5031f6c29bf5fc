// TApplication: the program-wide state that the windows share: the
// application title (the caption of plain messages and of the general error
// display), the help file, the current hint with its handler, and the request
// to end the program.
#pragma once

#include <QString>
#include <functional>

namespace ombrel {

class TApplication {
 public:
  const QString& Title() const { return title_; }
  void SetTitle(const QString& title) { title_ = title; }

  const QString& HelpFile() const { return help_file_; }
  void SetHelpFile(const QString& help_file) { help_file_ = help_file; }

  // The hint of the control under the mouse or of the highlighted menu
  // item; setting it calls OnHint.
  const QString& Hint() const { return hint_; }
  void SetHint(const QString& hint);
  std::function<void()> OnHint;

  // Asks the program to end as soon as it returns to its message loop.
  void Terminate();
  bool Terminated() const { return terminated_; }
  // For a new run in the same process (tests).
  void Reset();

 private:
  QString title_ = QStringLiteral("Ombrel");
  QString help_file_;
  QString hint_;
  bool terminated_ = false;
};

TApplication& Application();

}  // namespace ombrel
