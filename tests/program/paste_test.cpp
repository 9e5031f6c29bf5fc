// Pasting into the record editor: HTML from a browser, Rich Text Format
// from a word processor and plain text are stored as the editor shows them,
// and show so again in the main window, in the editor opened again and in
// the printout of the record.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QToolButton>
#include <memory>
#include <sstream>

#include "data_controls/db_navigator.h"
#include "data_controls/db_rich_edit.h"
#include "printing/print_form.h"
#include "records/edit_form.h"
#include "rich_text/list_numbering.h"
#include "tests/program/print_fixture.h"

namespace ombrel::testing {
namespace {

// A colour as it shows: none for no brush or a transparent one.
std::string ShownColour(const QBrush& brush) {
  if (brush.style() == Qt::NoBrush || brush.color().alpha() == 0) return "-";
  return brush.color().name().toStdString();
}

// How a document shows, laid out at one width: for each paragraph its
// text, its list label, where each line starts and how high and wide it
// is, and the colours of its runs. Two documents that show alike give the
// same lines, however their formats are spelled.
std::vector<std::string> Shown(const QTextDocument& document) {
  std::unique_ptr<QTextDocument> copy(document.clone());
  copy->setTextWidth(500);
  QAbstractTextDocumentLayout* layout = copy->documentLayout();
  std::vector<std::string> lines;
  for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
    std::ostringstream out;
    out << '"' << block.text().toStdString() << '"';
    if (block.textList() != nullptr) out << " [" << ListItemLabel(block).toStdString() << ']';
    const QRectF rect = layout->blockBoundingRect(block);
    for (int i = 0; i < block.layout()->lineCount(); ++i) {
      const QTextLine line = block.layout()->lineAt(i);
      out << " x" << qRound(rect.x() + line.x()) << " h" << qRound(line.height()) << " w"
          << qRound(line.naturalTextWidth());
    }
    // The colours of the runs, a run of one look however many fragments hold it.
    std::string previous;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      const std::string colours =
          " {" + ShownColour(format.foreground()) + " on " + ShownColour(format.background()) + "}";
      if (colours != previous) out << colours;
      previous = colours;
    }
    lines.push_back(out.str());
  }
  return lines;
}

class PasteTest : public TPrintTest {
 protected:
  void SetUp() override {
    StartAsNewAdmin();
    OpenNewLog(QStringLiteral("Pastes"), Ideas(1));
  }
  void WithEditor(const std::function<void(Teditform&)>& action) {
    Dialogs().QueueModal([action](QDialog& dialog) { action(static_cast<Teditform&>(dialog)); });
    Click(Main().DBNavPlus1()->Button(nbEdit));
  }
  // Pastes `mime` over the whole description, keeps the record and checks
  // that the description shows as it did in the editor everywhere.
  void PasteAndCheck(QMimeData* mime, const std::string& what) {
    std::vector<std::string> in_editor;
    QString text;
    WithEditor([&](Teditform& editor) {
      TDBRichEdit* box = editor.richedit1();
      box->setFocus();
      box->selectAll();
      QApplication::clipboard()->setMimeData(mime);
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      in_editor = Shown(*box->document());
      text = box->document()->toPlainText();
      SaveScreenshot(editor, QStringLiteral("paste-") + QString::fromStdString(what));
      Click(editor.BitBtn1());
    });
    ASSERT_FALSE(text.isEmpty()) << what;
    EXPECT_EQ(Shown(*Main().DBRichEdit1()->document()), in_editor) << what;
    WithEditor([&](Teditform& editor) {
      EXPECT_EQ(Shown(*editor.richedit1()->document()), in_editor) << what;
      Click(editor.BitBtn2());
    });
    PrintSelected(PdfPath(QStringLiteral("paste")));
    EXPECT_TRUE(App().printform().RichEdit1()->document()->toPlainText().endsWith(text)) << what;
  }
};

TEST_F(PasteTest, HtmlFromABrowserIsStoredAsItShows) {
  auto* mime = new QMimeData;
  mime->setHtml(QStringLiteral(
      "<h1>Pasted heading</h1>"
      "<p><span style=\"background-color: transparent\">Text from the web</span> with "
      "<b>bold</b>, <span style=\"color: #c00000\">red</span> and "
      "<span style=\"background-color: #000080; color: #ffffff\">white on navy</span></p>"
      "<ul><li>First bullet item</li><li>Second bullet item</li></ul>"
      "<ol type=\"i\"><li>roman one</li><li>roman two</li></ol>"
      "<p style=\"margin-left: 40px\">indented</p>"
      "<p><font size=\"7\">largest</font> and <big>bigger</big> and <small>smaller</small></p>"));
  mime->setText(QStringLiteral("Pasted heading"));
  PasteAndCheck(mime, "html");
}

