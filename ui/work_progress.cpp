#include "ui/work_progress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <algorithm>

namespace ombrel {
namespace {

int show_delay = TWorkProgress::kDefaultShowDelay;
constexpr qint64 kUpdateMilliseconds = 20;

}  // namespace

TWorkProgress::TWorkProgress(QWidget* parent, const QString& label, int total)
    : dialog_(std::make_unique<QProgressDialog>(label, QStringLiteral("Cancel"), 0,
                                                std::max(total, 1), parent)) {
  dialog_->setWindowTitle(QStringLiteral("Ombrel"));
  // While it is shown nothing else takes input: the work must not be
  // changed under it.
  dialog_->setWindowModality(Qt::ApplicationModal);
  dialog_->setMinimumDuration(show_delay);
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  dialog_->setValue(0);
}

TWorkProgress::~TWorkProgress() = default;

bool TWorkProgress::Step(int done) {
  // Now and then: looking at the window system after every step would cost
  // more than the steps.
  if (since_update_.isValid() && since_update_.elapsed() < kUpdateMilliseconds) return true;
  since_update_.start();
  // Pending paints and timers run; the user's input waits, except in the
  // progress window itself (which handles it while it is shown).
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  dialog_->setValue(std::min(done, dialog_->maximum()));
  return !dialog_->wasCanceled();
}

void TWorkProgress::SetShowDelay(int milliseconds) {
  show_delay = milliseconds;
}

}  // namespace ombrel
