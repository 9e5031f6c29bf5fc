// TWorkProgress: the progress window of work that may take long (a printout
// of many records). It appears only once the work has gone on for a while,
// so short work never shows it; work in stages (gathering records, writing
// pages) shows each stage with its own count. While the work runs, the
// program keeps painting; once the window shows, it takes the user's input
// alone (nothing can be changed under the work) and offers Cancel. It closes
// when the work ends: it never stays over a window that the work opens
// afterwards.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

namespace ombrel {

class TWorkProgress {
 public:
  // The first stage: `total` steps of work; `label` says what is done.
  TWorkProgress(QWidget* parent, const QString& label, int total);
  ~TWorkProgress();
  TWorkProgress(const TWorkProgress&) = delete;
  TWorkProgress& operator=(const TWorkProgress&) = delete;

  // The next stage, of `total` steps.
  void Stage(const QString& label, int total);
  // `done` steps of the stage are done. False once the user has pressed
  // Cancel.
  bool Step(int done);
  bool Cancelled() const { return cancelled_; }

  // How long work goes on before the window appears (tests set 0).
  static constexpr int kDefaultShowDelay = 700;
  static void SetShowDelay(int milliseconds);

 private:
  std::unique_ptr<QProgressDialog> dialog_;
  QElapsedTimer since_start_;
  QElapsedTimer since_update_;
  bool cancelled_ = false;
};

}  // namespace ombrel
