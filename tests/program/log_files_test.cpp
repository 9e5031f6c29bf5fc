// The log files: creating logs from the template, opening them, closing and
// deleting them.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "app/del_file_form.h"
#include "data_controls/db_grid.h"
#include "data_controls/db_navigator.h"
#include "tests/program/program_fixture.h"
#include "tests/support/file_offsets.h"
#include "tests/support/temp_dir.h"
#include "ui/file_list_box.h"

namespace ombrel::testing {
namespace {

// Each test starts through StartAsNewAdmin and then drives the main window through its actions,
// its file list and the scripted dialog service. Answers and modal handlers must be queued before
// the action that shows the dialog is triggered.
class LogFilesTest : public TProgramTest {
 protected:
  void SetUp() override { StartAsNewAdmin(); }

  // Only plain files are listed, not folders, sorted by name with letter case ignored. That gives
  // a fixed order such as Keep.blb, Keep.dat, Keep.idx, Keep.JNL for the expectations below.
  QStringList DataFiles() const {
    return QDir(data_).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
  }
  // The names come back in the order the main window's list shows them, so the sorting checks test
  // the list itself.
  QStringList ListedLogs() const {
    QStringList names;
    for (int i = 0; i < Main().FileListBox1()->count(); ++i)
      names << Main().FileListBox1()->item(i)->text();
    return names;
  }
  // The answer is queued before the action fires because the action asks for the name.
  // std::nullopt plays the Cancel button.
  void CreateLog(std::optional<QString> answer) {
    Dialogs().QueueInput(std::move(answer));
    Main().Action(QStringLiteral("CreateNewLog1"))->trigger();
  }
};

// "  Plans 2001!  " loses its spaces and the "!" to give Plans2001. "Café" loses the accented
// letter to give Caf, so only unaccented letters and digits survive.
TEST_F(LogFilesTest, ANewLogKeepsOnlyTheLettersAndDigitsOfItsName) {
  struct TCase {
    QString answer;
    QString log;
  };
  for (const TCase& c : {TCase{QStringLiteral("  Plans 2001!  "), QStringLiteral("Plans2001")},
                         TCase{QStringLiteral("Caf\u00e9"), QStringLiteral("Caf")}}) {
    CreateLog(c.answer);
    // A created log is three files sharing the cleaned name; each extension is checked separately
    // so a failure names it.
    for (const char* extension : {".dat", ".idx", ".blb"}) {
      EXPECT_TRUE(QFile::exists(data_ + QLatin1Char('/') + c.log + QLatin1String(extension)))
          << c.log.toStdString() << extension;
    }
  }
  // Prompts records each input question in order; the first is from the Plans case.
  EXPECT_EQ(Dialogs().Prompts().at(0).title, QStringLiteral("Create New Log"));
  EXPECT_EQ(Dialogs().Prompts().at(0).prompt, QStringLiteral("Enter a name for your new log."));
  // Accepted names show no message at all.
  EXPECT_TRUE(Dialogs().Messages().empty());
  // The list shows them at once; none is opened.
  EXPECT_EQ(ListedLogs(),
            (QStringList{QStringLiteral("Caf.dat"), QStringLiteral("Plans2001.dat")}));
  // Creating a log only adds it to the list; no log was open before, and none is open after.
  EXPECT_FALSE(Main().table1().Active());
  // The copy is the template, byte for byte.
  EXPECT_EQ(cairn::testing::ReadBytes((data_ + QStringLiteral("/Caf.idx")).toStdString()),
            cairn::testing::ReadBytes((progpath_ + QStringLiteral("datamast.idx")).toStdString()));
}

// Each of the three answers is empty once stripped, so each yields one error. Cancel yields none,
// which is why four attempts give three messages.
TEST_F(LogFilesTest, ANameWithoutLettersOrDigitsOrACancelCreatesNothing) {
  for (const QString& answer : {QString(), QStringLiteral("   "), QStringLiteral("!?-.")})
    CreateLog(answer);
  CreateLog(std::nullopt);  // Cancel
  // A refused name leaves no partial files behind.
  EXPECT_TRUE(DataFiles().isEmpty());
  EXPECT_EQ(
      Dialogs().MessageTexts(),
      QStringList(3, QStringLiteral("Could not create that file.  Use only letters and numbers.")));
  // Only the first message's title is checked; the three texts are compared together below.
  EXPECT_EQ(Dialogs().Messages()[0].title, QStringLiteral("Ombrel"));
}

// "PLANS" matches the existing "Plans" with letter case ignored. The refusal echoes the name as
// typed, and the data file's bytes are compared before and after to show it was not overwritten.
TEST_F(LogFilesTest, TheNameOfAnExistingLogInAnyLetterCaseIsRefusedAndTheLogKept) {
  MakeLog(QStringLiteral("Plans"), Ideas(3));
  std::vector<uint8_t> before =
      cairn::testing::ReadBytes((data_ + QStringLiteral("/Plans.dat")).toStdString());
  CreateLog(QStringLiteral("PLANS"));
  EXPECT_EQ(Dialogs().MessageTexts(),
            QStringList{QStringLiteral("A log named PLANS already exists.  Choose another name.")});
  EXPECT_EQ(DataFiles(), (QStringList{QStringLiteral("Plans.blb"), QStringLiteral("Plans.dat"),
                                      QStringLiteral("Plans.idx"), QStringLiteral("Plans.JNL")}));
  EXPECT_EQ(cairn::testing::ReadBytes((data_ + QStringLiteral("/Plans.dat")).toStdString()),
            before);
}

// MoveBy(4) from the first record lands on record 5, and it must still be record 5 once the new
// log is made.
TEST_F(LogFilesTest, CreatingALogLeavesTheOpenLogWhereItWas) {
  MakeLog(QStringLiteral("Ideas"), Ideas(10));
  Main().FileListBox1()->Update();
  OpenLog(QStringLiteral("Ideas.dat"));
  Main().table1().MoveBy(4);
  CreateLog(QStringLiteral("Second"));
  EXPECT_TRUE(Main().table1().Active());
  EXPECT_EQ(Main().table1().RecNo(), 5);
  EXPECT_TRUE(ListedLogs().contains(QStringLiteral("Second.dat")));
}

// One log is filtered and then another is opened, to show that opening resets the filter and the
// order box.
TEST_F(LogFilesTest, OpeningALogShowsAllItsRecordsInTheRememberedOrderAtTheFirst) {
  MakeLog(QStringLiteral("Ideas"), Ideas(12));
  MakeLog(QStringLiteral("Other"), Ideas(4));
  Main().FileListBox1()->Update();
  OpenLog(QStringLiteral("Ideas.dat"));
  ASSERT_TRUE(Main().table1().Active());
  // A filter on one log does not carry over to the next.
  Main().table1().SetFilter("Priority = 1");
  Main().table1().SetFiltered(true);
  // The filter must take effect first, or the reset checked below would prove nothing.
  ASSERT_EQ(Main().table1().RecordCount(), 3);
  OpenLog(QStringLiteral("Other.dat"));
  EXPECT_EQ(Main().table1().RecordCount(), 4);
  EXPECT_FALSE(Main().table1().Filtered());
  EXPECT_TRUE(Main().table1().Filter().empty());
  // The order box shows "ID" for the newly opened log rather than anything carried over.
  EXPECT_EQ(Main().ComboBox1()->currentText(), QStringLiteral("ID"));
  // The log that is open already is opened again, at its first record.
  Main().table1().Last();
  OpenLog(QStringLiteral("Other.dat"));
  EXPECT_EQ(Main().table1().RecNo(), 1);
  EXPECT_TRUE(Main().Panel1()->isVisible());
  EXPECT_TRUE(Main().dbpanel()->isVisible());
}

// Appending one byte makes the data file's size disagree with its records, which the engine
// reports as error 8961.
TEST_F(LogFilesTest, ADamagedLogShowsTheEnginesMessageAndStaysClosed) {
  MakeLog(QStringLiteral("Broken"), Ideas(2));
  QFile file(data_ + QStringLiteral("/Broken.dat"));
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write("x");  // one byte too many for its records
  file.close();
  Main().FileListBox1()->Update();
  // The administrator is then offered the check and repair: not now.
  Dialogs().QueueAnswer(TModalResult::OK);
  Dialogs().QueueAnswer(TModalResult::No);
  OpenLog(QStringLiteral("Broken.dat"));
  EXPECT_FALSE(Main().table1().Active());
  EXPECT_FALSE(Main().dbpanel()->isVisible());
  ASSERT_EQ(Dialogs().Messages().size(), 2u);
  EXPECT_EQ(Dialogs().Messages()[1].text,
            QStringLiteral("Check and repair Broken.dat now?  A copy of its files is kept first."));
  const TMessage& message = Dialogs().Messages()[0];
  EXPECT_EQ(message.title, QStringLiteral("Ombrel"));
  EXPECT_EQ(message.type, TMsgDlgType::Error);
  EXPECT_TRUE(message.text.startsWith(
      QStringLiteral("Cairn Engine Error # 8961 Header information corrupt in data file ")))
      << message.text.toStdString();
  // The general error display ends the message with a full stop.
  EXPECT_TRUE(message.text.endsWith(QStringLiteral("Broken.DAT.")) ||
              message.text.endsWith(QStringLiteral("Broken.dat.")))
      << message.text.toStdString();
}

// Only the first record gets a description; its first BLOB block is then overwritten at
// kFirstBlock plus 4 with eight 0x7f bytes.
TEST_F(LogFilesTest, ARecordWithADamagedDescriptionShowsItsErrorOncePerCommand) {
  std::vector<TLogRecord> records = Ideas(3);
  records[0].description = QStringLiteral("{\\rtf1\\ansi Hello world\\par}");
  MakeLog(QStringLiteral("Ideas"), records);
  // The description's first block of the BLOB file, overwritten.
  QFile blobs(data_ + QStringLiteral("/Ideas.blb"));
  ASSERT_TRUE(blobs.open(QIODevice::ReadWrite));
  blobs.seek(cairn::testing::kFirstBlock + 4);
  blobs.write(QByteArray(8, '\x7f'));
  blobs.close();
  Main().FileListBox1()->Update();
  OpenLog(QStringLiteral("Ideas.dat"));
  ASSERT_TRUE(Main().table1().Active());
  // Opening lands on record 1, so its error (8963) shows exactly once.
  ASSERT_EQ(Dialogs().Messages().size(), 1u) << Dialogs().MessageTexts().join('\n').toStdString();
  EXPECT_TRUE(Dialogs().Messages()[0].text.startsWith(QStringLiteral("Cairn Engine Error # 8963 ")))
      << Dialogs().Messages()[0].text.toStdString();
  // Each command that comes back to the record shows it once more; the
  // other records show without one.
  Click(Main().DBNavPlus1()->Button(nbNext));
  // Moving to record 2 reads no damaged description and adds no message.
  EXPECT_EQ(Dialogs().Messages().size(), 1u);
  Click(Main().DBNavPlus1()->Button(nbFirst));
  // Returning to record 1 with First shows the error a second time.
  EXPECT_EQ(Dialogs().Messages().size(), 2u);
}

// The action named Print1 closes the open log, hides the data panel and resets the status bar's
// second panel.
TEST_F(LogFilesTest, CloseCurrentAndDeleteLogLeaveNoLogOpen) {
  MakeLog(QStringLiteral("Ideas"), Ideas(3));
  Main().FileListBox1()->Update();
  OpenLog(QStringLiteral("Ideas.dat"));
  Main().Action(QStringLiteral("Print1"))->trigger();
  EXPECT_FALSE(Main().table1().Active());
  EXPECT_FALSE(Main().dbpanel()->isVisible());
  EXPECT_EQ(StatusText(1), QStringLiteral("DB: [none open]"));
  // With no log open, Close Current does nothing.
  Main().Action(QStringLiteral("Print1"))->trigger();

  OpenLog(QStringLiteral("Ideas.dat"));
  Dialogs().QueueModal(
      [](QDialog& dialog) { Click(static_cast<Tdelfileform&>(dialog).CloseButton()); });
  // The delete box is closed without deleting anything, yet the open log is already closed, so its
  // files all remain.
  Main().Action(QStringLiteral("DeleteLog1"))->trigger();
  EXPECT_FALSE(Main().table1().Active());
  // The log's three files and the journal its opening made.
  EXPECT_EQ(DataFiles().size(), 4);
}

// The DAT, IDX and BLB renames show that deletion finds a log's files whatever the case of their
// extensions.
TEST_F(LogFilesTest, DeletingALogRemovesItsThreeFilesAfterTheConfirmation) {
  MakeLog(QStringLiteral("Keep"), Ideas(1));
  MakeLog(QStringLiteral("Gone"), Ideas(1));
  // A log copied in by other means, with the engine's capital extensions.
  for (const char* extension : {"DAT", "IDX", "BLB"}) {
    QFile::rename(data_ + QStringLiteral("/Gone.") + QString::fromLatin1(extension).toLower(),
                  data_ + QStringLiteral("/Gone.") + QLatin1String(extension));
  }
  // ASSERT_NE inside the lambda returns only from the lambda, so a missing item skips the double
  // click but lets the test continue.
  auto double_click = [](Tdelfileform& form, const QString& name) {
    TFileListBox* list = form.fl();
    QListWidgetItem* item = list->findItems(name, Qt::MatchExactly).value(0);
    ASSERT_NE(item, nullptr) << name.toStdString();
    DoubleClickItem(*list, *item);
  };
  Dialogs().QueueAnswer(TModalResult::No);
  Dialogs().QueueModal([&](QDialog& dialog) {
    auto& form = static_cast<Tdelfileform&>(dialog);
    EXPECT_TRUE(form.cb()->isChecked());
    // With the checkbox ticked, the double click asks the queued Yes/No question, and the No
    // answer leaves both logs listed.
    double_click(form, QStringLiteral("Gone.DAT"));  // answered No
    EXPECT_EQ(form.fl()->count(), 2);
    form.cb()->setChecked(false);
    // With the checkbox cleared, no question is asked and the log goes at once; that is why only
    // one message is recorded.
    double_click(form, QStringLiteral("Gone.DAT"));  // no question
    EXPECT_EQ(form.fl()->count(), 1);
    Click(form.CloseButton());
  });
  Main().Action(QStringLiteral("DeleteLog1"))->trigger();
  ASSERT_EQ(Dialogs().Messages().size(), 1u);
  EXPECT_EQ(Dialogs().Messages()[0].text,
            QStringLiteral("Delete ") + data_ + QStringLiteral("/Gone.DAT?"));
  EXPECT_EQ(Dialogs().Messages()[0].buttons, mbYes | mbNo);
  // The deleted log's journal went with it.
  EXPECT_EQ(DataFiles(), (QStringList{QStringLiteral("Keep.blb"), QStringLiteral("Keep.dat"),
                                      QStringLiteral("Keep.idx"), QStringLiteral("Keep.JNL")}));
  EXPECT_EQ(ListedLogs(), QStringList{QStringLiteral("Keep.dat")});
  // The box keeps its state for the next use within the run.
  Dialogs().QueueModal([](QDialog& dialog) {
    auto& form = static_cast<Tdelfileform&>(dialog);
    // The checkbox is still clear because the form keeps its state between uses.
    EXPECT_FALSE(form.cb()->isChecked());
    // The template in the program folder is never offered.
    EXPECT_TRUE(
        form.fl()->findItems(QStringLiteral("datamast.dat"), Qt::MatchFixedString).isEmpty());
    Click(form.CloseButton());
  });
  Main().Action(QStringLiteral("DeleteLog1"))->trigger();
}

// The upper-case "beta.DAT" is listed, while the folder, the hidden file and the text file are
// not. Sorting ignores case, so Alpha comes before beta.
TEST_F(LogFilesTest, TheListShowsOnlyOrdinaryDatFilesSortedByName) {
  MakeLog(QStringLiteral("beta"), {});
  MakeLog(QStringLiteral("Alpha"), {});
  QFile::rename(data_ + QStringLiteral("/beta.dat"), data_ + QStringLiteral("/beta.DAT"));
  QDir(data_).mkdir(QStringLiteral("folder.dat"));
  QFile(data_ + QStringLiteral("/.hidden.dat")).open(QIODevice::WriteOnly);
  QFile(data_ + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly);
  Main().FileListBox1()->Update();
  EXPECT_EQ(ListedLogs(), (QStringList{QStringLiteral("Alpha.dat"), QStringLiteral("beta.DAT")}));
  // After Update, the process's current directory is the data folder, compared by canonical path.
  EXPECT_EQ(QDir::currentPath(), QDir(data_).canonicalPath());
}

}  // namespace
}  // namespace ombrel::testing
