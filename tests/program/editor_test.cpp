// The record editor: how each way of closing settles the record, the
// defaults of a new record, the formatting toolbar and its settings, lists
// that start at other numbers than one.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextList>
#include <QToolButton>

#include "data_controls/db_date_edit.h"
#include "data_controls/db_edit.h"
#include "data_controls/db_navigator.h"
#include "data_controls/db_rich_edit.h"
#include "engine/core/date_time.h"
#include "engine/dataset/field.h"
#include "engine/dataset/stream.h"
#include "records/edit_form.h"
#include "rich_text/html_list_starts.h"
#include "rich_text/list_numbering.h"
#include "tests/program/program_fixture.h"
#include "ui/engine_text.h"

namespace ombrel::testing {
namespace {

using TEditorAction = std::function<void(Teditform&)>;

class EditorTest : public TProgramTest {
 protected:
  void SetUp() override {
    StartAsNewAdmin(QStringLiteral("alice"));
    Dialogs().SetScreenFonts({QStringLiteral("Arial"), QStringLiteral("Courier New"),
                              QStringLiteral("Times New Roman")});
    MakeLog(QStringLiteral("Ideas"), Ideas(5));
    Main().FileListBox1()->Update();
    OpenLog(QStringLiteral("Ideas.dat"));
    ASSERT_TRUE(Main().table1().Active());
  }
  // Opens a log whose one record describes steps in a list from five.
  void OpenLogWithAListFromFive();
  // Presses a navigator button whose follow-up opens the editor, which
  // `action` then works in.
  void WithEditor(TNavigateBtn button, TEditorAction action) {
    Dialogs().QueueModal([action](QDialog& dialog) { action(static_cast<Teditform&>(dialog)); });
    Click(Main().DBNavPlus1()->Button(button));
  }
  static void Type(QWidget* box, const QString& text) {
    box->setFocus();
    QTest::keyClicks(box, text);
  }
  static void CloseBox(Teditform& editor) { editor.close(); }
  // Types "plain bold" as the whole description and makes "bold" bold.
  static void TypeAndBoldTheLastWord(Teditform& editor) {
    TDBRichEdit* text = editor.richedit1();
    text->setFocus();
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("plain bold"));
    QTextCursor cursor = text->textCursor();
    cursor.setPosition(6);
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    Click(editor.boldbtn());
  }
  int Count() { return Main().table1().RecordCount(); }
  QString Title() { return FromEngine(Main().table1().FieldByName("Title").AsString()); }
  int Questions() const {
    return static_cast<int>(Dialogs().MessageTexts().count(QStringLiteral("Save changes?")));
  }
  TScriptedDialogService& Dialogs() const {
    return const_cast<EditorTest*>(this)->TProgramTest::Dialogs();
  }
};

TEST_F(EditorTest, EachWayOfClosingSettlesTheNewRecordAsItsTableSays) {
  struct TCase {
    const char* name;
    std::function<void(Teditform&)> close;
    std::optional<TModalResult> answer;
    bool stored;
  };
  const TCase cases[] = {
      {"OK", [](Teditform& e) { Click(e.BitBtn1()); }, std::nullopt, true},
      {"Cancel", [](Teditform& e) { Click(e.BitBtn2()); }, std::nullopt, false},
      {"Esc", [](Teditform& e) { QTest::keyClick(&e, Qt::Key_Escape); }, std::nullopt, false},
      {"close box, Yes", CloseBox, TModalResult::Yes, true},
      {"close box, No", CloseBox, TModalResult::No, false},
  };
  int expected = Count();
  for (const TCase& c : cases) {
    Dialogs().ClearRecords();
    if (c.answer) Dialogs().QueueAnswer(*c.answer);
    bool closed = false;
    WithEditor(nbInsert, [&](Teditform& editor) {
      Type(editor.DBEdit1(), QString::fromLatin1(c.name));
      c.close(editor);
      closed = !editor.isVisible();
    });
    EXPECT_TRUE(closed) << c.name;
    if (c.stored) ++expected;
    EXPECT_EQ(Count(), expected) << c.name;
    EXPECT_EQ(Main().table1().State(), cairn::dsBrowse) << c.name;
    EXPECT_EQ(Questions(), c.answer ? 1 : 0) << c.name;
    if (c.stored) {
      EXPECT_EQ(Title(), QString::fromLatin1(c.name)) << c.name;
    }
  }
}

TEST_F(EditorTest, EditingARecordChangesItOnlyWhenKept) {
  WithEditor(nbEdit, [](Teditform& editor) {
    EXPECT_EQ(editor.DBEdit1()->text(), QStringLiteral("Idea 1"));
    editor.DBEdit1()->selectAll();
    Type(editor.DBEdit1(), QStringLiteral("Kept"));
    Click(editor.BitBtn1());
  });
  EXPECT_EQ(Title(), QStringLiteral("Kept"));
  Dialogs().QueueAnswer(TModalResult::No);
  WithEditor(nbEdit, [](Teditform& editor) {
    editor.DBEdit1()->selectAll();
    Type(editor.DBEdit1(), QStringLiteral("Dropped"));
    CloseBox(editor);
  });
  EXPECT_EQ(Title(), QStringLiteral("Kept"));
  EXPECT_EQ(Count(), 5);
}

// The title's 100-byte field holds 50 Cyrillic letters: typing and pasting
// stop at a whole character, in the middle of the text as at its end.
TEST_F(EditorTest, ATitleInAnyScriptIsKeptWithinTheFieldsSizeInBytes) {
  const QString zhe(50, QChar(0x0416));
  WithEditor(nbInsert, [&](Teditform& editor) {
    TDBEdit* title = editor.DBEdit1();
    title->setFocus();
    TypeText(title, zhe + QStringLiteral("\u0416\u0416"));
    EXPECT_EQ(title->text(), zhe);
    title->setCursorPosition(10);
    TypeText(title, QStringLiteral("\u65E5x"));
    EXPECT_EQ(title->text(), zhe);
    // One letter of two bytes made "x" leaves room for one byte, not two.
    title->setSelection(0, 1);
    TypeText(title, QStringLiteral("x\u00E9y"));
    EXPECT_EQ(title->text(), QStringLiteral("xy") + zhe.mid(1));
    // A paste keeps what fits of its start.
    title->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("\u65E5\u672C\u8A9E").repeated(20));
    QTest::keyClick(title, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(title->text(), QStringLiteral("\u65E5\u672C\u8A9E").repeated(11));
    Click(editor.BitBtn1());
  });
  EXPECT_EQ(Title(), QStringLiteral("\u65E5\u672C\u8A9E").repeated(11));
  EXPECT_EQ(Main().table1().FieldByName("Title").AsString().size(), 99u);
}

TEST_F(EditorTest, TheFlagsStartAfreshAtEveryShow) {
  WithEditor(nbEdit, [](Teditform& editor) { Click(editor.BitBtn2()); });
  Dialogs().QueueAnswer(TModalResult::No);
  WithEditor(nbEdit, [](Teditform& editor) {
    EXPECT_FALSE(editor.cancelpressed());
    EXPECT_FALSE(editor.oktosave());
    CloseBox(editor);
  });
  EXPECT_EQ(Questions(), 1);
}

TEST_F(EditorTest, APostTheTableRefusesIsShownAndKeepsTheEditorOpenWithTheRecordPending) {
  bool open_after_ok = false;
  Dialogs().QueueAnswer(TModalResult::OK);  // the error box
  WithEditor(nbEdit, [&](Teditform& editor) {
    editor.DBEdit2()->selectAll();
    Type(editor.DBEdit2(), QStringLiteral("many"));
    editor.DBEdit1()->setFocus();  // leaving the box shows the refusal once
    Dialogs().ClearRecords();
    Click(editor.BitBtn1());
    open_after_ok = editor.isVisible();
    EXPECT_EQ(Main().table1().State(), cairn::dsEdit);
    EXPECT_TRUE(editor.oktosave());
    // A later close does not ask again; with the value mended it posts.
    editor.DBEdit2()->selectAll();
    Type(editor.DBEdit2(), QStringLiteral("3"));
    CloseBox(editor);
  });
  EXPECT_TRUE(open_after_ok);
  EXPECT_EQ(Questions(), 0);
  EXPECT_EQ(Main().table1().FieldByName("Priority").AsInteger(), 3);
  EXPECT_EQ(Main().table1().State(), cairn::dsBrowse);
}

TEST_F(EditorTest, AnInsertRefusedByAnotherUsersLockKeepsTheEditorOpenWithTheRecordPending) {
  // Another process holds the lock of the slot the new record would take
  // (the sixth of the log).
  TLockHolder other(data_ + QStringLiteral("/Ideas.dat"), 0x7FFFFFFE - 6, 1);
  ASSERT_TRUE(other.Locked());
  Main().table1().SetLockRetryCount(0);
  bool open_after_ok = false;
  cairn::TDataSetState state_after_ok = cairn::dsInactive;
  WithEditor(nbInsert, [&](Teditform& editor) {
    Type(editor.DBEdit1(), QStringLiteral("Waited"));
    Click(editor.BitBtn1());
    open_after_ok = editor.isVisible();
    state_after_ok = Main().table1().State();
    // The other user lets go; OK stores the record now.
    other.Release();
    Click(editor.BitBtn1());
  });
  EXPECT_TRUE(open_after_ok);
  EXPECT_EQ(state_after_ok, cairn::dsInsert);
  ASSERT_EQ(Dialogs().Messages().size(), 1u);
  EXPECT_TRUE(
      Dialogs().Messages()[0].text.startsWith(QStringLiteral("Cairn Engine Error # 10258 ")))
      << Dialogs().Messages()[0].text.toStdString();
  EXPECT_EQ(Count(), 6);
  EXPECT_EQ(Title(), QStringLiteral("Waited"));
}

TEST_F(EditorTest, ANewRecordShowsTheCurrentUserAndToday) {
  int year, month, day;
  cairn::DecodeDayNumber(cairn::LocalNow().day_number, &year, &month, &day);
  WithEditor(nbInsert, [&](Teditform& editor) {
    SaveScreenshot(editor, QStringLiteral("editor-new-record"));
    EXPECT_EQ(editor.DBEdit3()->text(), QStringLiteral("alice"));
    EXPECT_EQ(editor.DBDateEdit1()->Edit()->text(),
              QStringLiteral("%1/%2/%3").arg(month).arg(day).arg(year));
    EXPECT_TRUE(editor.DBDateEdit2()->Edit()->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), editor.DBEdit1());
    // A date picked from the calendar goes into the field.
    editor.DBDateEdit2()->PickDate(QDate(2027, 3, 9));
    EXPECT_EQ(editor.DBDateEdit2()->Edit()->text(), QStringLiteral("3/9/2027"));
    Click(editor.BitBtn1());
  });
  EXPECT_EQ(FromEngine(Main().table1().FieldByName("Remind date").AsString()),
            QStringLiteral("3/9/2027"));
}

