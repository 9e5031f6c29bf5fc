// The query builder and the reminders.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "engine/core/date_time.h"
#include "engine/core/format_settings.h"
#include "engine/core/text_convert.h"
#include "engine/dataset/field.h"
#include "records/get_date_form.h"
#include "records/query_form.h"
#include "tests/program/program_fixture.h"
#include "ui/date_box.h"
#include "ui/engine_text.h"

namespace ombrel::testing {
namespace {

class QueryTest : public TProgramTest {
 protected:
  void SetUp() override {
    StartAsNewAdmin();
    std::vector<TLogRecord> records = Ideas(10);
    records[0].title = QStringLiteral("Plans for spring");
    records[1].user = QStringLiteral("O'Brien");
    records[2].remind_date = Today(-1);
    records[3].remind_date = Today(0);
    records[4].remind_date = Today(1);
    MakeLog(QStringLiteral("Ideas"), records);
    Main().FileListBox1()->Update();
    OpenLog(QStringLiteral("Ideas.dat"));
  }
  static QString TodayText() { return DateText(cairn::LocalNow().day_number); }
  Tqueryform& Form() { return App().queryform(); }
  // Works in the query window, opened as the Query button opens it.
  void InQuery(std::function<void(Tqueryform&)> action) {
    // The answer is queued before the click because the Query button opens the form modally and
    // Click returns only after it closes, so every action must end by closing the form itself,
    // with Cancel or an Execute the form accepts.
    Dialogs().QueueModal([action](QDialog& dialog) { action(static_cast<Tqueryform&>(dialog)); });
    Click(Main().SpeedButton(4));
  }
  // A condition: the field chosen, the operator pressed, the value given.
  void Condition(Tqueryform& form, const QString& field, const QString& op,
                 std::optional<QString> value) {
    // Picks the field by its exact list text; the [0] requires the name to be in the field list.
    form.ListBox1()->setCurrentRow(
        form.ListBox1()->row(form.ListBox1()->findItems(field, Qt::MatchExactly)[0]));
    // The queued value answers the prompt the operator button opens, and std::nullopt answers it
    // with Cancel. For date fields a date window opens instead, so callers queue a QueueModal
    // answer first and pass std::nullopt here.
    Dialogs().QueueInput(value);
    Click(form.OperatorButton(op));
  }
  void Select(Tqueryform& form, int row) { form.ListBox2()->setCurrentRow(row); }
};

// Traces how each kind of value becomes a line. Text is trimmed and gets a trailing * ("  plan  "
// gives 'plan*'), a quote is doubled, and numbers stay unquoted. An empty number or the word null
// gives null, while an empty text gives ''. A name with a space is bracketed. Every line after the
// first starts with OR padded to eight columns.
TEST_F(QueryTest, ConditionsAreWrittenInTheirLineFormats) {
  QStringList lines;
  InQuery([&](Tqueryform& form) {
    SaveScreenshot(form, QStringLiteral("query"));
    Condition(form, QStringLiteral("Title"), QStringLiteral("="), QStringLiteral("  plan  "));
    Condition(form, QStringLiteral("User"), QStringLiteral("<>"), QStringLiteral("O'Brien"));
    Condition(form, QStringLiteral("Priority"), QStringLiteral("="), QStringLiteral("5"));
    // The same field may be added again; no duplicate is refused.
    Condition(form, QStringLiteral("Priority"), QStringLiteral("="), QString());
    Condition(form, QStringLiteral("ID"), QStringLiteral(">"), QStringLiteral("null"));
    // "5x" is refused with an error message and adds no line, and so does the cancelled prompt
    // below.
    Condition(form, QStringLiteral("Priority"), QStringLiteral("<"), QStringLiteral("5x"));
    Condition(form, QStringLiteral("Title"), QStringLiteral("="), std::nullopt);  // Cancel
    Condition(form, QStringLiteral("Title"), QStringLiteral("="), QString());
    Dialogs().QueueModal([](QDialog& dialog) {
      auto& date = static_cast<Tgetdateform&>(dialog);
      date.DateBox()->SetDate(QDate(2001, 12, 31));
      Click(date.OKButton());
    });
    Condition(form, QStringLiteral("Remind date"), QStringLiteral("<"), std::nullopt);
    // The date window keeps its date; an emptied box means null.
    Dialogs().QueueModal([](QDialog& dialog) {
      auto& date = static_cast<Tgetdateform&>(dialog);
      // The second date window opens with the date chosen in the first.
      EXPECT_EQ(date.DateBox()->Text(), QStringLiteral("12/31/2001"));
      date.DateBox()->SetDate(QDate());
      Click(date.OKButton());
    });
    Condition(form, QStringLiteral("Date"), QStringLiteral(">"), std::nullopt);
    // Read before Cancel, which closes the form.
    lines = form.Lines();
    Click(form.CancelButton());
  });
  EXPECT_EQ(lines,
            (QStringList{
                QStringLiteral("Title = 'plan*'"), QStringLiteral("OR      User <> 'O''Brien'"),
                QStringLiteral("OR      Priority = 5"), QStringLiteral("OR      Priority = null"),
                QStringLiteral("OR      ID > null"), QStringLiteral("OR      Title = ''"),
                QStringLiteral("OR      [Remind date] < '12/31/2001'"),
                QStringLiteral("OR      Date > null")}));
  // Only the refused "5x" gives a message; Cancel and empty values are silent.
  EXPECT_EQ(Dialogs().MessageTexts(), QStringList{QStringLiteral("Integer value expected")});
  EXPECT_EQ(Dialogs().Messages()[0].type, TMsgDlgType::Error);
  // The prompt is titled with the field name and shows the field and operator before the value.
  EXPECT_EQ(Dialogs().Prompts()[0].title, QStringLiteral("Title"));
  EXPECT_EQ(Dialogs().Prompts()[0].prompt, QStringLiteral("Title = :"));
}

TEST_F(QueryTest, ConnectivesReplaceTheColumnAndDeletingKeepsTheRestInShape) {
  QStringList after_connectives;
  QStringList after_first_delete;
  QStringList after_second_delete;
  InQuery([&](Tqueryform& form) {
    // Cleared so that the lines are only the three added here, with no lines kept from an earlier
    // opening.
    form.ListBox2()->clear();
    for (const char* value : {"1", "2", "3"})
      Condition(form, QStringLiteral("ID"), QStringLiteral("="), QString::fromLatin1(value));
    Select(form, 0);
    Click(form.ConnectiveButton(QStringLiteral("AND")));  // the first line: nothing
    Select(form, 1);
    // A connective replaces the line's first eight columns: "OR      ID = 2" becomes "AND NOT ID =
    // 2".
    Click(form.ConnectiveButton(QStringLiteral("AND NOT")));
    Select(form, 2);
    Click(form.ConnectiveButton(QStringLiteral("AND")));
    after_connectives = form.Lines();
    Select(form, 0);
    // Deleting the top line leaves the new top line with its AND NOT prefix. The second delete
    // below leaves a single line, and that line's AND is dropped.
    Click(form.DeleteButton());
    after_first_delete = form.Lines();
    Select(form, 0);
    Click(form.DeleteButton());
    after_second_delete = form.Lines();
    Click(form.CancelButton());
  });
  EXPECT_EQ(after_connectives,
            (QStringList{QStringLiteral("ID = 1"), QStringLiteral("AND NOT ID = 2"),
                         QStringLiteral("AND     ID = 3")}));
  EXPECT_EQ(after_first_delete,
            (QStringList{QStringLiteral("AND NOT ID = 2"), QStringLiteral("AND     ID = 3")}));
  EXPECT_EQ(after_second_delete, QStringList{QStringLiteral("ID = 3")});
}

TEST_F(QueryTest, ExecuteFiltersTheLogAndCloseQueryShowsAllAgain) {
  InQuery([&](Tqueryform& form) {
    form.ListBox2()->clear();
    Condition(form, QStringLiteral("Title"), QStringLiteral("="), QStringLiteral("plans"));
    Condition(form, QStringLiteral("Priority"), QStringLiteral("="), QStringLiteral("3"));
    Select(form, 1);
    Click(form.ConnectiveButton(QStringLiteral("OR")));
    // BitBtn1 runs the query: the lines become the table filter and the form closes.
    Click(form.BitBtn1());
  });
  // Title begins with "plans" in any letter case, or priority 3.
  EXPECT_EQ(Main().table1().Filter(), "Title = 'plans*'\r\nOR      Priority = 3\r\n");
  EXPECT_TRUE(Main().table1().Filtered());
  EXPECT_EQ(Main().table1().RecordCount(), 3);
  EXPECT_TRUE(Main().SpeedButton(5)->isVisible());
  // Status panel 2 shows the filtered count.
  EXPECT_EQ(StatusText(2), QStringLiteral("Record Count: 3"));
  // SpeedButton(5) turns the filter off and hides itself. The filter text stays, and so do the
  // builder's lines.
  Click(Main().SpeedButton(5));
  EXPECT_FALSE(Main().table1().Filtered());
  EXPECT_FALSE(Main().table1().Filter().empty());
  EXPECT_EQ(Main().table1().RecordCount(), 10);
  EXPECT_FALSE(Main().SpeedButton(5)->isVisible());
  // The lines are still there at the next opening.
  QStringList kept;
  InQuery([&](Tqueryform& form) {
    kept = form.Lines();
    Click(form.CancelButton());
  });
  EXPECT_EQ(kept.size(), 2);
}

TEST_F(QueryTest, ARejectedQueryIsShownAndThePreviousFilterStays) {
  // A filter set directly, to check that a refused query leaves it in place.
  Main().table1().SetFilter("Priority = 1");
  Main().table1().SetFiltered(true);
  ASSERT_EQ(Main().table1().RecordCount(), 2);
  bool stayed_open = false;
  InQuery([&](Tqueryform& form) {
    form.ListBox2()->clear();
    Dialogs().QueueModal([](QDialog& dialog) {
      auto& date = static_cast<Tgetdateform&>(dialog);
      date.DateBox()->SetDate(QDate());
      Click(date.OKButton());
    });
    // The builder accepts "Date > null" as a line; the null rule is checked only when the query is
    // executed.
    Condition(form, QStringLiteral("Date"), QStringLiteral(">"), std::nullopt);
    Click(form.BitBtn1());
    // The form is still open after Execute, so Cancel below is needed to let InQuery return.
    stayed_open = form.isVisible();
    Click(form.CancelButton());
  });
  EXPECT_TRUE(stayed_open);
  ASSERT_EQ(Dialogs().Messages().size(), 1u);
  EXPECT_EQ(Dialogs().Messages()[0].text, QStringLiteral("NULL only allowed with '=' and '<>'"));
  // The table's filter, its filtered state and the visible close button are all as before the
  // refusal.
  EXPECT_EQ(Dialogs().Messages()[0].title, QStringLiteral("Ombrel"));
  EXPECT_EQ(Main().table1().Filter(), "Priority = 1");
  EXPECT_TRUE(Main().table1().Filtered());
  EXPECT_EQ(Main().table1().RecordCount(), 2);
  EXPECT_TRUE(Main().SpeedButton(5)->isVisible());
}

TEST_F(QueryTest, QueriesAreSavedAndOpenedAsQryFiles) {
  QString path = data_ + QStringLiteral("/spring.qry");
  InQuery([&](Tqueryform& form) {
    form.ListBox2()->clear();
    Condition(form, QStringLiteral("Title"), QStringLiteral("="),
              QStringLiteral("\u0418\u0434\u0435\u044f"));
    Condition(form, QStringLiteral("ID"), QStringLiteral(">"), QStringLiteral("2"));
    // Saved without the extension, then opened below as spring.qry.
    Dialogs().QueueFileName(data_ + QStringLiteral("/spring"));  // the extension is added
    Click(form.BitBtn3());
    // Emptied before Open, so the lines checked next can only have come from the file.
    form.ListBox2()->clear();
    Dialogs().QueueFileName(path);
    Click(form.BitBtn4());
    EXPECT_EQ(form.Lines(), (QStringList{QStringLiteral("Title = '\u0418\u0434\u0435\u044f*'"),
                                         QStringLiteral("OR      ID > 2")}));
    Click(form.CancelButton());
  });
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // UTF-8, whatever the script of the text.
  EXPECT_EQ(file.readAll(),
            QByteArray("Title = '\xD0\x98\xD0\xB4\xD0\xB5\xD1\x8F*'\r\nOR      ID > 2\r\n"));
}

TEST_F(QueryTest, AQueryFileThatCannotBeReadOrWrittenIsReportedAndTheLinesStay) {
  // A folder named like a query file, which Open cannot read.
  QDir().mkpath(data_ + QStringLiteral("/folder.qry"));
  struct TCase {
    const char* file;  // in the data folder
    bool save;         // Save; else Open
    const char* message;
  } cases[] = {
      {"/folder.qry", false, "Cannot open file "},  // a folder, not a file
      {"/missing.qry", false, "Cannot open file "},
      {"/no such folder/query.qry", true, "Cannot create file "},
  };
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.file);
    // Message records are cleared per case, so each case expects exactly its own one message.
    Dialogs().ClearRecords();
    QString path = data_ + QLatin1String(each.file);
    QStringList lines;
    InQuery([&](Tqueryform& form) {
      form.ListBox2()->clear();
      Condition(form, QStringLiteral("ID"), QStringLiteral(">"), QStringLiteral("2"));
      Dialogs().QueueFileName(path);
      Click(each.save ? form.BitBtn3() : form.BitBtn4());
      lines = form.Lines();
      Click(form.CancelButton());
    });
    EXPECT_EQ(Dialogs().MessageTexts(),
              QStringList{QLatin1String(each.message) + path + QLatin1Char('.')});
    // A failed Open or Save leaves the one line in the builder.
    EXPECT_EQ(lines, QStringList{QStringLiteral("ID > 2")});
  }
  // A failed save creates neither the missing folder nor the file.
  EXPECT_FALSE(QFile::exists(data_ + QStringLiteral("/no such folder/query.qry")));
}

