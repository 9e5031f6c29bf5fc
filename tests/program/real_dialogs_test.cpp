// The main flows with the program's real Qt dialogs on the offscreen
// platform: every message box, prompt, file dialog and help window is the
// one a person sees, answered through the keyboard and the mouse.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>

#include "app/faq_form.h"
#include "data_controls/db_edit.h"
#include "data_controls/db_navigator.h"
#include "engine/dataset/field.h"
#include "printing/print_all_form.h"
#include "records/edit_form.h"
#include "tests/program/modal_answers.h"
#include "tests/program/pdf_tools.h"
#include "tests/program/program_fixture.h"
#include "ui/help_viewer.h"
#include "ui/password_edit.h"
#include "users/get_user_form2.h"
#include "users/run_values.h"

namespace ombrel::testing {
namespace {

class RealDialogsTest : public TProgramTest {
 protected:
  // The log "Ideas" (five records) open, the real dialogs from now on.
  void OpenIdeasWithRealDialogs() {
    StartAsNewAdmin();
    MakeLog(QStringLiteral("Ideas"), Ideas(5));
    Main().FileListBox1()->Update();
    OpenLog(QStringLiteral("Ideas.dat"));
    UseRealDialogs();
  }
  TModalAnswers answers_;
};

// A mouse button pressed or released on `widget` through the window system,
// as the mouse does it: a window under a modal one does not take it.
void Mouse(QWidget& widget, bool press) {
  QWindow* window = widget.window()->windowHandle();
  QPoint at = widget.mapTo(widget.window(), widget.rect().center());
  if (press) {
    QTest::mousePress(window, Qt::LeftButton, {}, at);
  } else {
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
  }
}

// Types `password` into the focused entry of the login dialog and presses
// Enter. A login that Enter should end but leaves open is cancelled, so that
// the test ends.
TModalAnswers::TAnswer EnterPassword(const QString& password, bool logs_in) {
  return [password, logs_in](QWidget& window) {
    auto& login = static_cast<Tgetuserform2&>(window);
    EXPECT_EQ(QApplication::focusWidget(), login.Edit1());
    login.Edit1()->selectAll();
    QTest::keyClicks(login.Edit1(), password);
    PressKey(login, Qt::Key_Return);
    if (logs_in && login.isVisible()) {
      ADD_FAILURE() << "Enter left the login open";
      QTest::mouseClick(login.BitBtn4(), Qt::LeftButton);
    }
  };
}

TEST_F(RealDialogsTest, TheFirstUserAndThenTheLoginAreDoneWithEnter) {
  UseRealDialogs();
  answers_.Then([](QWidget& window) {
    auto& login = static_cast<Tgetuserform2&>(window);
    EXPECT_EQ(QApplication::focusWidget(), login.Edit2());
    QTest::keyClicks(login.Edit2(), QStringLiteral("alice"));
    QTest::keyClicks(login.Edit3(), QStringLiteral("secret"));
    QTest::keyClicks(login.Edit4(), QStringLiteral("secret"));
    PressKey(login, Qt::Key_Return);
  });
  answers_.Then(TModalAnswers::Key(Qt::Key_Return));  // the warning about the password
  ASSERT_TRUE(StartProgram());
  EXPECT_EQ(RunValues().currentuser, QStringLiteral("alice"));
  Stop();

  answers_.Then(EnterPassword(QStringLiteral("wrong"), false));
  answers_.Then(TModalAnswers::Key(Qt::Key_Return));  // "Incorrect Password."
  answers_.Then(EnterPassword(QStringLiteral("secret"), true));
  ASSERT_TRUE(StartProgram());
  EXPECT_EQ(RunValues().currentuser, QStringLiteral("alice"));
  EXPECT_EQ(answers_.Seen(),
            (QStringList{QStringLiteral("Login"),
                         QStringLiteral("Warning: You have entered a password.  Please take a "
                                        "moment to record it and put it in a safe place."),
                         QStringLiteral("Login"), QStringLiteral("Error: Incorrect Password."),
                         QStringLiteral("Login")}));
}

TEST_F(RealDialogsTest, AfterAnOkThatFailedTheCloseBoxKeepsTheChangeWithoutAsking) {
  OpenIdeasWithRealDialogs();
  bool released = false;
  Teditform* editor = nullptr;
  answers_.Then([&](QWidget& window) {
    editor = &static_cast<Teditform&>(window);
    editor->DBEdit2()->setFocus();
    editor->DBEdit2()->selectAll();
    QTest::keyClicks(editor->DBEdit2(), QStringLiteral("abc"));
    // OK pressed with the mouse; the button is let go at once, whatever
    // shows meanwhile.
    Mouse(*editor->BitBtn1(), true);
    if (!released) {
      released = true;
      Mouse(*editor->BitBtn1(), false);
    }
    editor->DBEdit2()->setFocus();
    editor->DBEdit2()->selectAll();
    QTest::keyClicks(editor->DBEdit2(), QStringLiteral("6"));
    editor->close();  // the close box
  });
  // The refusal of "abc": the mouse is let go while it shows, then Enter.
  answers_.Then([&](QWidget& box) {
    if (!released) {
      released = true;
      Mouse(*editor->BitBtn1(), false);
    }
    PressKey(box, Qt::Key_Return);
  });
  // A question would be answered No.
  answers_.Then(TModalAnswers::ClickButton(QStringLiteral("No")));
  Click(Main().DBNavPlus1()->Button(nbEdit));

  ASSERT_FALSE(answers_.Seen().isEmpty());
  EXPECT_EQ(answers_.Seen()[0], QStringLiteral("Add/Edit Idea"));
  EXPECT_FALSE(answers_.Seen().contains(QStringLiteral("Confirm: Save changes?")))
      << answers_.Seen().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(answers_.Seen().size(), 2);  // the editor and one refusal
  EXPECT_EQ(Main().table1().FieldByName("Priority").AsInteger(), 6);
  EXPECT_EQ(Main().table1().State(), cairn::dsBrowse);
}

TEST_F(RealDialogsTest, PrintAllWritesTheSummaryIntoThePdfFileNamedInTheSaveDialog) {
  OpenIdeasWithRealDialogs();
  QString pdf = QString::fromStdString(folder_.Path()) + QStringLiteral("/summary.pdf");
  answers_.Then([](QWidget& options) {
    EXPECT_TRUE(static_cast<Tprintallform&>(options).CheckBox1()->isChecked());
    PressKey(options, Qt::Key_Return);
  });
  answers_.Then(TModalAnswers::TypeAndEnter(pdf));
  Click(Main().SpeedButton(1));
  EXPECT_EQ(answers_.Seen(), (QStringList{QStringLiteral("Print All Records"),
                                          QStringLiteral("Save the Printout as PDF")}));
  ASSERT_TRUE(QFile::exists(pdf));
  // The heading, then a line for each record: its ID, title, date ...
  QStringList lines = PdfLines(pdf);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("ID Title Date"))) << lines[0].toStdString();
  QStringList records = lines.filter(QStringLiteral(" alice"));
  ASSERT_EQ(records.size(), 5) << lines.join('|').toStdString();
  for (int i = 1; i <= 5; ++i) {
    EXPECT_TRUE(records[i - 1].startsWith(QStringLiteral("%1 Idea %1 ").arg(i)))
        << records[i - 1].toStdString();
  }
}