// A browser that copies the items from five on of a numbered list names
// the start in the HTML, which the toolkit's import ignores: the items keep
// their numbers, nested, lettered and after a bulleted list too.
TEST_F(PasteTest, HtmlListsFromABrowserKeepTheirStartNumbers) {
  auto* mime = new QMimeData;
  mime->setHtml(QStringLiteral(
      "<html><body><!--StartFragment--><p>Steps</p>"
      "<ol start=\"5\"><li>Fifth step<ol type=\"a\" START='3'><li>third part</li></ol></li>"
      "<li>Sixth step</li></ol>"
      "<ul><li>a bullet</li></ul><ol><li>from one</li></ol>"
      "<ol type=\"I\" start=\"9\"><li>ninth</li></ol><!--EndFragment--></body></html>"));
  mime->setText(QStringLiteral("Steps"));
  PasteAndCheck(mime, "html-list-starts");
  std::vector<std::string> labels;
  for (QTextBlock block = Main().DBRichEdit1()->document()->begin(); block.isValid();
       block = block.next()) {
    if (block.textList() != nullptr) labels.push_back(ListItemLabel(block).toStdString());
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"5.", "c.", "6.", "", "1.", "IX."}));
}

TEST_F(PasteTest, RtfFromAWordProcessorIsStoredAsItShows) {
  auto* mime = new QMimeData;
  mime->setData(
      QStringLiteral("text/rtf"),
      "{\\rtf1\\ansi\\deff0\\deftab709{\\fonttbl{\\f0\\froman Liberation Serif;}{\\f1\\fswiss "
      "Liberation Sans;}}{\\colortbl;\\red0\\green0\\blue128;\\red255\\green255\\blue255;}"
      "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc2\\levelstartat1"
      "{\\leveltext\\'02\\'00);}{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
      "\\pard\\plain\\f1\\fs24 Word processor {\\b text} and {\\cf2\\chcbpat1\\chshdng0 white on "
      "navy}\\par\\pard\\tx2000\\tqr\\tx6000 name\\tab middle\\tab right\\par"
      "\\pard\\ls1\\ilvl0\\fi-360\\li720 roman first\\par\\pard\\ls1\\ilvl0\\fi-360\\li720 roman "
      "second\\par}");
  mime->setText(QStringLiteral("Word processor text"));
  PasteAndCheck(mime, "rtf");
  // The word processor's list keeps its numbers and their text.
  const QTextBlock second = Main().DBRichEdit1()->document()->lastBlock();
  ASSERT_NE(second.textList(), nullptr);
  EXPECT_EQ(second.textList()->itemText(second), QStringLiteral("ii)"));
}

TEST_F(PasteTest, PlainTextIsStoredAsItShows) {
  auto* mime = new QMimeData;
  mime->setText(QStringLiteral("Plain pasted text\twith a tab\nand a second line"));
  PasteAndCheck(mime, "plain");
}

// The size list shows the size pasted text shows, a heading's too.
TEST_F(PasteTest, TheToolbarShowsThePastedSize) {
  WithEditor([&](Teditform& editor) {
    TDBRichEdit* box = editor.richedit1();
    box->setFocus();
    box->selectAll();
    auto* mime = new QMimeData;
    mime->setHtml(QStringLiteral("<h1>Pasted heading</h1><p>body text</p>"));
    QApplication::clipboard()->setMimeData(mime);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Right);
    EXPECT_EQ(editor.fontsizecb()->currentText(), QStringLiteral("20"));
    EXPECT_TRUE(editor.boldbtn()->isChecked());
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Left);
    EXPECT_EQ(editor.fontsizecb()->currentText(), QStringLiteral("10"));
    Click(editor.BitBtn2());
  });
}

// A bulleted list ended with Backspace leaves the paragraph indented as
// the list was; it stays so.
TEST_F(PasteTest, AParagraphAfterAListEndedWithBackspaceKeepsItsIndent) {
  std::vector<std::string> in_editor;
  WithEditor([&](Teditform& editor) {
    TDBRichEdit* box = editor.richedit1();
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    Click(editor.bulletsbutton());
    QTest::keyClicks(box, QStringLiteral("bullet"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, QStringLiteral("after the list"));
    ASSERT_EQ(box->textCursor().block().textList(), nullptr);
    in_editor = Shown(*box->document());
    Click(editor.BitBtn1());
  });
  EXPECT_EQ(Shown(*Main().DBRichEdit1()->document()), in_editor);
}

}  // namespace
}  // namespace ombrel::testing
