// Several users on one log: the program beside other processes that have the
// log open or change it (the cairn tool and a probe, as real processes), with
// the engine's sharing rules as they are.
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/del_file_form.h"
#include "app/repair_log_form.h"
#include "data_controls/db_edit.h"
#include "data_controls/db_grid.h"
#include "data_controls/db_navigator.h"
#include "data_controls/db_rich_edit.h"
#include "engine/core/cairn_error.h"
#include "engine/dataset/field.h"
#include "records/edit_form.h"
#include "records/search_form.h"
#include "tests/program/program_fixture.h"
#include "ui/engine_text.h"
#include "ui/file_list_box.h"
#include "users/run_values.h"

namespace ombrel::testing {
namespace {

// Runs the event loop, as an idle program does, until `condition` holds;
// false when it still does not after ten seconds (the program follows in
// about one).
bool WaitFor(const std::function<bool()>& condition) {
  QDeadlineTimer deadline(10000);
  while (!condition() && !deadline.hasExpired())
    QTest::qWait(20);
  return condition();
}

class SharedLogTest : public TProgramTest {
 protected:
  void SetUp() override { StartAsNewAdmin(); }

  QString LogPath(const QString& name) const { return data_ + QLatin1Char('/') + name; }
  QStringList DataFiles() const {
    return QDir(data_).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
  }
  // A log of `count` records "Idea 1" ... with the descriptions "About idea
  // 1" ..., open in ID order.
  void OpenIdeas(const QString& name, int count) {
    std::vector<TLogRecord> records = Ideas(count);
    for (int i = 0; i < count; ++i)
      records[static_cast<size_t>(i)].description =
          QStringLiteral("{\\rtf1\\ansi About idea %1\\par}").arg(i + 1);
    MakeLog(name, records);
    Main().FileListBox1()->Update();
    OpenLog(name + QStringLiteral(".dat"));
    ASSERT_TRUE(Main().table1().Active());
  }
  void Press(TNavigateBtn button) { Click(Main().DBNavPlus1()->Button(button)); }
  QString Title() const { return FromEngine(Main().table1().FieldByName("Title").AsString()); }
  // The title in the row the grid marks as the current record, and the
  // description view's text: what the user sees.
  QString GridTitle() const {
    TDBGrid& grid = *Main().DBGrid1();
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
      if (grid.model()->headerData(row, Qt::Vertical).toString() == QStringLiteral("\u25B6")) {
        EXPECT_EQ(grid.currentIndex().row(), row);
        return grid.model()->index(row, 1).data().toString();
      }
    }
    return QString();
  }
  QString Description() const { return Main().DBRichEdit1()->toPlainText().trimmed(); }
  // The user sees `title` in the grid, the description and the status line,
  // as the `position`-th of `count` records.
  void ExpectShown(const QString& title, int position, int count) {
    EXPECT_EQ(Title(), title);
    EXPECT_EQ(GridTitle(), title);
    EXPECT_EQ(Description(),
              QStringLiteral("About idea ") + title.mid(QStringLiteral("Idea ").size()));
    EXPECT_EQ(StatusText(2), QStringLiteral("Record Count: %1").arg(count));
    EXPECT_EQ(StatusText(3), QStringLiteral("Current Record: %1").arg(position));
  }
  // Another user deletes the n-th record (in the order the records were
  // written).
  void OtherUserDeletes(const QString& log, int n) {
    ASSERT_EQ(RunCairn({QStringLiteral("delete"), LogPath(log), QStringLiteral("--recno"),
                        QString::number(n)}),
              0);
  }
  // The engine's message for a record gone from the log whose data file is
  // `file`, as the general error display shows it.
  QString NotFound(const QString& file) const {
    return QStringLiteral("Cairn Engine Error # 8710 Record not found in data file ") +
           LogPath(file) + QStringLiteral(".");
  }