// The help window shown, or nullptr.
THelpViewer* ShownHelp() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* help = qobject_cast<THelpViewer*>(window);
    if (help != nullptr && help->isVisible()) return help;
  }
  return nullptr;
}

TEST_F(RealDialogsTest, TheHelpOpenedFromADialogTakesKeysAndClosesWhileTheDialogStaysOpen) {
  StartAsNewAdmin();
  UseRealDialogs();
  QString topic;
  int top = -1;
  int bottom = -1;
  bool faq_open_after_help = false;
  answers_.Then([&](QWidget& faq) {
    PressKey(faq, Qt::Key_F1);
    THelpViewer* help = ShownHelp();
    ASSERT_NE(help, nullptr);
    topic = help->CurrentTopic();
    SaveScreenshot(*help, QStringLiteral("help_over_faq"));
    // The keys of the help's own window reach it above the modal FAQ.
    QScrollBar* scroll = help->Browser()->verticalScrollBar();
    PressKey(*help, Qt::Key_End);
    bottom = scroll->value();
    PressKey(*help, Qt::Key_Home);
    top = scroll->value();
    PressKey(*help, Qt::Key_Escape);
    faq_open_after_help = faq.isVisible() && ShownHelp() == nullptr;
    QTest::mouseClick(static_cast<Tfaqform&>(faq).CloseButton(), Qt::LeftButton);
  });
  Main().Action(QStringLiteral("FAQ1"))->trigger();
  EXPECT_EQ(topic, QStringLiteral("1000"));
  EXPECT_GT(bottom, 0);
  EXPECT_EQ(top, 0);
  EXPECT_TRUE(faq_open_after_help);
  EXPECT_EQ(answers_.Seen(), QStringList{QStringLiteral("faqform")});
}

TEST_F(RealDialogsTest, ExitWithTheHelpOpenEndsTheProgram) {
  StartAsNewAdmin();
  UseRealDialogs();
  QString topic;
  QTimer::singleShot(0, &Main(), [&] {
    QApplication::setActiveWindow(&Main());
    PressKey(Main(), Qt::Key_F1);
    if (ShownHelp() != nullptr) topic = ShownHelp()->CurrentTopic();
    Main().Action(QStringLiteral("Exit1"))->trigger();
  });
  // Only a program that does not end meets this.
  bool still_running = false;
  QTimer::singleShot(10000, &Main(), [&] {
    still_running = true;
    QCoreApplication::exit(1);
  });
  QApplication::exec();
  EXPECT_EQ(topic, QStringLiteral("CONTENTS"));
  EXPECT_FALSE(still_running);
  EXPECT_EQ(ShownHelp(), nullptr);
}

}  // namespace
}  // namespace ombrel::testing