TEST_F(EditorTest, TheToolbarFollowsTheCaretAndFormatsTheSelection) {
  WithEditor(nbEdit, [&](Teditform& editor) {
    TDBRichEdit* text = editor.richedit1();
    // At the start the size list shows the size at the caret: the
    // description's default, Arial 10 point.
    EXPECT_EQ(editor.fontsizecb()->currentText(), QStringLiteral("10"));
    TypeAndBoldTheLastWord(editor);
    editor.fontsizecb()->setCurrentIndex(editor.fontsizecb()->findText(QStringLiteral("14")));
    emit editor.fontsizecb()->activated(editor.fontsizecb()->currentIndex());
    EXPECT_TRUE(editor.boldbtn()->isChecked());
    EXPECT_EQ(editor.fontsizecb()->currentText(), QStringLiteral("14"));
    // The whole text is mixed: bold shows up, the size list keeps its entry.
    text->selectAll();
    editor.setbuttons();
    EXPECT_FALSE(editor.boldbtn()->isChecked());
    EXPECT_EQ(editor.fontsizecb()->currentText(), QStringLiteral("14"));
    QTextCharFormat thirteen;
    thirteen.setFontPointSize(13);
    text->textCursor().mergeCharFormat(thirteen);
    editor.setbuttons();
    EXPECT_EQ(editor.fontsizecb()->currentText(), QStringLiteral("14"));
    // Alignment: a radio group that cannot be raised.
    Click(editor.centeralign());
    EXPECT_EQ(text->textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    Click(editor.leftalign());
    Click(editor.leftalign());
    EXPECT_TRUE(editor.leftalign()->isChecked());
    EXPECT_FALSE(editor.centeralign()->isChecked());
    // Bullets on and off.
    Click(editor.bulletsbutton());
    EXPECT_NE(text->textCursor().currentList(), nullptr);
    Click(editor.bulletsbutton());
    EXPECT_EQ(text->textCursor().currentList(), nullptr);
    // A colour dialog that is cancelled changes nothing; one that is
    // confirmed colours the selection.
    QColor before = text->textCursor().charFormat().foreground().color();
    Dialogs().QueueColor(std::nullopt);
    Click(editor.colorbtn());
    EXPECT_EQ(text->textCursor().charFormat().foreground().color(), before);
    Dialogs().QueueColor(QColor(200, 0, 0));
    Click(editor.colorbtn());
    EXPECT_EQ(text->textCursor().charFormat().foreground().color(), QColor(200, 0, 0));
    // A font from the list.
    editor.fontlistcb()->setCurrentIndex(1);
    emit editor.fontlistcb()->activated(1);
    EXPECT_EQ(text->textCursor().charFormat().fontFamilies().toStringList().value(0),
              QStringLiteral("Courier New"));
    SaveScreenshot(editor, QStringLiteral("editor-formatted"));
    Click(editor.BitBtn1());
  });
}

TEST_F(EditorTest, TheDescriptionIsStoredAsRichTextAndShownFormattedInTheMainWindow) {
  WithEditor(nbEdit, [](Teditform& editor) {
    TypeAndBoldTheLastWord(editor);
    Click(editor.centeralign());
    Click(editor.BitBtn1());
  });
  std::string stored =
      Main().table1().FieldByName("Description").CreateBlobStream(cairn::bmRead)->ReadAll();
  EXPECT_EQ(stored.rfind("{\\rtf1\\ansi", 0), 0u) << stored;
  EXPECT_NE(stored.find("\\qc"), std::string::npos) << stored;
  EXPECT_NE(stored.find("\\b "), std::string::npos) << stored;
  // The description view shows the document with its formatting.
  QTextDocument* shown = Main().DBRichEdit1()->document();
  EXPECT_EQ(shown->toPlainText(), QStringLiteral("plain bold"));
  QTextCursor at(shown);
  at.setPosition(8);
  EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(at.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  SaveScreenshot(Main(), QStringLiteral("main-window-description"));
  // An emptied description stores nothing.
  WithEditor(nbEdit, [](Teditform& editor) {
    editor.richedit1()->selectAll();
    QTest::keyClick(editor.richedit1(), Qt::Key_Delete);
    Click(editor.BitBtn1());
  });
  EXPECT_TRUE(Main().table1().FieldByName("Description").IsNull());
}

// A description with a list that starts at five, as a word processor
// writes it.
const char kListFromFive[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
    "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat5"
    "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}}"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
    "\\pard\\fi-360\\li720\\ls1\\ilvl0\\f0\\fs20 Fifth step\\par Sixth step\\par}";

bool IsInk(QRgb pixel) {
  return qGray(pixel) < 160;
}

// The ink a text area shows left of the first line of `block`, where its
// list mark stands, as a picture of that strip (empty when there is none).
QImage MarkOf(QTextEdit& text, const QTextBlock& block) {
  const QImage shown = text.viewport()->grab().toImage();
  const QPoint scrolled(text.horizontalScrollBar()->value(), text.verticalScrollBar()->value());
  const QRect area =
      text.document()->documentLayout()->blockBoundingRect(block).toAlignedRect().translated(
          -scrolled);
  const int text_start =
      qRound(block.layout()->position().x() + block.layout()->lineAt(0).x()) - scrolled.x();
  const QImage strip = shown.copy(QRect(area.left(), area.top(), text_start - 1 - area.left(),
                                        qRound(block.layout()->lineAt(0).height())));
  for (int y = 0; y < strip.height(); ++y) {
    for (int x = 0; x < strip.width(); ++x) {
      if (IsInk(strip.pixel(x, y))) return strip;
    }
  }
  return QImage();
}

void EditorTest::OpenLogWithAListFromFive() {
  TLogRecord steps;
  steps.title = QStringLiteral("Steps");
  steps.description = QString::fromLatin1(kListFromFive);
  MakeLog(QStringLiteral("Steps"), {steps});
  Main().FileListBox1()->Update();
  OpenLog(QStringLiteral("Steps.dat"));
}

QStringList LabelsOf(const QTextDocument& document) {
  QStringList labels;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    labels << ListItemLabel(block);
  return labels;
}

// A list that starts at five shows its numbers in the description view and
// in the editor; the user's Enter goes on counting, Backspace on an empty
// item ends the list, and the start is stored.
TEST_F(EditorTest, AListFromFiveShowsItsNumbersAndGoesOnAsTheUserTypes) {
  OpenLogWithAListFromFive();
  TDBRichEdit* view = Main().DBRichEdit1();
  ASSERT_EQ(LabelsOf(*view->document()), QStringList({"5.", "6."}));
  const QImage fifth = MarkOf(*view, view->document()->firstBlock());
  const QImage sixth = MarkOf(*view, view->document()->firstBlock().next());
  EXPECT_FALSE(fifth.isNull());
  EXPECT_FALSE(sixth.isNull());
  EXPECT_NE(fifth, sixth);
  SaveScreenshot(Main(), QStringLiteral("main-window-list-from-five"));

  WithEditor(nbEdit, [&](Teditform& editor) {
    TDBRichEdit* text = editor.richedit1();
    EXPECT_EQ(MarkOf(*text, text->document()->firstBlock()), fifth);
    text->setFocus();
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Left);
    EXPECT_TRUE(editor.bulletsbutton()->isChecked());
    QTest::keyClick(text, Qt::Key_Right);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("Seventh step"));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(LabelsOf(*text->document()), QStringList({"5.", "6.", "7.", "8."}));
    const QTextBlock seventh = text->document()->findBlockByNumber(2);
    EXPECT_FALSE(MarkOf(*text, seventh).isNull());
    SaveScreenshot(editor, QStringLiteral("editor-list-from-five"));
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_EQ(text->textCursor().block().textList(), nullptr);
    QTest::keyClicks(text, QStringLiteral("After the list"));
    Click(editor.BitBtn1());
  });
  const std::string stored =
      Main().table1().FieldByName("Description").CreateBlobStream(cairn::bmRead)->ReadAll();
  EXPECT_NE(stored.find("\\levelstartat5"), std::string::npos) << stored;
  EXPECT_NE(stored.find("{\\pntext\\f0 7.\\tab}"), std::string::npos) << stored;
  EXPECT_EQ(LabelsOf(*view->document()), QStringList({"5.", "6.", "7.", ""}));
  EXPECT_EQ(view->document()->lastBlock().text(), QStringLiteral("After the list"));
}

// Cut and pasted again, a list from five keeps its numbers.
TEST_F(EditorTest, AListFromFiveKeepsItsNumbersThroughTheClipboard) {
  OpenLogWithAListFromFive();
  WithEditor(nbEdit, [&](Teditform& editor) {
    TDBRichEdit* text = editor.richedit1();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(text->toPlainText(), QString());
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Fifth step\nSixth step"));
    EXPECT_EQ(LabelsOf(*text->document()), QStringList({"5.", "6."}));
    EXPECT_FALSE(MarkOf(*text, text->document()->firstBlock()).isNull());
    // Other programs are offered the list as HTML that numbers it from five
    // (the toolkit's own HTML makes it a bulleted list), which reads back so.
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied->hasHtml());
    QTextDocument in_html;
    QTextCursor(&in_html).insertFragment(QTextDocumentFragment::fromHtml(copied->html()));
    ApplyHtmlListStarts(copied->html(), in_html);
    EXPECT_EQ(LabelsOf(in_html), QStringList({"5.", "6."})) << copied->html().toStdString();
    // A word copied from a paragraph is pasted into another as a word.
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Fifth step\nSixth stepFifth "));
    Click(editor.BitBtn1());
  });
  EXPECT_EQ(LabelsOf(*Main().DBRichEdit1()->document()), QStringList({"5.", "6."}));
}

TEST_F(EditorTest, ThePlacementIsSavedEachTimeTheEditorCloses) {
  WithEditor(nbEdit, [](Teditform& editor) {
    editor.setGeometry(30, 40, 640, 480);
    Click(editor.BitBtn2());
  });
  EXPECT_EQ(Setting(QStringLiteral("Teditform"), QStringLiteral("NormPos")),
            QStringLiteral("30,40,670,520"));
  QRect shown;
  WithEditor(nbEdit, [&](Teditform& editor) {
    shown = editor.geometry();
    editor.setGeometry(50, 60, 700, 500);
    Dialogs().QueueAnswer(TModalResult::No);
    CloseBox(editor);
  });
  EXPECT_EQ(shown, QRect(30, 40, 640, 480));
  EXPECT_EQ(Setting(QStringLiteral("Teditform"), QStringLiteral("NormPos")),
            QStringLiteral("50,60,750,560"));
}

}  // namespace
}  // namespace ombrel::testing