  // Delete Log, and a double click on `entry` without the confirmation.
  void DeleteLog(const QString& entry) {
    Dialogs().QueueModal([entry](QDialog& dialog) {
      auto& form = static_cast<Tdelfileform&>(dialog);
      form.cb()->setChecked(false);
      QListWidgetItem* item = form.fl()->findItems(entry, Qt::MatchExactly).value(0);
      ASSERT_NE(item, nullptr) << entry.toStdString();
      DoubleClickItem(*form.fl(), *item);
      Click(form.CloseButton());
    });
    Main().Action(QStringLiteral("DeleteLog1"))->trigger();
  }
};

TEST_F(SharedLogTest, ALogOpenInAnotherCopyIsNotDeletedAndTheUserIsTold) {
  MakeLog(QStringLiteral("Team"), Ideas(3));
  MakeLog(QStringLiteral("Other"), Ideas(1));
  Main().FileListBox1()->Update();
  QStringList before = DataFiles();
  {
    TTableHolder other_user(LogPath(QStringLiteral("Team.dat")));
    ASSERT_TRUE(other_user.Open());
    DeleteLog(QStringLiteral("Team.dat"));
    // None of its files went, and the other user can go on with it.
    EXPECT_EQ(DataFiles(), before);
    EXPECT_EQ(
        Dialogs().MessageTexts(),
        QStringList{QStringLiteral("Team.dat is in use by another user and was not deleted.")});
  }
  // Once nobody has it open, it goes whole, journal included; the other log
  // stays.
  Dialogs().ClearRecords();
  DeleteLog(QStringLiteral("Team.dat"));
  EXPECT_TRUE(Dialogs().Messages().empty()) << Dialogs().MessageTexts().join('\n').toStdString();
  for (const QString& file : DataFiles())
    EXPECT_FALSE(file.startsWith(QStringLiteral("Team."))) << file.toStdString();
  EXPECT_TRUE(DataFiles().contains(QStringLiteral("Other.dat")));
}

TEST_F(SharedLogTest, ARecordAnotherUserDeletedIsNeitherEditedNorDeletedNorPrinted) {
  OpenIdeas(QStringLiteral("Team"), 20);
  Main().Timer1()->stop();  // the commands themselves must notice
  for (int i = 1; i < 15; ++i)
    Press(nbNext);
  ExpectShown(QStringLiteral("Idea 15"), 15, 20);
  // Each command on the record the user sees, after another user deleted
  // it: the message once, nothing done, and the view as the log now is, on
  // the record that took its place.
  struct TCase {
    const char* command;
    std::function<void()> act;
  };
  std::vector<TCase> cases = {
      {"Edit", [this] { Press(nbEdit); }},
      {"Delete",
       [this] {
         Dialogs().QueueAnswer(TModalResult::OK);
         Press(nbDelete);
       }},
      {"double click",
       [this] {
         TDBGrid& grid = *Main().DBGrid1();
         QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {},
                            grid.visualRect(grid.currentIndex()).center());
       }},
      {"Ctrl+Delete",
       [this] {
         Dialogs().QueueAnswer(TModalResult::OK);
         QTest::keyClick(Main().DBGrid1(), Qt::Key_Delete, Qt::ControlModifier);
       }},
      {"Print Selected", [this] { Click(Main().SpeedButton(2)); }},
  };
  int count = 20;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.command);
    QString shown = Title();
    int position = Main().table1().RecNo();
    OtherUserDeletes(QStringLiteral("Team"), position);
    --count;
    Dialogs().ClearRecords();
    c.act();
    EXPECT_EQ(Dialogs().MessageTexts().filter(QStringLiteral("8710")),
              QStringList{NotFound(QStringLiteral("Team.dat"))});
    EXPECT_NE(Title(), shown);
    ExpectShown(QStringLiteral("Idea %1").arg(shown.mid(5).toInt() + 1), position, count);
    EXPECT_EQ(Main().table1().RecordCount(), count);  // nothing deleted but the other's
    EXPECT_EQ(Main().DataSource1().State(), cairn::dsBrowse);
  }
}

// Another user's delete can come between the program's check and the
// record's lock: the engine refuses then, and the view follows as soon as
// the command is over.
TEST_F(SharedLogTest, AnEditTheEngineRefusesForAGoneRecordBringsTheViewUpToDate) {
  OpenIdeas(QStringLiteral("Team"), 5);
  Main().Timer1()->stop();
  Press(nbNext);
  Press(nbNext);
  ExpectShown(QStringLiteral("Idea 3"), 3, 5);
  // The table's own edit, then its own delete, as the commands call them
  // after their check.
  OtherUserDeletes(QStringLiteral("Team"), 3);
  EXPECT_THROW(Main().table1().Edit(), cairn::ECairnEngineError);
  QCoreApplication::processEvents();
  ExpectShown(QStringLiteral("Idea 4"), 3, 4);
  OtherUserDeletes(QStringLiteral("Team"), 3);
  EXPECT_THROW(Main().table1().Delete(), cairn::ECairnEngineError);
  QCoreApplication::processEvents();
  ExpectShown(QStringLiteral("Idea 5"), 3, 3);
  EXPECT_EQ(Main().DataSource1().State(), cairn::dsBrowse);
}

