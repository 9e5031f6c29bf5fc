// HTML pasted into the editor (a browser's selection) is stored as RTF and
// read back as it showed: each case pastes a piece of HTML into a document
// with the editor's default font, writes it, reads it again and checks the
// run that holds a text and its paragraph.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <string>

#include "rich_text/html_list_starts.h"
#include "rich_text/list_numbering.h"
#include "rich_text/rtf_reader.h"
#include "rich_text/rtf_writer.h"
#include "tests/rich_text/rtf_document_summary.h"

namespace ombrel {
namespace {

struct TPasteCase {
  const char* name;
  const char* html;
  const char* text;       // a text of one run
  const char* looks;      // how that run looks, as rtf_test::LooksOf tells it
  const char* paragraph;  // its paragraph, as the summary's first words tell it
};

void PrintTo(const TPasteCase& test_case, std::ostream* out) {
  *out << test_case.name;
}

QFont EditorFont() {
  return QFont(QStringLiteral("Arial"), 10);
}

QTextBlock BlockWith(const QTextDocument& document, const QString& text) {
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block.text().contains(text)) return block;
  }
  return {};
}

// How the run holding `text` looks and the start of its paragraph's summary
// line, "" when no run holds all of it.
std::pair<std::string, std::string> RunAndParagraph(const QTextDocument& document,
                                                    const QString& text) {
  const QTextBlock block = BlockWith(document, text);
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    if (!it.fragment().text().contains(text)) continue;
    std::string line = rtf_test::SummaryOf(document)[static_cast<size_t>(block.blockNumber())];
    return {rtf_test::LooksOf(it.fragment().charFormat(), document.defaultFont()),
            line.substr(0, line.find(':'))};
  }
  return {};
}

class RtfPastedHtml : public testing::TestWithParam<TPasteCase> {};

TEST_P(RtfPastedHtml, IsStoredAsItShows) {
  const TPasteCase& paste = GetParam();
  QTextDocument pasted;
  pasted.setDefaultFont(EditorFont());
  QTextCursor(&pasted).insertFragment(
      QTextDocumentFragment::fromHtml(QString::fromUtf8(paste.html), &pasted));

  QTextDocument stored;
  stored.setDefaultFont(EditorFont());
  ReadRtf(WriteRtf(pasted), stored);
  const auto [looks, paragraph] = RunAndParagraph(stored, QString::fromUtf8(paste.text));
  EXPECT_EQ(looks, paste.looks) << WriteRtf(pasted).toStdString();
  EXPECT_EQ(paragraph, paste.paragraph);
  EXPECT_EQ(stored.toPlainText(), pasted.toPlainText());
}

INSTANTIATE_TEST_SUITE_P(
    Pastes, RtfPastedHtml,
    testing::Values(
        // Browsers give most text a transparent background: no background.
        TPasteCase{"TransparentBackground",
                   "<span style=\"background-color: transparent\">from the web</span>",
                   "from the web", "Arial 10", "left"},
        TPasteCase{"TransparentTextColour",
                   "<span style=\"color: transparent; background-color: #ffff00\">marked</span>",
                   "marked", "Arial 10 on #ffff00", "left"},
        // The toolkit's own indent (a list item taken out of its list keeps
        // the list's): one step of the document's indent width, 40 pixels.
        TPasteCase{"BlockIndent", "<p style=\"-qt-block-indent:1; margin: 0\">indented once</p>",
                   "indented once", "Arial 10", "left left 40"},
        TPasteCase{"BlockIndentAndMargin",
                   "<p style=\"-qt-block-indent:2; margin: 0 0 0 10px\">indented twice</p>",
                   "indented twice", "Arial 10", "left left 90"},
        // Headings, <big>, <small> and <font size> set a size relative to
        // the document's font, which is written as the size it shows.
        TPasteCase{"Heading", "<h1 style=\"margin: 0\">Pasted heading</h1>", "Pasted heading",
                   "Arial 20 b", "left"},
        TPasteCase{"Big", "<big>bigger</big> text", "bigger", "Arial 12", "left"},
        TPasteCase{"Small", "<small>smaller</small> text", "smaller", "Arial 8", "left"},
        TPasteCase{"FontSizeSeven", "<font size=7>largest</font> text", "largest", "Arial 24",
                   "left"},
        TPasteCase{"OpaqueBackground",
                   "<span style=\"background-color: #000080; color: #ffffff\">navy</span>", "navy",
                   "Arial 10 #ffffff on #000080", "left"}),
    [](const testing::TestParamInfo<TPasteCase>& param_info) {
      return std::string(param_info.param.name);
    });

// The start numbers of HTML's ordered lists, which the toolkit's import
// drops, are put back and stored; HTML whose lists cannot be paired with
// the document's (an element without items) keeps the toolkit's numbers.
struct TListStartCase {
  const char* name;
  const char* html;
  const char* labels;  // every list item's label as stored and read back, in order
};

void PrintTo(const TListStartCase& test_case, std::ostream* out) {
  *out << test_case.name;
}

class RtfPastedHtmlListStart : public testing::TestWithParam<TListStartCase> {};

std::string LabelsOf(const QTextDocument& document) {
  std::string labels;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block.textList() != nullptr) labels += ListItemLabel(block).toStdString() + " ";
  }
  return labels;
}

void PasteHtml(const QString& html, QTextDocument& document) {
  document.setDefaultFont(EditorFont());
  QTextCursor(&document).insertFragment(QTextDocumentFragment::fromHtml(html, &document));
  ApplyHtmlListStarts(html, document);
}

// Stored as RTF, and copied to other programs as HTML, the lists read back
// with the same numbers.
TEST_P(RtfPastedHtmlListStart, IsStoredAndCopiedAsItShows) {
  const TListStartCase& paste = GetParam();
  QTextDocument pasted;
  PasteHtml(QString::fromUtf8(paste.html), pasted);
  QTextDocument stored;
  stored.setDefaultFont(EditorFont());
  ReadRtf(WriteRtf(pasted), stored);
  EXPECT_EQ(LabelsOf(stored), paste.labels) << WriteRtf(pasted).toStdString();
  const QString copied = HtmlWithListStarts(stored);
  QTextDocument pasted_again;
  PasteHtml(copied, pasted_again);
  EXPECT_EQ(LabelsOf(pasted_again), paste.labels) << copied.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Pastes, RtfPastedHtmlListStart,
    testing::Values(
        TListStartCase{"Decimal", "<ol start=\"5\"><li>five</li><li>six</li></ol>", "5. 6. "},
        TListStartCase{"UnquotedAndCapitals", "<OL START=12><LI>twelve</LI></OL>", "12. "},
        TListStartCase{"Lettered", "<ol type=\"a\" start=\"3\"><li>c</li><li>d</li></ol>",
                       "c. d. "},
        TListStartCase{"Nested",
                       "<ol start=\"2\"><li>two<ol start=\"7\"><li>seven</li></ol></li>"
                       "<li>three</li></ol>",
                       "2. 7. 3. "},
        TListStartCase{"AfterABulletedList",
                       "<ul><li>dot</li></ul><ol start=\"4\"><li>four</li></ol>", " 4. "},
        TListStartCase{"CommentedOut",
                       "<!-- <ol start=\"9\"><li>x</li></ol> --><ol><li>one</li></ol>", "1. "},
        TListStartCase{"AnEmptyListLeavesTheNumbersAlone",
                       "<ol start=\"3\"></ol><ol start=\"8\"><li>one</li></ol>", "1. "}),
    [](const testing::TestParamInfo<TListStartCase>& param_info) {
      return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace ombrel
