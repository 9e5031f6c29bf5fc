#include "ui/application.h"

#include <QCoreApplication>
#include <QThread>

namespace ombrel {

void TApplication::SetHint(const QString& hint) {
  hint_ = hint;
  if (OnHint) OnHint();
}

void TApplication::Terminate() {
  terminated_ = true;
  // When the message loop already runs, it ends at its next turn; before it
  // runs, the program's start checks Terminated() instead. (Asking Qt to
  // quit while no loop runs would make every later loop, a message box's
  // too, end at once.)
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

void TApplication::Reset() {
  *this = TApplication();
}

TApplication& Application() {
  static TApplication application;
  return application;
}

}  // namespace ombrel
