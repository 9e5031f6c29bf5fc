// The printing tests' common ground: printouts go to PDF files in the
// scratch folder (the file name answered through the scripted dialog
// service), and the print windows are driven as the user drives them.
#pragma once

#include <QString>
#include <QTimer>
#include <functional>

#include "tests/program/program_fixture.h"

namespace ombrel {
class TReportPreview;
}

namespace ombrel::testing {

// While it lives, progress windows show at once, and the user presses
// Cancel in the first one that shows a stage whose text starts with
// `stage` (any stage when empty).
class TCancelOnProgress {
 public:
  explicit TCancelOnProgress(QString stage = QString());
  ~TCancelOnProgress();
  TCancelOnProgress(const TCancelOnProgress&) = delete;
  TCancelOnProgress& operator=(const TCancelOnProgress&) = delete;
  bool Pressed() const { return pressed_; }

 private:
  QTimer watch_;
  QString stage_;
  bool pressed_ = false;
};

class TPrintTest : public TProgramTest {
 protected:
  // Answers the options window of Print All: "Summary Only" as `summary`,
  // then OK.
  static TScriptedDialogService::TModalAction PrintAllOptions(bool summary);
  // A PDF file `name`.pdf in the scratch folder.
  QString PdfPath(const QString& name) const;
  // The main window's "Print Selected", into `pdf`.
  void PrintSelected(const QString& pdf);
  // "Print All" with "Summary Only" checked, into `pdf`.
  void PrintSummary(const QString& pdf);
  // "Print All" with "Summary Only" unchecked; `in_preview` acts in the
  // preview window.
  void PreviewReport(const std::function<void(TReportPreview&)>& in_preview);
  // In the preview: Print, the file answered `pdf` (none: the question is
  // cancelled).
  void PrintFromPreview(TReportPreview& preview, const QString& pdf);
  // A click on the Columns menu's item for `field` (hides or shows it).
  void ToggleColumn(const QString& field);
  // The grid's column `field` (in display order) moved to position `to`.
  void MoveColumn(const QString& field, int to);
  // A date as the program shows it.
  static QString DateText(int year, int month, int day);
  // Makes a log of `records` and opens it.
  void OpenNewLog(const QString& name, const std::vector<TLogRecord>& records);

  // A log "Reminders" (open): five records with remind dates around today,
  // titled in mixed letter case, made in another order than by title.
  void OpenReminderLog();
  // The records of "Reminders" that the filter "today or earlier" lets
  // through, by title.
  static QStringList RemindedTitles();
  // Switches that filter on and sorts by title, as the user does.
  void FilterRemindersByTitle();

  // A log with the template's fields and one more, "Estimated cost in
  // euros" (an integer), and a seventh grid column for it; opened.
  void OpenLogWithSevenColumns(const std::vector<TLogRecord>& records);
};

}  // namespace ombrel::testing
