#include "ui/work_progress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <algorithm>
#include <limits>

namespace ombrel {
namespace {

int show_delay = TWorkProgress::kDefaultShowDelay;
constexpr qint64 kUpdateMilliseconds = 20;

}  // namespace

TWorkProgress::TWorkProgress(QWidget* parent, const QString& label, int total)
    : dialog_(std::make_unique<QProgressDialog>(label, QStringLiteral("Cancel"), 0,
                                                std::max(total, 1), parent)) {
  dialog_->setWindowTitle(QStringLiteral("Ombrel"));
  dialog_->setWindowModality(Qt::ApplicationModal);
  // The window shows when this decides, never later by a timer of its own
  // (which could bring it up over a window opened meanwhile).
  dialog_->setMinimumDuration(std::numeric_limits<int>::max());
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  dialog_->hide();
  since_start_.start();
}

TWorkProgress::~TWorkProgress() {
  dialog_->hide();
}

void TWorkProgress::Stage(const QString& label, int total) {
  dialog_->setLabelText(label);
  dialog_->setMaximum(std::max(total, 1));
  dialog_->setValue(0);
  since_update_.invalidate();
}

bool TWorkProgress::Step(int done) {
  // Now and then: looking at the window system after every step would cost
  // more than the steps.
  if (since_update_.isValid() && since_update_.elapsed() < kUpdateMilliseconds) return !cancelled_;
  since_update_.start();
  if (!dialog_->isVisible() && since_start_.elapsed() >= show_delay) dialog_->show();
  dialog_->setValue(std::clamp(done, 0, dialog_->maximum()));
  // Paints and timers run; until the window shows, the user's input waits
  // (the work must not be changed under it); then the window, modal, is the
  // only one that takes it.
  QCoreApplication::processEvents(dialog_->isVisible() ? QEventLoop::AllEvents
                                                       : QEventLoop::ExcludeUserInputEvents);
  if (dialog_->wasCanceled()) cancelled_ = true;
  return !cancelled_;
}

void TWorkProgress::SetShowDelay(int milliseconds) {
  show_delay = milliseconds;
}

}  // namespace ombrel
