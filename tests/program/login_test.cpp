// The login at start-up: the first user on a new installation, logging in
// with a password, the last user preselected, and cancelling.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "engine/table/cairn_table.h"
#include "tests/program/program_fixture.h"
#include "tests/support/failing_file_system.h"
#include "ui/application.h"
#include "ui/engine_text.h"
#include "ui/password_edit.h"
#include "users/get_user_form2.h"
#include "users/run_values.h"

namespace ombrel::testing {
namespace {

// Tests of the start-up login dialog. Each test hands Start or Restart a callback that works the
// dialog while it is showing, then checks the run values, the stored users and the last-user file
// once the call returns.
class LoginTest : public TProgramTest {
 protected:
  // Reads user.txt from the program folder as Latin-1 text. A missing or unreadable file gives an
  // empty string, so an empty result cannot tell a missing file from an empty one.
  QString LastUserFile() const {
    QFile file(progpath_ + QStringLiteral("user.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
  }
};

// Each size is read inside its callback while that dialog is up. The first start shows the
// first-user panel and the restart shows the login panel, and both must measure 536 by 275 with
// the frame.
TEST_F(LoginTest, BothPanelsShowInAWindowOf536By275FrameIncluded) {
  QSize first_user;
  QSize login;
  ASSERT_TRUE(Start([&](QDialog& dialog) {
    first_user = dialog.frameGeometry().size();
    // FirstUser and LogIn return a callback, and applying it to the dialog finishes the panel once
    // its size has been read.
    FirstUser(QStringLiteral("alice"), QString())(dialog);
  }));
  ASSERT_TRUE(Restart([&](QDialog& dialog) {
    login = dialog.frameGeometry().size();
    LogIn(QString())(dialog);
  }));
  EXPECT_EQ(first_user, QSize(536, 275));
  EXPECT_EQ(login, QSize(536, 275));
}

// The three clicks of OK cause the three messages checked afterwards, in order: a blank name, then
// passwords that differ, then matching passwords, which succeed and bring the warning about
// recording the password.
TEST_F(LoginTest, FirstStartAsksForTheFirstUserChecksTheEntriesAndMakesAnAdministrator) {
  bool shown_first_panel = false;
  bool ok = Start([&](QDialog& dialog) {
    auto& login = static_cast<Tgetuserform2&>(dialog);
    shown_first_panel = login.FirstUserPanel()->isVisible() && !login.LoginPanel()->isVisible();
    SaveScreenshot(login, QStringLiteral("login-first-user"));
    Click(login.BitBtn1());  // a blank name
    // The name is typed with blanks around it. The stored name is "Alice", so blanks are trimmed
    // and letter case is kept.
    QTest::keyClicks(login.Edit2(), QStringLiteral("  Alice  "));
    QTest::keyClicks(login.Edit3(), QStringLiteral("pass"));
    QTest::keyClicks(login.Edit4(), QStringLiteral("past"));
    Click(login.BitBtn1());  // entries that differ
    EXPECT_TRUE(login.isVisible());
    // The entries turn letters into capitals as they are typed.
    EXPECT_EQ(login.Edit4()->text(), QStringLiteral("PAST"));
    login.Edit4()->clear();
    // The trailing blanks do not stop this entry from matching "PASS", so blanks at the end are
    // not counted in the comparison.
    QTest::keyClicks(login.Edit4(), QStringLiteral("pass  "));
    Click(login.BitBtn1());
  });
  ASSERT_TRUE(ok);
  EXPECT_TRUE(shown_first_panel);
  // Messages are recorded in the order they were shown, so this also checks the order of the
  // checks.
  EXPECT_EQ(Dialogs().MessageTexts(),
            (QStringList{QStringLiteral("User name cannot be blank."),
                         QStringLiteral("Passwords do not match."),
                         QStringLiteral("You have entered a password.  Please take a moment to "
                                        "record it and put it in a safe place.")}));
  // The blank-name message is an error, while the password reminder is only a warning.
  EXPECT_EQ(Dialogs().Messages()[0].title, QStringLiteral("Error"));
  EXPECT_EQ(Dialogs().Messages()[2].title, QStringLiteral("Warning"));
  EXPECT_EQ(RunValues().currentuser, QStringLiteral("Alice"));
  EXPECT_EQ(RunValues().currentpassword, QStringLiteral("PASS"));
  EXPECT_TRUE(RunValues().isadmin);
  EXPECT_EQ(RunValues().adminname, QStringLiteral("Alice"));
  // StoredUsers gives each record as name, password and admin mark joined by slashes. The password
  // is kept in the capitals the entry produced.
  EXPECT_EQ(StoredUsers(), QStringList{QStringLiteral("Alice/PASS/admin")});
  // Only the name is written to the last-user file, followed by CR LF.
  EXPECT_EQ(LastUserFile(), QStringLiteral("Alice\r\n"));
  // Panel 0 of the status bar shows the user who logged in.
  EXPECT_EQ(StatusText(0), QStringLiteral("User: Alice"));
}

// Names count bytes of UTF-8, as the users table's fields do: a Polish
// name fits the 10-byte name, a Russian one of 10 letters keeps its first 5.
TEST_F(LoginTest, UserNamesInAnyScriptFitTheirFieldsAndAreRememberedAsUtf8) {
  // The name is kept in one variable because it is compared with the stored record, the
  // preselected entry and the current user.
  const QString zaneta = QStringLiteral("\u017Baneta");
  ASSERT_TRUE(Start([&](QDialog& dialog) {
    auto& login = static_cast<Tgetuserform2&>(dialog);
    TypeText(login.Edit2(),
             QStringLiteral("\u0410\u043B\u0435\u043A\u0441\u0430\u043D\u0434\u0440\u0430"));
    // Five two-byte letters already make 10 bytes, so the remaining five are refused.
    EXPECT_EQ(login.Edit2()->text(), QStringLiteral("\u0410\u043B\u0435\u043A\u0441"));
    login.Edit2()->clear();
    TypeText(login.Edit2(), zaneta);
    // Four letters of two bytes and two of one fill the 10-byte password.
    for (QLineEdit* edit : {login.Edit3(), login.Edit4()})
      TypeText(edit, QStringLiteral("\u017C\u00F3\u0142\u0107wx!"));
    // The seventh character would go past 10 bytes and is dropped, and the entry shows the rest in
    // capitals.
    EXPECT_EQ(login.Edit3()->text(), QStringLiteral("\u017B\u00D3\u0141\u0106WX"));
    Click(login.BitBtn1());
  }));
  EXPECT_EQ(StoredUsers(),
            QStringList{zaneta + QStringLiteral("/\u017B\u00D3\u0141\u0106WX/admin")});
  QFile file(progpath_ + QStringLiteral("user.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file holds the name's UTF-8 bytes, with two bytes for the first letter, rather than
  // Latin-1, followed by CR LF.
  EXPECT_EQ(file.readAll(), QByteArray("\xC5\xBB"
                                       "aneta\r\n"));
  file.close();
  bool preselected = false;
  ASSERT_TRUE(Restart([&](QDialog& dialog) {
    auto& login = static_cast<Tgetuserform2&>(dialog);
    // This is read as soon as the dialog shows, before LogIn changes the selection.
    preselected = login.ComboBox1()->currentText() == zaneta;
    // The password is typed in lower case and still logs in, because the stored capitals are
    // compared without regard to case.
    LogIn(QStringLiteral("\u017C\u00F3\u0142\u0107wx"))(dialog);
  }));
  EXPECT_TRUE(preselected);
  EXPECT_EQ(RunValues().currentuser, zaneta);
  EXPECT_EQ(StatusText(0), QStringLiteral("User: ") + zaneta);
}

// Without a password no reminder is shown, and the stored record has an empty password between its
// slashes.
TEST_F(LoginTest, AFirstUserWithoutPasswordSeesNoWarning) {
  ASSERT_TRUE(Start(FirstUser(QStringLiteral("bob"), QString())));
  EXPECT_TRUE(Dialogs().Messages().empty());
  EXPECT_EQ(StoredUsers(), QStringList{QStringLiteral("bob//admin")});
}

TEST_F(LoginTest, PasswordsAreCheckedWithoutRegardToCaseAndBlanks) {
  ASSERT_TRUE(Start(FirstUser(QStringLiteral("alice"), QStringLiteral("secret"))));
  // This drops the messages of the first start, so only what the login shows is counted
  // afterwards.
  Dialogs().ClearRecords();
  bool retried = false;
  ASSERT_TRUE(Restart([&](QDialog& dialog) {
    auto& login = static_cast<Tgetuserform2&>(dialog);
    SaveScreenshot(login, QStringLiteral("login"));
    EXPECT_TRUE(login.LoginPanel()->isVisible());
    EXPECT_TRUE(login.Edit1()->isVisible());
    QTest::keyClicks(login.Edit1(), QStringLiteral("wrong"));
    // BitBtn3 is the login panel's OK button.
    Click(login.BitBtn3());
    // The dialog still showing after a wrong password means the user gets another try.
    retried = login.isVisible();
    // The typed text stays for the user to correct.
    EXPECT_EQ(login.Edit1()->text(), QStringLiteral("wrong"));
    login.Edit1()->clear();
    // Mixed case and surrounding blanks are still accepted against the stored "SECRET".
    QTest::keyClicks(login.Edit1(), QStringLiteral(" SeCrEt "));
    Click(login.BitBtn3());
  }));
  EXPECT_TRUE(retried);
  EXPECT_EQ(Dialogs().MessageTexts(), QStringList{QStringLiteral("Incorrect Password.")});
  EXPECT_EQ(Dialogs().Messages()[0].type, TMsgDlgType::Error);
  EXPECT_EQ(RunValues().currentuser, QStringLiteral("alice"));
  // The current password is held in capitals whatever case was typed.
  EXPECT_EQ(RunValues().currentpassword, QStringLiteral("SECRET"));
  EXPECT_TRUE(RunValues().isadmin);
  EXPECT_EQ(RunValues().adminname, QStringLiteral("alice"));
}

TEST_F(LoginTest, TheLastUserIsPreselectedInAnyLetterCaseElseTheFirst) {
  ASSERT_TRUE(Start(FirstUser(QStringLiteral("zoe"), QString())));
  // The program is stopped before the users table is opened and appended to directly.
  Stop();
  {
    // Two more users, one of them with a blank name that the list leaves out.
    cairn::TCairnTable users;
    users.SetTableName(ToEnginePath(progpath_ + QStringLiteral("sys1.dat")));
    users.Open();
    // The name made only of blanks must not appear in the list.
    for (const char* name : {"mia", "   "}) {
      users.Append();
      users.FieldByName("username").SetAsString(name);
      // Only zoe, the first user, is an administrator.
      users.FieldByName("admin").SetAsBoolean(false);
      users.Post();
    }
  }
  struct TCase {
    QByteArray user_txt;
    QString selected;
  };
  // The three cases are as follows. A padded upper-case name still picks zoe. Only the first line
  // counts, so "Mia" picks mia. An unknown name falls back to the first entry, mia, which the list
  // shows before zoe even though zoe was added first.
  for (const TCase& c :
       {TCase{"  ZOE \r\n", QStringLiteral("zoe")}, TCase{"Mia\r\nzoe\r\n", QStringLiteral("mia")},
        TCase{"nobody\r\n", QStringLiteral("mia")}}) {
    // user.txt is rewritten before each start, so each case sees only its own content.
    QFile file(progpath_ + QStringLiteral("user.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.user_txt);
    file.close();
    QStringList entries;
    QString selected;
    ASSERT_TRUE(Start([&](QDialog& dialog) {
      auto& login = static_cast<Tgetuserform2&>(dialog);
      for (int i = 0; i < login.ComboBox1()->count(); ++i)
        entries << login.ComboBox1()->itemText(i);
      selected = login.ComboBox1()->currentText();
      // Neither has a password: the entry is hidden and OK logs in at once.
      EXPECT_FALSE(login.Edit1()->isVisible());
      Click(login.BitBtn3());
    }));
    // The list leaves out the blank-named record, and it keeps the same two entries whatever
    // user.txt holds.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("mia"), QStringLiteral("zoe")}));
    // On a failure, the case's file content is printed.
    EXPECT_EQ(selected, c.selected) << c.user_txt.toStdString();
    // The login gives admin rights only when zoe is chosen.
    EXPECT_EQ(RunValues().isadmin, selected == QStringLiteral("zoe"));
    // The program is ended before the next case rewrites user.txt.
    Stop();
  }
}

TEST_F(LoginTest, CancellingTheLoginEndsTheProgramWithoutWritingTheLastUser) {
  ASSERT_TRUE(Start(FirstUser(QStringLiteral("alice"), QString())));
  // The file written by the first start is removed, so any file found at the end could only come
  // from the cancelled login.
  QFile::remove(progpath_ + QStringLiteral("user.txt"));
  bool running =
      Restart([](QDialog& dialog) { Click(static_cast<Tgetuserform2&>(dialog).BitBtn4()); });
  EXPECT_FALSE(running);
  EXPECT_TRUE(Application().Terminated());
  EXPECT_FALSE(QFile::exists(progpath_ + QStringLiteral("user.txt")));
}

TEST_F(LoginTest, AFirstUserThatCannotBeStoredEndsTheProgram) {
  // The users table's files cannot be written (a full disk, a share gone).
  bool running = false;
  {
    // Writes to sys1.dat fail only while this object lives, so the checks below run with the disk
    // working again.
    cairn::testing::TFailingFileSystem disk;
    disk.FailWrites("sys1.dat");
    running = Start(FirstUser(QStringLiteral("alice"), QString()));
  }
  EXPECT_FALSE(running);
  EXPECT_EQ(Dialogs().MessageTexts(),
            QStringList{QStringLiteral("An error occurred saving the user information.")});
  EXPECT_EQ(Dialogs().Messages()[0].type, TMsgDlgType::Error);
  // Nothing of the new user is kept: no current user, no stored record and no last-user file.
  EXPECT_TRUE(RunValues().currentuser.isEmpty());
  EXPECT_TRUE(StoredUsers().isEmpty());
  EXPECT_FALSE(QFile::exists(progpath_ + QStringLiteral("user.txt")));
}

TEST_F(LoginTest, AMissingUsersTableEndsTheProgramWithItsMessage) {
  // All three files of the users table are removed before starting.
  for (const char* extension : {".dat", ".idx", ".blb"})
    QFile::remove(progpath_ + QStringLiteral("sys1") + QLatin1String(extension));
  // Reaching this callback fails the test, because the program must end before it shows the login.
  bool running = Start([](QDialog&) { ADD_FAILURE() << "the login dialog was shown"; });
  EXPECT_FALSE(running);
  EXPECT_EQ(Dialogs().MessageTexts(),
            QStringList{QStringLiteral("Bad or missing file: sys1.dat.   Reinstall the program.")});
  EXPECT_EQ(Dialogs().Messages()[0].type, TMsgDlgType::Error);
}

TEST_F(LoginTest, StartingWithoutTheDataFolderShowsTheErrorAndEnds) {
  // With the data folder gone, start-up must fail before the login is reached.
  QDir(data_).removeRecursively();
  bool running = Start([](QDialog&) { ADD_FAILURE() << "the login dialog was shown"; });
  EXPECT_FALSE(running);
  EXPECT_TRUE(App().Failed());
  ASSERT_EQ(Dialogs().Messages().size(), 1u);
  EXPECT_EQ(Dialogs().Messages()[0].title, QStringLiteral("Ombrel"));
  EXPECT_EQ(Dialogs().Messages()[0].type, TMsgDlgType::Error);
  // The error message names the missing folder's path.
  EXPECT_TRUE(Dialogs().Messages()[0].text.contains(data_));
}

}  // namespace
}  // namespace ombrel::testing
