// The adapters under the windows: the general error display, the settings
// file's reading and writing rules, and the engine's password dialog.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "app/profile_file.h"
#include "app/profile_values.h"
#include "engine/core/format_settings.h"
#include "engine/dataset/db_errors.h"
#include "engine/files/table_creator.h"
#include "engine/table/cairn_session.h"
#include "engine/table/cairn_table.h"
#include "tests/support/temp_dir.h"
#include "ui/desktop_formats.h"
#include "ui/error_display.h"
#include "ui/password_dialog.h"
#include "ui/scripted_dialog_service.h"

namespace ombrel::testing {
namespace {

// The rule compares the last character with '.': "Disk full" ends in 'l' and "Error 42" in '2',
// both above '.' (0x2E), so each gains a full stop; "Stop!" ends in '!' (0x21) and "(x)" in ')'
// (0x29), both below it, so they stay as they are. "Why?" ends in '?' (0x3F), which is above '.',
// so it becomes "Why?.". "Done." ends in '.' itself and is unchanged, and the empty message stays
// empty.
TEST(GeneralErrorTest, AFullStopEndsMessagesWhoseLastCharacterSortsAfterIt) {
  struct TCase {
    const char* message;
    const char* shown;
  };
  for (const TCase& c : {TCase{"Disk full", "Disk full."}, TCase{"Done.", "Done."},
                         TCase{"Stop!", "Stop!"}, TCase{"Why?", "Why?."},
                         TCase{"Error 42", "Error 42."}, TCase{"(x)", "(x)"}, TCase{"", ""}}) {
    EXPECT_EQ(GeneralErrorText(QString::fromLatin1(c.message)), QString::fromLatin1(c.shown))
        << c.message;
  }
}

// RunCommand catches the exception and returns false. The message is shown once, as an error with
// an OK button under the program's title, with a full stop added by the rule above.
TEST(GeneralErrorTest, ACommandThatFailsIsShownInTheProgramsBoxAndEndsThere) {
  TScriptedDialogScope dialogs;
  bool after = false;
  bool ok = RunCommand([&] {
    // The throw leaves the lambda, so `after` is never set; the check below proves the command
    // stopped here.
    throw std::runtime_error("Something went wrong");
    after = true;
  });
  EXPECT_FALSE(ok);
  EXPECT_FALSE(after);
  ASSERT_EQ(dialogs->Messages().size(), 1u);
  EXPECT_EQ(dialogs->Messages()[0].title, QStringLiteral("Ombrel"));
  EXPECT_EQ(dialogs->Messages()[0].type, TMsgDlgType::Error);
  EXPECT_EQ(dialogs->Messages()[0].text, QStringLiteral("Something went wrong."));
  EXPECT_EQ(dialogs->Messages()[0].buttons, mbOK);
}

// The handler installed below takes engine errors that are reported rather than thrown.
TEST(GeneralErrorTest, ErrorsRaisedOutsideACommandReachTheProgramsBox) {
  TScriptedDialogScope dialogs;
  InstallEngineErrorHandler();
  // A dataset whose filter handler fails: the engine reports the error
  // instead of raising it, and the program shows it.
  cairn::testing::TTempDir folder;
  cairn::TTableDef definition;
  definition.fields = {cairn::MakeFieldDef("Name", 1, 10)};
  cairn::CreateTable(folder.File("t"), definition);
  cairn::TCairnTable table;
  table.SetTableName(folder.File("t.dat"));
  table.Open();
  table.AppendRecord({cairn::TVariant("one")});
  // Each record the filter looks at throws. The engine reports the error instead of raising it and
  // accepts no record, so the count of one appended record reads 0.
  table.OnFilterRecord = [](cairn::TDataSet&, bool&) {
    throw std::runtime_error("Handler failed");
  };
  table.SetFiltered(true);
  EXPECT_EQ(table.RecordCount(), 0);
  table.Close();
  // Clears the handler installed above before the scripted dialogs go out of scope at the end of
  // the test.
  cairn::SetApplicationErrorHandler(nullptr);
  ASSERT_FALSE(dialogs->Messages().empty());
  EXPECT_EQ(dialogs->Messages()[0].title, QStringLiteral("Ombrel"));
  EXPECT_EQ(dialogs->Messages()[0].text, QStringLiteral("Handler failed."));
}

// Each test gets its own temporary folder. Write replaces test.ini there with the exact bytes
// given, before a TProfileFile reads it.
class ProfileFileTest : public ::testing::Test {
 protected:
  QString Path() const { return QString::fromStdString(folder_.File("test.ini")); }
  void Write(const QByteArray& text) {
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  cairn::testing::TTempDir folder_;
};

// Section and key names match without regard to case, and unquoted values lose their outer blanks.
// One outer pair of quotes is stripped, so "'kept'" keeps its inner single quotes. A key present
// with an empty value reads as empty, not as the default, and HasKey reports it.
TEST_F(ProfileFileTest, ValuesAreReadAsTheDesktopsProfileFunctionsReadThem) {
  Write(
      "[Main]\nplain=  text with blanks  \nquoted=\"'kept'\"\nsingle='one pair'\n"
      "empty=\n[other]\nplain=elsewhere\n");
  TProfileFile file(Path());
  EXPECT_EQ(file.ReadString("main", "PLAIN", "-"), QStringLiteral("text with blanks"));
  EXPECT_EQ(file.ReadString("Main", "quoted", "-"), QStringLiteral("'kept'"));
  EXPECT_EQ(file.ReadString("Main", "single", "-"), QStringLiteral("one pair"));
  EXPECT_EQ(file.ReadString("Main", "empty", "-"), QString());
  EXPECT_EQ(file.ReadString("Main", "missing", "-"), QStringLiteral("-"));
  EXPECT_EQ(file.ReadString("Other", "plain", "-"), QStringLiteral("elsewhere"));
  EXPECT_TRUE(file.HasKey("MAIN", "Empty"));
}

// A key that is written replaces the old line in place and keeps its old spelling ("x=10" under
// "[A]"). An erased section vanishes together with its keys, and a new section is appended after a
// blank line. Untouched keys such as y=2 survive unchanged.
TEST_F(ProfileFileTest, WritingReplacesKeysErasesSectionsAndKeepsTheRest) {
  Write("[A]\nx=1\ny=2\n[B]\nz=3\n");
  {
    TProfileFile file(Path());
    file.WriteString("a", "X", "10");
    file.WriteString("C", "w", "4");
    file.EraseSection("b");
    file.Flush();
  }
  QFile file(Path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("[A]\nx=10\ny=2\n\n[C]\nw=4\n"));
}

// A value longer than kMaxProfileValue is cut to exactly that length. Each quoted or padded value,
// once passed through StoredValue and flushed, reads back as the value trimmed, so the outer
// blanks of "  padded  " are lost.
TEST_F(ProfileFileTest, LongValuesAreCutAndQuotedValuesSurviveARoundTrip) {
  TProfileFile file(Path());
  file.WriteString("S", "long", QString(3000, QLatin1Char('a')));
  for (const QString& value : {QStringLiteral("\"quoted\""), QStringLiteral("'single'"),
                               QStringLiteral("  padded  "), QStringLiteral("'mixed\"")}) {
    file.WriteString("S", "v", StoredValue(value));
    file.Flush();
    EXPECT_EQ(TProfileFile(Path()).ReadString("S", "v", QString()), value.trimmed())
        << value.toStdString();
  }
  EXPECT_EQ(TProfileFile(Path()).ReadString("S", "long", QString()).size(), kMaxProfileValue);
}

// Bit i of a set stands for styles[i]. 5 is bits 0 and 2, which gives "[fsBold,fsUnderline]".
// ReadSet ignores case, accepts commas or blanks as separators and skips unknown names: fsbold (1)
// plus fsStrikeOut (8) gives 9.
TEST(ProfileValuesTest, ChoicesSetsNumbersAndFlagsReadBackAsWrittenAndIgnoreWhatTheyDoNotKnow) {
  QStringList styles = {QStringLiteral("fsBold"), QStringLiteral("fsItalic"),
                        QStringLiteral("fsUnderline"), QStringLiteral("fsStrikeOut")};
  EXPECT_EQ(SetValue(styles, 0), QStringLiteral("[]"));
  EXPECT_EQ(SetValue(styles, 5), QStringLiteral("[fsBold,fsUnderline]"));
  EXPECT_EQ(ReadSet(QStringLiteral("[fsbold, fsNothing fsStrikeOut]"), styles), 9u);
  int choice = 2;
  ReadChoice(QStringLiteral("FSITALIC"), styles, choice);
  EXPECT_EQ(choice, 1);
  // A name not in the list leaves the choice unchanged, here at 1; ReadBoolean below does the same
  // with "maybe".
  ReadChoice(QStringLiteral("fsWobbly"), styles, choice);
  EXPECT_EQ(choice, 1);
  bool flag = true;
  ReadBoolean(QStringLiteral("false"), flag);
  EXPECT_FALSE(flag);
  ReadBoolean(QStringLiteral("maybe"), flag);
  EXPECT_FALSE(flag);
  EXPECT_EQ(ReadInteger(QStringLiteral(" -42 ")), -42);
  // Surrounding blanks are allowed, but trailing letters make the whole text read as 0.
  EXPECT_EQ(ReadInteger(QStringLiteral("12px")), 0);
}

// The constructor routes the engine's password requests to the program's dialog, and the
// destructor clears that hook again. Session() is the process-wide session with the empty name, so
// every test removes its passwords before it ends.
class PasswordDialogTest : public ::testing::Test {
 protected:
  PasswordDialogTest() { InstallPasswordDialog(); }
  ~PasswordDialogTest() override { cairn::SetPasswordDialogHook(nullptr); }
  cairn::TCairnSession& Session() { return cairn::TCairnSessionList::Instance().FindSession(""); }
  TScriptedDialogScope dialogs_;
  cairn::testing::TTempDir folder_;
};

// Add and OK need text in the entry, while Remove All and Cancel are enabled from the start.
TEST_F(PasswordDialogTest, ButtonsAreEnabledByTheEntryAndByWhatWasAdded) {
  TCairnPasswordDialog dialog(Session());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Enter password"));
  EXPECT_FALSE(dialog.AddButton()->isEnabled());
  EXPECT_FALSE(dialog.RemoveButton()->isEnabled());
  EXPECT_FALSE(dialog.OKButton()->isEnabled());
  EXPECT_TRUE(dialog.RemoveAllButton()->isEnabled());
  EXPECT_TRUE(dialog.CancelButton()->isEnabled());
  dialog.show();
  QTest::keyClicks(dialog.Edit(), QStringLiteral("Key"));
  EXPECT_TRUE(dialog.AddButton()->isEnabled());
  EXPECT_TRUE(dialog.OKButton()->isEnabled());
  QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
  EXPECT_TRUE(dialog.Edit()->text().isEmpty());
  // A password was added: OK stays usable with an empty entry.
  EXPECT_TRUE(dialog.OKButton()->isEnabled());
  EXPECT_FALSE(dialog.AddButton()->isEnabled());
  Session().RemoveAllPasswords();
}

// Passwords are compared with case: "right" is refused and the dialog is shown again. Cancelling
// then fails the open with error 10498, after two dialogs in all.
TEST_F(PasswordDialogTest, AProtectedTableAsksUntilTheRightPasswordOrCancel) {
  std::string base = folder_.File("secret");
  cairn::TTableDef definition;
  definition.fields = {cairn::MakeFieldDef("Name", 1, 10)};
  definition.password = "Right";
  cairn::CreateTable(base, definition);
  auto answer = [](const char* password) {
    return [password](QDialog& dialog) {
      auto& ask = static_cast<TCairnPasswordDialog&>(dialog);
      QTest::keyClicks(ask.Edit(), QString::fromLatin1(password));
      QTest::mouseClick(ask.OKButton(), Qt::LeftButton);
    };
  };
  {
    // A wrong password brings the dialog back; Cancel then fails the open.
    dialogs_->QueueModal(answer("right"));
    dialogs_->QueueModal([](QDialog& dialog) {
      QTest::mouseClick(static_cast<TCairnPasswordDialog&>(dialog).CancelButton(), Qt::LeftButton);
    });
    cairn::TCairnTable table;
    table.SetTableName(base + ".dat");
    try {
      table.Open();
      ADD_FAILURE() << "opened without its password";
    } catch (const cairn::ECairnEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), 10498);
    }
    EXPECT_EQ(dialogs_->ModalWindows().size(), 2u);
  }
  {
    dialogs_->QueueModal(answer("Right"));
    cairn::TCairnTable table;
    table.SetTableName(base + ".dat");
    table.Open();
    EXPECT_TRUE(table.Active());
    table.Close();
    // The session keeps it: the next open asks nothing.
    table.Open();
    // The count is cumulative: 2 from the first block plus 1 for the right password. The reopen
    // therefore showed no dialog.
    EXPECT_EQ(dialogs_->ModalWindows().size(), 3u);
  }
  Session().RemoveAllPasswords();
}

}  // namespace
}  // namespace ombrel::testing

