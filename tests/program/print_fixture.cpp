/*
 * Implements the printing-test helpers on top of the program test fixture. A print command is
 * driven by queuing answers on the scripted dialog service first (the options window, the preview,
 * the file name) and only then clicking the main window's button, because the click opens those
 * windows and each takes the next queued answer in order. TCancelOnProgress changes the progress
 * windows' show delay for its lifetime and watches every pass of the event loop. The log helpers
 * write a log file, refresh the main window's file list and open the log by name.
 */
#include "tests/program/print_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "data_controls/db_grid.h"
#include "engine/core/date_time.h"
#include "engine/core/format_settings.h"
#include "engine/core/text_convert.h"
#include "printing/print_all_form.h"
#include "report/report_preview.h"
#include "tools/templates/shipped_tables.h"
#include "ui/engine_text.h"
#include "ui/work_progress.h"

namespace ombrel::testing {
TCancelOnProgress::TCancelOnProgress(QString stage) : stage_(std::move(stage)) {
  TWorkProgress::SetShowDelay(0);
  // The timer has interval 0, so the check runs on every pass of the event loop; pressed_ limits
  // the click to one over the object's whole lifetime, and an empty stage_ matches any label
  // because every string starts with the empty string.
  QObject::connect(&watch_, &QTimer::timeout, [this] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* progress = qobject_cast<QProgressDialog*>(window);
      if (progress != nullptr && progress->isVisible() && !pressed_ &&
          progress->labelText().startsWith(stage_)) {
        pressed_ = true;
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
      }
    }
  });
  watch_.start(0);
}

TCancelOnProgress::~TCancelOnProgress() {
  // Resets to the library default, not to whatever delay was set before this object was made.
  TWorkProgress::SetShowDelay(TWorkProgress::kDefaultShowDelay);
}

TScriptedDialogService::TModalAction TPrintTest::PrintAllOptions(bool summary) {
  return [summary](QDialog& dialog) {
    auto& options = static_cast<Tprintallform&>(dialog);
    // Space is pressed only when the box differs from `summary`, so the answer leaves the box as
    // wanted whatever its state was.
    if (options.CheckBox1()->isChecked() != summary) {
      QTest::keyClick(options.CheckBox1(), Qt::Key_Space);
    }
    Click(options.BitBtn1());
  };
}

QString TPrintTest::PdfPath(const QString& name) const {
  return QString::fromStdString(folder_.Path()) + QLatin1Char('/') + name + QStringLiteral(".pdf");
}

void TPrintTest::PrintSelected(const QString& pdf) {
  Dialogs().QueueFileName(pdf);
  Click(Main().SpeedButton(2));
}

void TPrintTest::PrintSummary(const QString& pdf) {
  // Queued in the order the windows appear: the options window first, then the file question.
  Dialogs().QueueModal(PrintAllOptions(true));
  Dialogs().QueueFileName(pdf);
  Click(Main().SpeedButton(1));
}

void TPrintTest::PreviewReport(const std::function<void(TReportPreview&)>& in_preview) {
  Dialogs().QueueModal(PrintAllOptions(false));
  Dialogs().QueueModal(
      [in_preview](QDialog& dialog) { in_preview(static_cast<TReportPreview&>(dialog)); });
  Click(Main().SpeedButton(1));
}

void TPrintTest::PrintFromPreview(TReportPreview& preview, const QString& pdf) {
  if (!pdf.isEmpty()) Dialogs().QueueFileName(pdf);
  QToolBar* toolbar = preview.findChild<QToolBar*>();
  // ASSERT_NE returns from this function on failure, so no click happens without a toolbar or
  // button.
  ASSERT_NE(toolbar, nullptr);
  QWidget* button = toolbar->widgetForAction(preview.PrintAction());
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
}

void TPrintTest::ToggleColumn(const QString& field) {
  // The first action whose text equals `field` exactly is triggered; none records a non-fatal
  // failure.
  for (QAction* item : Main().ColumnsMenu()->actions()) {
    if (item->text() == field) {
      item->trigger();
      return;
    }
  }
  ADD_FAILURE() << "no column " << field.toStdString();
}

void TPrintTest::MoveColumn(const QString& field, int to) {
  TDBGrid* grid = Main().DBGrid1();
  for (int i = 0; i < grid->ColumnCount(); ++i) {
    if (grid->DisplayColumn(i).field_name == field) {
      grid->horizontalHeader()->moveSection(i, to);
      return;
    }
  }
  ADD_FAILURE() << "no column " << field.toStdString();
}

QString TPrintTest::DateText(int year, int month, int day) {
  return TProgramTest::DateText(cairn::EncodeDayNumber(year, month, day));
}

void TPrintTest::OpenNewLog(const QString& name, const std::vector<TLogRecord>& records) {
  MakeLog(name, records);
  Main().FileListBox1()->Update();
  OpenLog(name + QStringLiteral(".dat"));
}

void TPrintTest::OpenReminderLog() {
  std::vector<TLogRecord> records = Ideas(5);
  // Each pair is a title and a remind date offset in days from today, with 99 for none. Today or
  // earlier lets through Delta (-1), alpha (0) and Echo (-2), but not bravo (+1) or Charlie, which
  // gives RemindedTitles in case-blind order: alpha, Delta, Echo.
  const std::pair<const char*, int> titles[] = {
      {"Delta", -1}, {"alpha", 0}, {"Charlie", 99}, {"bravo", 1}, {"Echo", -2}};
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].title = QString::fromLatin1(titles[i].first);
    // 99: no remind date.
    if (titles[i].second != 99) records[i].remind_date = Today(titles[i].second);
  }
  OpenNewLog(QStringLiteral("Reminders"), records);
}

QStringList TPrintTest::RemindedTitles() {
  return {QStringLiteral("alpha"), QStringLiteral("Delta"), QStringLiteral("Echo")};
}

void TPrintTest::FilterRemindersByTitle() {
  QComboBox* sorting = Main().ComboBox1();
  int title = sorting->findText(QStringLiteral("Title"));
  sorting->setCurrentIndex(title);
  // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so it is
  // emitted here to run the program's sorting as a user's pick would.
  emit sorting->activated(title);
  Main().Action(QStringLiteral("ShowRemindDatesforTodayorEarlier1"))->trigger();
}

void TPrintTest::OpenLogWithSevenColumns(const std::vector<TLogRecord>& records) {
  cairn::TTableDef definition = LogTemplateDefinition();
  // The new field is inserted before the template's last field, not appended.
  definition.fields.insert(definition.fields.end() - 1,
                           cairn::MakeFieldDef("Estimated cost in euros", cairn::TypeInteger));
  MakeLog(QStringLiteral("Costs"), definition, records);
  // The column is there before the log opens, so that the Columns menu
  // shows it checked.
  std::vector<TDBGridColumn> columns = Main().DBGrid1()->DisplayColumns();
  TDBGridColumn cost;
  cost.field_name = QStringLiteral("Estimated cost in euros");
  columns.push_back(cost);
  Main().DBGrid1()->SetDisplayColumns(columns);
  Main().FileListBox1()->Update();
  OpenLog(QStringLiteral("Costs.dat"));
}

}  // namespace ombrel::testing