TEST_F(SharedLogTest, EditingARecordKeepsItFromBeingDeletedByAnother) {
  OpenIdeas(QStringLiteral("Team"), 3);
  Main().Timer1()->stop();
  Press(nbNext);
  int other_status = -2;
  Dialogs().QueueModal([&](QDialog& editor) {
    // While the editor is open the record is locked: another user's delete
    // of it fails after its lock retries, and the post stores the edit.
    other_status = RunCairn({QStringLiteral("delete"), LogPath(QStringLiteral("Team.dat")),
                             QStringLiteral("--recno"), QStringLiteral("2")});
    auto& form = static_cast<Teditform&>(editor);
    form.DBEdit1()->selectAll();
    TypeText(form.DBEdit1(), QStringLiteral("Idea 2, edited"));
    Click(form.BitBtn1());
  });
  Press(nbEdit);
  EXPECT_EQ(other_status, 1);
  EXPECT_EQ(Main().table1().RecordCount(), 3);
  Press(nbFirst);
  Press(nbNext);
  EXPECT_EQ(Title(), QStringLiteral("Idea 2, edited"));
}

TEST_F(SharedLogTest, TheViewFollowsOtherUsersChangesWhileTheProgramIsIdle) {
  OpenIdeas(QStringLiteral("Team"), 3);
  Press(nbNext);
  ASSERT_EQ(InsertFromOtherProcess(
                LogPath(QStringLiteral("Team.dat")),
                {QStringLiteral(R"({"Title": "Idea 4", "Description": "About idea 4"})"),
                 QStringLiteral(R"({"Title": "Idea 5", "Description": "About idea 5"})")}),
            0);
  // Within about a second, with nothing done: the new records in the grid
  // and the count; the current record stays.
  ASSERT_TRUE(WaitFor([&] { return StatusText(2) == QStringLiteral("Record Count: 5"); }))
      << StatusText(2).toStdString();
  EXPECT_EQ(Main().DBGrid1()->model()->rowCount(), 5);
  ExpectShown(QStringLiteral("Idea 2"), 2, 5);
  // The current record deleted by another: its neighbour takes its place.
  OtherUserDeletes(QStringLiteral("Team"), 2);
  ASSERT_TRUE(WaitFor([&] { return StatusText(2) == QStringLiteral("Record Count: 4"); }))
      << StatusText(2).toStdString();
  ExpectShown(QStringLiteral("Idea 3"), 2, 4);
  // The last record deleted while current: the one before it.
  Press(nbLast);
  OtherUserDeletes(QStringLiteral("Team"), 4);
  ASSERT_TRUE(WaitFor([&] { return StatusText(2) == QStringLiteral("Record Count: 3"); }))
      << StatusText(2).toStdString();
  ExpectShown(QStringLiteral("Idea 4"), 3, 3);
}

TEST_F(SharedLogTest, MovesAndRefreshStartFromTheLogAsItNowIs) {
  OpenIdeas(QStringLiteral("Team"), 3);
  Main().Timer1()->stop();
  ASSERT_EQ(InsertFromOtherProcess(LogPath(QStringLiteral("Team.dat")),
                                   {QStringLiteral(R"({"Title": "Idea 4"})")}),
            0);
  // Last goes to the record another user added last.
  Press(nbLast);
  EXPECT_EQ(Title(), QStringLiteral("Idea 4"));
  EXPECT_EQ(StatusText(2), QStringLiteral("Record Count: 4"));
  EXPECT_EQ(GridTitle(), QStringLiteral("Idea 4"));
  // Refresh (F5) shows another user's change at once.
  ASSERT_EQ(InsertFromOtherProcess(LogPath(QStringLiteral("Team.dat")),
                                   {QStringLiteral(R"({"Title": "Idea 5"})")}),
            0);
  QAction* refresh = Main().Action(QStringLiteral("Refresh1"));
  ASSERT_NE(refresh, nullptr);
  EXPECT_EQ(refresh->text(), QStringLiteral("Refresh"));
  EXPECT_EQ(refresh->shortcut(), QKeySequence(Qt::Key_F5));
  refresh->trigger();
  EXPECT_EQ(StatusText(2), QStringLiteral("Record Count: 5"));
  EXPECT_EQ(Main().DBGrid1()->model()->rowCount(), 5);
  EXPECT_EQ(Title(), QStringLiteral("Idea 4"));
  EXPECT_TRUE(Dialogs().Messages().empty()) << Dialogs().MessageTexts().join('\n').toStdString();
}

