// The Users menu: adding users, changing one's password, deleting users.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "data_controls/db_grid.h"
#include "data_controls/db_navigator.h"
#include "engine/dataset/field.h"
#include "engine/table/cairn_table.h"
#include "tests/program/program_fixture.h"
#include "tests/support/failing_file_system.h"
#include "ui/engine_text.h"
#include "ui/password_edit.h"
#include "users/add_user_form.h"
#include "users/del_users_form.h"
#include "users/get_user_form2.h"
#include "users/password_change_form.h"
#include "users/run_values.h"

namespace ombrel::testing {
namespace {

class UsersTest : public TProgramTest {
 protected:
  // Every test starts from a new administrator named O'Hara, stored without a password, as the
  // expected rows "O'Hara//admin" show.
  void SetUp() override { StartAsNewAdmin(QStringLiteral("O'Hara")); }
  // Triggers a main-window action by its object name. Any handler for the modal dialog it opens
  // must be queued with Dialogs().QueueModal before this call, because the handler runs inside it.
  void Menu(const char* item) { Main().Action(QString::fromLatin1(item))->trigger(); }
  // Types each name into Edit2 and adds it with the password entries left empty, so each user is
  // stored as "name//user". Then it closes the dialog. One handler serves every name, since the
  // dialog stays open between adds.
  void AddUsers(const QStringList& names) {
    Dialogs().QueueModal([names](QDialog& dialog) {
      auto& form = static_cast<Tadduserform&>(dialog);
      for (const QString& name : names) {
        QTest::keyClicks(form.Edit2(), name);
        Click(form.BitBtn1());
      }
      Click(form.CloseButton());
    });
    Menu("AddUsers1");
  }
};

// Checks the add-user dialog step by step. The add button stays disabled while the name is empty
// or only spaces. Passwords that differ are refused. Matching ones add the name without its outer
// spaces, with the password stored upper case ("one" becomes "ONE"). A name that differs only in
// letter case is refused and left in its entry.
TEST_F(UsersTest, TheAdministratorAddsUsersWithEveryCheckInOrder) {
  QStringList left_in_entries;
  Dialogs().QueueModal([&](QDialog& dialog) {
    auto& form = static_cast<Tadduserform&>(dialog);
    EXPECT_FALSE(form.BitBtn1()->isEnabled());
    QTest::keyClicks(form.Edit2(), QStringLiteral("   "));
    EXPECT_FALSE(form.BitBtn1()->isEnabled());
    // QTest::keyClicks types at the cursor after any text already there, so the spaces must go
    // before " Bob " is typed.
    form.Edit2()->clear();
    QTest::keyClicks(form.Edit2(), QStringLiteral(" Bob "));
    QTest::keyClicks(form.Edit3(), QStringLiteral("one"));
    QTest::keyClicks(form.Edit4(), QStringLiteral("two"));
    // Edit3 holds "one" and Edit4 "two", so this click gives "Passwords do not match." and adds
    // nothing. Edit4 is then retyped to match.
    Click(form.BitBtn1());
    form.Edit4()->clear();
    QTest::keyClicks(form.Edit4(), QStringLiteral("one"));
    Click(form.BitBtn1());
    // Entries are emptied, ready for the next user.
    EXPECT_TRUE(form.Edit2()->text().isEmpty());
    EXPECT_TRUE(form.Edit3()->text().isEmpty());
    // The same name in other letter case.
    QTest::keyClicks(form.Edit2(), QStringLiteral("BOB"));
    Click(form.BitBtn1());
    // After a refusal the name stays in the entry, unlike the emptied entries after a success.
    left_in_entries << form.Edit2()->text();
    EXPECT_TRUE(form.isVisible());
    Click(form.CloseButton());
  });
  // The queued handler runs inside this call, so all three messages are recorded, in order, by the
  // time it returns.
  Menu("AddUsers1");
  EXPECT_EQ(Dialogs().MessageTexts(),
            (QStringList{QStringLiteral("Passwords do not match."), QStringLiteral("User added."),
                         QStringLiteral("That user already exists.")}));
  EXPECT_EQ(left_in_entries, QStringList{QStringLiteral("BOB")});
  // Rows are name/password/role. "Bob" has lost the spaces typed around it, and its password "one"
  // reads "ONE".
  EXPECT_EQ(StoredUsers(),
            (QStringList{QStringLiteral("Bob/ONE/user"), QStringLiteral("O'Hara//admin")}));
  // The administrator stays logged in as himself.
  EXPECT_EQ(RunValues().currentuser, QStringLiteral("O'Hara"));
  EXPECT_TRUE(RunValues().isadmin);
}

// Logs in again as bob, a user without a password, by picking him in ComboBox1 and clicking
// BitBtn3. ASSERT ends the test if Restart returns false.
TEST_F(UsersTest, OthersAreRefusedTheAdministratorsCommands) {
  AddUsers({QStringLiteral("bob")});
  ASSERT_TRUE(Restart([](QDialog& dialog) {
    auto& login = static_cast<Tgetuserform2&>(dialog);
    login.ComboBox1()->setCurrentIndex(login.ComboBox1()->findText(QStringLiteral("bob")));
    Click(login.BitBtn3());
  }));
  // Drops the messages from adding bob and from the restart, so MessageTexts holds only the two
  // refusals.
  Dialogs().ClearRecords();
  Menu("AddUsers1");
  Menu("DeleteUsers1");
  EXPECT_EQ(Dialogs().MessageTexts(),
            (QStringList{QStringLiteral("Only O'Hara can add new users."),
                         QStringLiteral("Only O'Hara can delete users.")}));
  EXPECT_EQ(Dialogs().Messages()[0].title, QStringLiteral("Ombrel"));
  // Neither command opens its form; each stops at the message titled with the program's name.
  EXPECT_TRUE(Dialogs().ModalWindows().empty());
}

// The delete form's grid lists bob, carol and dave but never the administrator. The navigator's
// delete button asks "Delete record?" until cb is checked. Ctrl+Delete asks whether cb is checked
// or not.
TEST_F(UsersTest, DeletingUsersNeverListsTheAdministrator) {
  AddUsers({QStringLiteral("bob"), QStringLiteral("carol"), QStringLiteral("dave")});
  Dialogs().ClearRecords();
  QStringList listed;
  // Answers are used in the order the questions come. Cancel keeps bob at the first navigator
  // delete. OK lets Ctrl+Delete remove carol, the row that is current once bob is gone, which
  // leaves dave.
  Dialogs().QueueAnswer(TModalResult::Cancel);  // the navigator's question
  Dialogs().QueueAnswer(TModalResult::OK);      // Ctrl+Delete's question
  Dialogs().QueueModal([&](QDialog& dialog) {
    auto& form = static_cast<Tdelusersform&>(dialog);
    SaveScreenshot(form, QStringLiteral("delete-users"));
    for (int row = 0; row < form.Grid()->model()->rowCount(); ++row)
      listed << form.Grid()->model()->index(row, 0).data().toString();
    Click(form.Navigator()->Button(nbDelete));                          // asked, answered Cancel
    form.cb()->click();                                                 // no more questions
    Click(form.Navigator()->Button(nbDelete));                          // deletes bob
    QTest::keyClick(form.Grid(), Qt::Key_Delete, Qt::ControlModifier);  // asks anyway
    Click(form.CloseButton());
  });
  Menu("DeleteUsers1");
  EXPECT_EQ(listed,
            (QStringList{QStringLiteral("bob"), QStringLiteral("carol"), QStringLiteral("dave")}));
  EXPECT_EQ(Dialogs().MessageTexts(), QStringList(2, QStringLiteral("Delete record?")));
  EXPECT_EQ(StoredUsers(),
            (QStringList{QStringLiteral("dave//user"), QStringLiteral("O'Hara//admin")}));
  // Once the form is closed, its table is inactive and holds no filter.
  EXPECT_FALSE(App().delusersform().Table().Active());
  EXPECT_TRUE(App().delusersform().Table().Filter().empty());
}

TEST_F(UsersTest, APasswordChangeNeedsTwoEqualEntriesAndEmptyEntriesRemoveIt) {
  // Builds a handler that types both entries and clicks BitBtn1. If the form is still open
  // afterwards, the entries were refused, and it leaves with BitBtn2. That exit adds "Password has
  // NOT been changed." after "not the same".
  auto change = [](const QString& first, const QString& second) {
    return [first, second](QDialog& dialog) {
      auto& form = static_cast<Tpasswordchangeform&>(dialog);
      QTest::keyClicks(form.Edit1(), first);
      QTest::keyClicks(form.Edit2(), second);
      Click(form.BitBtn1());
      if (form.isVisible()) Click(form.BitBtn2());
    };
  };
  // No password yet: the dialog opens without a question.
  Dialogs().QueueModal(change(QStringLiteral("abc"), QStringLiteral("abd")));
  Menu("EnterUserName1");
  Dialogs().QueueModal(change(QStringLiteral("abc"), QStringLiteral("abc")));
  Menu("EnterUserName1");
  // The password typed as "abc" is kept and stored upper case.
  EXPECT_EQ(RunValues().currentpassword, QStringLiteral("ABC"));
  EXPECT_EQ(StoredUsers(), QStringList{QStringLiteral("O'Hara/ABC/admin")});
  // Now it asks for the current password first.
  Dialogs().QueueInput(QStringLiteral("wrong"));
  Menu("EnterUserName1");
  // " abc " is accepted against the stored "ABC", so the check ignores the outer spaces and the
  // letter case. Two empty entries then clear the password.
  Dialogs().QueueInput(QStringLiteral(" abc "));
  Dialogs().QueueModal(change(QString(), QString()));
  Menu("EnterUserName1");
  EXPECT_EQ(Dialogs().MessageTexts(),
            (QStringList{QStringLiteral("Passwords are not the same. Please try again."),
                         QStringLiteral("Password has NOT been changed."),
                         QStringLiteral("Password change successful."),
                         QStringLiteral("Incorrect password."),
                         QStringLiteral("Password change successful.")}));
  EXPECT_EQ(Dialogs().Prompts().at(0).prompt, QStringLiteral("Enter CURRENT password."));
  EXPECT_TRUE(RunValues().currentpassword.isEmpty());
  EXPECT_EQ(StoredUsers(), QStringList{QStringLiteral("O'Hara//admin")});
}

// With writes to the users table failing, adding bob and changing the password each report an
// error. The add form empties its entries and puts the focus back on Edit2. The password dialog
// ends Rejected, and "OLD" stays in memory and on disk.
TEST_F(UsersTest, AUserOrAPasswordThatCannotBeStoredIsReportedAndNothingChanges) {
  // A password first, so that the change has one to return to.
  Dialogs().QueueModal([](QDialog& dialog) {
    auto& form = static_cast<Tpasswordchangeform&>(dialog);
    QTest::keyClicks(form.Edit1(), QStringLiteral("old"));
    QTest::keyClicks(form.Edit2(), QStringLiteral("old"));
    Click(form.BitBtn1());
  });
  Menu("EnterUserName1");
  Dialogs().ClearRecords();
  // The users table's files cannot be written (a full disk, a share gone).
  cairn::testing::TFailingFileSystem disk;
  disk.FailWrites("sys1.dat");

  QStringList left_in_entries;
  Dialogs().QueueModal([&](QDialog& dialog) {
    auto& form = static_cast<Tadduserform&>(dialog);
    QTest::keyClicks(form.Edit2(), QStringLiteral("bob"));
    Click(form.BitBtn1());
    left_in_entries << form.Edit2()->text();
    EXPECT_EQ(QApplication::focusWidget(), form.Edit2());
    Click(form.CloseButton());
  });
  Menu("AddUsers1");
  // Starts at -1, so a result never read would not equal QDialog::Rejected, which is 0.
  int password_change = -1;
  // Answers the current-password prompt; "old" matches the stored "OLD".
  Dialogs().QueueInput(QStringLiteral("old"));
  Dialogs().QueueModal([](QDialog& dialog) {
    auto& form = static_cast<Tpasswordchangeform&>(dialog);
    QTest::keyClicks(form.Edit1(), QStringLiteral("new"));
    QTest::keyClicks(form.Edit2(), QStringLiteral("new"));
    Click(form.BitBtn1());
  });
  Main().Action(QStringLiteral("EnterUserName1"))->trigger();
  // Read after the trigger returns: the dialog's outcome, taken from the form object App() keeps.
  password_change = App().passwordchangeform().result();
  disk.FailWrites("");

  EXPECT_EQ(Dialogs().MessageTexts(),
            (QStringList{QStringLiteral("An error occurred saving the user information."),
                         QStringLiteral("There was an error saving your new password. Password "
                                        "NOT changed.")}));
  // The add-user dialog empties its entries for the next user.
  EXPECT_EQ(left_in_entries, QStringList{QString()});
  // The password change closes as cancelled, the old password in force.
  EXPECT_EQ(password_change, QDialog::Rejected);
  EXPECT_EQ(RunValues().currentpassword, QStringLiteral("OLD"));
  EXPECT_EQ(StoredUsers(), QStringList{QStringLiteral("O'Hara/OLD/admin")});
}

}  // namespace
}  // namespace ombrel::testing