namespace ombrel::testing {
namespace {

// The engine's format always uses '/', and the locale's own separator is stored apart. The German
// "dd.MM.yy", for example, becomes "dd/MM/yy" with '.' as the separator.
TEST(DesktopFormatsTest, ANumericShortDateOfTheDesktopBecomesTheEnginesFormat) {
  struct TCase {
    QLocale locale;
    const char* format;
    char separator;
  };
  const TCase cases[] = {
      {QLocale::c(), "M/d/yyyy", '/'},
      {QLocale(QLocale::English, QLocale::UnitedStates), "M/d/yy", '/'},
      {QLocale(QLocale::German, QLocale::Germany), "dd/MM/yy", '.'},
      {QLocale(QLocale::Swedish, QLocale::Sweden), "yyyy/MM/dd", '-'},
  };
  for (const TCase& c : cases) {
    ApplyDesktopFormats(c.locale);
    const cairn::TFormatSettings& settings = cairn::TFormatSettings::Process();
    EXPECT_EQ(settings.short_date_format, c.format) << c.locale.name().toStdString();
    EXPECT_EQ(settings.date_separator, c.separator) << c.locale.name().toStdString();
  }
  // Restores the C locale's formats, because TFormatSettings::Process() is shared by the whole
  // process.
  ApplyDesktopFormats(QLocale::c());
}

}  // namespace
}  // namespace ombrel::testing