TEST_F(SharedLogTest, LogsThatOthersCreateOrDeleteComeAndGoInTheList) {
  auto listed = [this] {
    QStringList names;
    for (int i = 0; i < Main().FileListBox1()->count(); ++i)
      names << Main().FileListBox1()->item(i)->text();
    return names;
  };
  // Another copy of the program makes a log from the template, and later
  // deletes it.
  for (const char* extension : {".dat", ".idx", ".blb"}) {
    ASSERT_TRUE(QFile::copy(progpath_ + QStringLiteral("datamast") + QLatin1String(extension),
                            LogPath(QStringLiteral("Shared")) + QLatin1String(extension)));
  }
  ASSERT_TRUE(WaitFor([&] { return listed() == QStringList{QStringLiteral("Shared.dat")}; }));
  ASSERT_EQ(RunCairn({QStringLiteral("info"), LogPath(QStringLiteral("Shared.dat"))}), 0);
  for (const char* extension : {".dat", ".idx", ".blb"})
    ASSERT_TRUE(QFile::remove(LogPath(QStringLiteral("Shared")) + QLatin1String(extension)));
  ASSERT_TRUE(WaitFor([&] { return listed().isEmpty(); })) << listed().join(' ').toStdString();
}

TEST_F(SharedLogTest, FindNextFindsARecordAnotherProcessHasJustWritten) {
  OpenIdeas(QStringLiteral("Team"), 5);
  Main().Timer1()->stop();  // the search itself must notice
  Click(Main().SpeedButton(3));
  Tsearchform& search = App().searchform();
  ASSERT_TRUE(search.isVisible());
  TypeText(search.Edit1(), QStringLiteral("zebra"));
  Click(search.findnextbtn());
  EXPECT_EQ(Dialogs().MessageTexts(), QStringList{QStringLiteral("Text not found.")});
  Dialogs().ClearRecords();
  // Another process writes between the two presses: one record at the end
  // with the word in its title, one in the middle of the order (same ID
  // order, so it comes last too) with it in its description.
  ASSERT_EQ(InsertFromOtherProcess(
                LogPath(QStringLiteral("Team.dat")),
                {QStringLiteral(R"({"Title": "Zebra crossing"})"),
                 QStringLiteral(R"({"Title": "Stripes", "Description": "a zebra again"})")}),
            0);
  Click(search.findnextbtn());
  EXPECT_TRUE(Dialogs().Messages().empty()) << Dialogs().MessageTexts().join('\n').toStdString();
  EXPECT_EQ(Title(), QStringLiteral("Zebra crossing"));
  Click(search.findnextbtn());
  EXPECT_EQ(Title(), QStringLiteral("Stripes"));
}

TEST_F(SharedLogTest, ReadOnlyIsDecidedAtEachOpenFromTheFileAndSaysWhy) {
  MakeLog(QStringLiteral("Archive"), Ideas(2));
  MakeLog(QStringLiteral("Team"), Ideas(2));
  const QFileDevice::Permissions read_only =
      QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  for (const char* extension : {".dat", ".idx", ".blb"})
    ASSERT_TRUE(QFile::setPermissions(LogPath(QStringLiteral("Archive")) + QLatin1String(extension),
                                      read_only));
  Main().FileListBox1()->Update();
  OpenLog(QStringLiteral("Archive.dat"));
  ASSERT_TRUE(Main().table1().Active());
  EXPECT_EQ(Main().windowTitle(), QStringLiteral("Ombrel (read-only)"));
  EXPECT_FALSE(Main().DBNavPlus1()->Button(nbEdit)->isEnabled());
  // A double click asks to edit: the engine's refusal, naming the file.
  TDBGrid& grid = *Main().DBGrid1();
  QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {},
                     grid.visualRect(grid.model()->index(0, 1)).center());
  EXPECT_EQ(Dialogs().MessageTexts(),
            QStringList{QStringLiteral("Cairn Engine Error # 11013 Access denied to data file ") +
                        LogPath(QStringLiteral("Archive.dat."))});
  EXPECT_EQ(Main().DataSource1().State(), cairn::dsBrowse);
  // The next log, writable, can be changed; and so can the first once its
  // files are writable again.
  OpenLog(QStringLiteral("Team.dat"));
  EXPECT_EQ(Main().windowTitle(), QStringLiteral("Ombrel"));
  EXPECT_TRUE(Main().DBNavPlus1()->Button(nbEdit)->isEnabled());
  for (const char* extension : {".dat", ".idx", ".blb"})
    ASSERT_TRUE(QFile::setPermissions(LogPath(QStringLiteral("Archive")) + QLatin1String(extension),
                                      read_only | QFileDevice::WriteOwner));
  OpenLog(QStringLiteral("Archive.dat"));
  EXPECT_EQ(Main().windowTitle(), QStringLiteral("Ombrel"));
  EXPECT_TRUE(Main().DBNavPlus1()->Button(nbEdit)->isEnabled());
  Main().Action(QStringLiteral("Print1"))->trigger();
  EXPECT_EQ(Main().windowTitle(), QStringLiteral("Ombrel"));
}

