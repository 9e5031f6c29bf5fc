// TWorkProgress: a progress window for work that may take long (building a
// printout record by record). It appears only once the work has gone on for
// a while, so short work never shows it; while it is shown it keeps the
// program painting and offers Cancel.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

namespace ombrel {

class TWorkProgress {
 public:
  // `total` steps of work; `label` says what is being done.
  TWorkProgress(QWidget* parent, const QString& label, int total);
  ~TWorkProgress();
  TWorkProgress(const TWorkProgress&) = delete;
  TWorkProgress& operator=(const TWorkProgress&) = delete;

  // `done` steps are done. False once the user has pressed Cancel.
  bool Step(int done);

  // How long work goes on before the window appears (tests set 0).
  static constexpr int kDefaultShowDelay = 700;
  static void SetShowDelay(int milliseconds);

 private:
  std::unique_ptr<QProgressDialog> dialog_;
  QElapsedTimer since_update_;
};

}  // namespace ombrel