TEST_F(QueryTest, ExecuteWithNoLinesFiltersNothingAway) {
  InQuery([&](Tqueryform& form) {
    form.ListBox2()->clear();
    // Execute with no lines is not refused. It sets an empty filter and turns filtering on, which
    // keeps all 10 records, and the close-query button still shows.
    Click(form.BitBtn1());
  });
  EXPECT_TRUE(Dialogs().Messages().empty());
  EXPECT_EQ(Main().table1().Filter(), "");
  EXPECT_TRUE(Main().table1().Filtered());
  EXPECT_EQ(Main().table1().RecordCount(), 10);
  EXPECT_EQ(StatusText(2), QStringLiteral("Record Count: 10"));
  EXPECT_TRUE(Main().SpeedButton(5)->isVisible());
}

TEST_F(QueryTest, TheRemindersShowTodayOrTodayAndEarlier) {
  QString today = QLatin1Char('\'') + TodayText() + QLatin1Char('\'');
  Main().Action(QStringLiteral("ShowRemindDatesforTodayOnly1"))->trigger();
  // SetUp gives records 2, 3 and 4 the remind dates of yesterday, today and tomorrow, so "today
  // only" leaves record 3, a count of 1.
  EXPECT_EQ(FromEngine(Main().table1().Filter()), QStringLiteral("[Remind date] = ") + today);
  EXPECT_EQ(Main().table1().RecordCount(), 1);
  EXPECT_TRUE(Main().SpeedButton(5)->isVisible());
  Main().Action(QStringLiteral("ShowRemindDatesforTodayorEarlier1"))->trigger();
  // The <= takes yesterday and today, giving 2 records; tomorrow is after today. The "<> null"
  // part keeps out records that have no remind date.
  EXPECT_EQ(FromEngine(Main().table1().Filter()), QStringLiteral("[Remind date] <= ") + today +
                                                      QStringLiteral(" and [Remind date] <> null"));
  EXPECT_EQ(Main().table1().RecordCount(), 2);
  // Opening a log again shows all its records.
  OpenLog(QStringLiteral("Ideas.dat"));
  EXPECT_EQ(Main().table1().RecordCount(), 10);
}

}  // namespace
}  // namespace ombrel::testing