TEST_F(SharedLogTest, ADamagedLogIsRepairedFromTheWindowAfterACopyIsKept) {
  MakeLog(QStringLiteral("Broken"), Ideas(2));
  QFile data(LogPath(QStringLiteral("Broken.dat")));
  ASSERT_TRUE(data.open(QIODevice::Append));
  data.write("0123456789");  // a torn tail after the last whole record
  data.close();
  const QByteArray damaged = [&] {
    QFile file(data.fileName());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }();
  Main().FileListBox1()->Update();
  // Opening fails with the engine's message; the administrator says Yes to
  // the offer that follows.
  Dialogs().QueueAnswer(TModalResult::OK);
  Dialogs().QueueAnswer(TModalResult::Yes);
  QString said;
  Dialogs().QueueModal([&](QDialog& dialog) {
    auto& form = static_cast<Trepairlogform&>(dialog);
    said = form.Memo1()->toPlainText();
    SaveScreenshot(form, QStringLiteral("repair_log"));
    Click(form.CloseButton());
  });
  OpenLog(QStringLiteral("Broken.dat"));
  ASSERT_EQ(Dialogs().Messages().size(), 2u) << Dialogs().MessageTexts().join('\n').toStdString();
  EXPECT_TRUE(
      Dialogs().Messages()[0].text.startsWith(QStringLiteral("Cairn Engine Error # 8961 ")));
  EXPECT_TRUE(said.contains(
      QStringLiteral("Physical records not aligned on even record size boundaries, error fixed")))
      << said.toStdString();
  EXPECT_TRUE(said.endsWith(QStringLiteral("Broken.dat is in order now."))) << said.toStdString();
  // The copy holds the files as they were, damage included.
  const QString kept = App().repairlogform().BackupFolder();
  EXPECT_TRUE(kept.startsWith(progpath_ + QStringLiteral("backup/Broken-"))) << kept.toStdString();
  QFile copy(kept + QStringLiteral("/Broken.dat"));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), damaged);
  for (const char* extension : {".idx", ".blb"})
    EXPECT_TRUE(QFile::exists(kept + QStringLiteral("/Broken") + QLatin1String(extension)));
  // The log opens again, with its records.
  Dialogs().ClearRecords();
  OpenLog(QStringLiteral("Broken.dat"));
  ASSERT_TRUE(Main().table1().Active());
  EXPECT_EQ(Main().table1().RecordCount(), 2);
  EXPECT_TRUE(Dialogs().Messages().empty());
}

TEST_F(SharedLogTest, CheckAndRepairRefusesALogAnotherCopyHasOpen) {
  MakeLog(QStringLiteral("Team"), Ideas(2));
  Main().FileListBox1()->Update();
  TFileListBox& list = *Main().FileListBox1();
  QListWidgetItem* item = list.findItems(QStringLiteral("Team.dat"), Qt::MatchExactly).value(0);
  ASSERT_NE(item, nullptr);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(item).center());
  QAction* command = Main().Action(QStringLiteral("CheckandRepairLog1"));
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->text(), QStringLiteral("Check and Repair Log\u2026"));
  TTableHolder other_user(LogPath(QStringLiteral("Team.dat")));
  ASSERT_TRUE(other_user.Open());
  command->trigger();
  EXPECT_EQ(Dialogs().MessageTexts(),
            QStringList{QStringLiteral("Team.dat is in use by another user and was not checked.  "
                                       "Ask everyone to close it, then try again.")});
  EXPECT_FALSE(QDir(progpath_ + QStringLiteral("backup")).exists() &&
               !QDir(progpath_ + QStringLiteral("backup")).isEmpty());
}

TEST_F(SharedLogTest, CheckAndRepairIsForTheAdministratorAndNeedsALog) {
  QAction* command = Main().Action(QStringLiteral("CheckandRepairLog1"));
  ASSERT_NE(command, nullptr);
  // No log selected and none open.
  command->trigger();
  // Another user than the administrator.
  RunValues().isadmin = false;
  command->trigger();
  EXPECT_EQ(Dialogs().MessageTexts(),
            (QStringList{QStringLiteral("Select the log to check in the list of logs first."),
                         QStringLiteral("Only the administrator may check and repair logs.")}));
  EXPECT_FALSE(QDir(progpath_ + QStringLiteral("backup")).exists());
}

}  // namespace
}  // namespace ombrel::testing
