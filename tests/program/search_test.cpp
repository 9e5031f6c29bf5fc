// Text search: Find and Find Next, the case rule, the stored rich-text
// source, no wrap-around, the return to the starting record, filters and
// Cancel.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "engine/dataset/field.h"
#include "records/search_form.h"
#include "rich_text/rich_text_loader.h"
#include "tests/program/program_fixture.h"
#include "ui/engine_text.h"

namespace ombrel::testing {
namespace {

class SearchTest : public TProgramTest {
 protected:
  void SetUp() override {
    StartAsNewAdmin();
    std::vector<TLogRecord> records = Ideas(8);
    records[1].title = QStringLiteral("Garden plans");
    records[2].description = QStringLiteral("{\\rtf1\\ansi Water the {\\b GARDEN} daily\\par}");
    records[4].title = QStringLiteral("Caf\u00e9 menu");
    records[5].description = QStringLiteral("{\\rtf1\\ansi garden party\\par}");
    records[6].title = QStringLiteral("CAF\u00c9 SIGN");
    // Letters beyond ASCII stand in the stored RTF as escapes.
    records[7].description =
        QStringLiteral("{\\rtf1\\ansi \\u1082?\\u1086?\\u1092?\\u1077? \\'e9t\\'e9\\par}");
    MakeLog(QStringLiteral("Ideas"), records);
    Main().FileListBox1()->Update();
    OpenLog(QStringLiteral("Ideas.dat"));
    Click(Main().SpeedButton(3));
    ASSERT_TRUE(Form().isVisible());
  }
  Tsearchform& Form() { return App().searchform(); }
  void Search(const QString& text, bool next) {
    Form().Edit1()->clear();
    TypeText(Form().Edit1(), text);
    Click(next ? Form().findnextbtn() : Form().findbtn());
  }
  QString Title() { return FromEngine(Main().table1().FieldByName("Title").AsString()); }
  void SortBy(const QString& index) {
    QComboBox* sorting = Main().ComboBox1();
    sorting->setCurrentIndex(sorting->findText(index));
    emit sorting->activated(sorting->currentIndex());
  }
};

TEST_F(SearchTest, FindStaysOnAMatchFindNextMovesOnAndNothingWrapsAround) {
  SaveScreenshot(Form(), QStringLiteral("search"));
  Main().table1().MoveBy(1);  // "Garden plans"
  Search(QStringLiteral("garden"), false);
  EXPECT_EQ(Title(), QStringLiteral("Garden plans"));
  Click(Form().findnextbtn());
  EXPECT_EQ(Title(), QStringLiteral("Idea 3"));  // GARDEN in its description
  Click(Form().findnextbtn());
  EXPECT_EQ(Title(), QStringLiteral("Idea 6"));
  EXPECT_TRUE(Dialogs().Messages().empty());
  // Nothing after it: back where this search started, and the message.
  Click(Form().findnextbtn());
  EXPECT_EQ(Title(), QStringLiteral("Idea 6"));
  EXPECT_EQ(Dialogs().MessageTexts(), QStringList{QStringLiteral("Text not found.")});
  EXPECT_EQ(Dialogs().Messages()[0].title, QStringLiteral("Ombrel"));
  EXPECT_TRUE(Form().isVisible());
}

TEST_F(SearchTest, TheCaseRuleFoldsOnlyAsciiLettersAndTheRichTextIsSearchedAsStoredAndAsShown) {
  struct TCase {
    const char* text;
    bool case_sensitive;
    const char* found;  // nullptr: not found
  };
  const TCase cases[] = {
      {"GARDEN", true, "Idea 3"},
      {"Garden", true, "Garden plans"},
      {"garden", true, "Idea 6"},
      {"caf\xc3\xa9", false, "Caf\xc3\xa9 menu"},
      {"CAF\xc3\x89", false, "CAF\xc3\x89 SIGN"},
      {"par", false, "Idea 3"},  // only a control word of its rich text
      // Found in the text the description shows, not in its source.
      {"\xd0\xba\xd0\xbe\xd1\x84\xd0\xb5", false, "Idea 8"},
      {"\xc3\xa9t\xc3\xa9", true, "Idea 8"},
      {"\xc3\x89T\xc3\x89", false, nullptr},
      {"nowhere", false, nullptr},
  };
  for (const TCase& c : cases) {
    Main().table1().First();
    Dialogs().ClearRecords();
    Form().CheckBox1()->setChecked(c.case_sensitive);
    Search(QString::fromUtf8(c.text), false);
    if (c.found == nullptr) {
      EXPECT_EQ(Dialogs().MessageTexts(), QStringList{QStringLiteral("Text not found.")});
      EXPECT_EQ(Title(), QStringLiteral("Idea 1")) << c.text;
    } else {
      EXPECT_EQ(Title(), QString::fromUtf8(c.found)) << c.text;
      EXPECT_TRUE(Dialogs().Messages().empty()) << c.text;
    }
  }
}

TEST_F(SearchTest, AFailedSearchReturnsToItsStartInTheCurrentOrder) {
  SortBy(QStringLiteral("Title"));
  Main().table1().MoveBy(3);
  QString start = Title();
  int start_row = Main().table1().RecNo();
  Search(QStringLiteral("nowhere"), true);
  EXPECT_EQ(Title(), start);
  EXPECT_EQ(Main().table1().RecNo(), start_row);
  EXPECT_EQ(Main().table1().IndexName(), "Title");
}

TEST_F(SearchTest, RecordsHiddenByTheFilterAreNotSearched) {
  Main().table1().SetFilter("Priority <> 3");
  Main().table1().SetFiltered(true);
  Search(QStringLiteral("garden"), false);
  EXPECT_EQ(Title(), QStringLiteral("Garden plans"));
  Click(Form().findnextbtn());
  EXPECT_EQ(Title(), QStringLiteral("Idea 6"));  // Idea 3 has priority 3
}

TEST_F(SearchTest, EnterIsFindNextAndTheButtonsNeedAText) {
  EXPECT_FALSE(Form().findbtn()->isEnabled());
  QTest::keyClicks(Form().Edit1(), QStringLiteral("  "));
  EXPECT_FALSE(Form().findnextbtn()->isEnabled());
  QTest::keyClick(Form().Edit1(), Qt::Key_Return);
  EXPECT_TRUE(Dialogs().Messages().empty());
  QTest::keyClicks(Form().Edit1(), QStringLiteral("garden"));
  EXPECT_TRUE(Form().findbtn()->isEnabled());
  QTest::keyClick(Form().Edit1(), Qt::Key_Return);
  EXPECT_EQ(Title(), QStringLiteral("Garden plans"));
  // The carriage return goes nowhere.
  EXPECT_EQ(Form().Edit1()->text(), QStringLiteral("  garden"));
}

TEST_F(SearchTest, CancelStopsARunningSearchAndReturnsToTheStart) {
  Main().table1().MoveBy(2);
  int seen = 0;
  bool clicked = false;
  Form().OnRecordSearched = [&](int records) {
    seen = records;
    // The user clicks Cancel; the click waits in the event queue until the
    // search looks at the user's input.
    if (records == 1) {
      QTimer::singleShot(0, &Form(), [&] {
        clicked = true;
        Click(Form().BitBtn3());
      });
    }
    QThread::msleep(6);  // a slow record: time for the search to look
  };
  Search(QStringLiteral("nowhere"), true);
  Form().OnRecordSearched = nullptr;
  EXPECT_TRUE(clicked);
  // Stopped before the last record (five follow the starting one).
  EXPECT_LT(seen, 5);
  EXPECT_EQ(Title(), QStringLiteral("Idea 3"));
  EXPECT_TRUE(Dialogs().Messages().empty());
  EXPECT_FALSE(Form().isVisible());
  EXPECT_TRUE(Form().searchcancelled());
}

TEST_F(SearchTest, AnEmptyLogHasNothingToFind) {
  MakeLog(QStringLiteral("Empty"), {});
  Main().FileListBox1()->Update();
  OpenLog(QStringLiteral("Empty.dat"));
  Search(QStringLiteral("garden"), false);
  EXPECT_EQ(Dialogs().MessageTexts(), QStringList{QStringLiteral("Text not found.")});
}

// A description as the editor stores it, longer than a line of its RTF:
// every word it shows is found in it.
TEST_F(SearchTest, EveryWordADescriptionShowsIsFound) {
  QTextDocument document;
  document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
  QTextCursor cursor(&document);
  cursor.insertText(
      QStringLiteral("Notes for the spring market stall, with prices and the "
                     "names of everyone who offered to help on Saturday morning"));
  cursor.insertBlock();
  cursor.createList(QTextListFormat::ListDisc);
  cursor.insertText(QStringLiteral("First bullet item"));
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("Second bullet item"));
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("Third "), bold);
  cursor.insertText(QStringLiteral("bullet item"));
  // Words a formatting change splits are stored in pieces.
  QTextCharFormat italic;
  italic.setFontItalic(true);
  const QTextCharFormat plain;
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("Fou"), bold);
  cursor.insertText(QStringLiteral("rth bul"), plain);
  cursor.insertText(QStringLiteral("let"), italic);
  cursor.insertText(QStringLiteral(" item"), plain);
  std::vector<TLogRecord> records = Ideas(2);
  records[1].description = QString::fromLatin1(StoredRichText(document));
  MakeLog(QStringLiteral("Words"), records);
  Main().FileListBox1()->Update();
  OpenLog(QStringLiteral("Words.dat"));

  QStringList words = document.toPlainText().split(QRegularExpression(QStringLiteral("[\\s,]+")),
                                                   Qt::SkipEmptyParts);
  // Phrases, also across formatting and the line ends of the stored text.
  words << QStringLiteral("Fourth bullet item") << QStringLiteral("third bullet")
        << QStringLiteral("offered to help on Saturday morning");
  for (const QString& word : words) {
    Main().table1().First();
    Search(word, false);
    EXPECT_EQ(Title(), QStringLiteral("Idea 2")) << word.toStdString();
    EXPECT_TRUE(Dialogs().Messages().empty()) << word.toStdString();
    Dialogs().ClearRecords();
  }
}

}  // namespace
}  // namespace ombrel::testing
