// The corpus in corpus/: small documents, each with one feature, that a word
// processor (LibreOffice) and pandoc wrote as RTF (corpus/make_corpus.sh made
// them from corpus/sources/). Each row names a text of a document and how
// the word processor shows it: the run that holds it and its paragraph, as
// the summary tells them. Every document also comes back the same when it is
// written and read again.
#include <gtest/gtest.h>

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <string>

#include "rich_text/rtf_reader.h"
#include "rich_text/rtf_writer.h"
#include "tests/rich_text/rtf_document_summary.h"

namespace ombrel {
namespace {

// One row of the corpus table. Each row runs both tests below against its file.
struct TCorpusCase {
  const char* file;       // under corpus/
  const char16_t* text;   // a text of one run
  const char* looks;      // how that run looks, as rtf_test::LooksOf tells it
  const char* paragraph;  // its paragraph, as the summary's words before the colon
};

// GoogleTest prints a parameter with this in failure output. It shows the file and the text,
// decoded from UTF-16, in place of the struct's bytes.
void PrintTo(const TCorpusCase& test_case, std::ostream* out) {
  *out << test_case.file << ": " << QString::fromUtf16(test_case.text).toStdString();
}

// Both documents in the round trip get this default. Runs with no font of their own then compare
// equal, and read as "Arial 10" in LooksOf.
QFont EditorFont() {
  return QFont(QStringLiteral("Arial"), 10);
}

// RTF_CORPUS_DIR is joined to "/" by literal concatenation, so it must be a string literal. If the
// open fails, ASSERT_TRUE returns only from Load. The test goes on with an empty document and
// fails again later. The default font is set before reading, so text the RTF gives no font takes
// this one.
void Load(const char* file, QTextDocument& document) {
  QFile rtf(QStringLiteral(RTF_CORPUS_DIR "/") + QLatin1String(file));
  ASSERT_TRUE(rtf.open(QIODevice::ReadOnly)) << file;
  document.setDefaultFont(EditorFont());
  ReadRtf(rtf.readAll(), document);
}

class RtfCorpus : public testing::TestWithParam<TCorpusCase> {};

// Walks the fragments of each block in order and checks only the first one that contains the whole
// text. A row's text must therefore not appear in an earlier run, and it must not cross a change
// of format inside its paragraph.
TEST_P(RtfCorpus, ReadsAsTheWriterShowsIt) {
  const TCorpusCase& row = GetParam();
  QTextDocument document;
  Load(row.file, document);
  const QString text = QString::fromUtf16(row.text);
  const std::vector<std::string> summary = rtf_test::SummaryOf(document);
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (!it.fragment().text().contains(text)) continue;
      EXPECT_EQ(rtf_test::LooksOf(it.fragment().charFormat(), document.defaultFont()), row.looks);
      // Indexing by block number needs SummaryOf to give one line per block, in order. When a line
      // has no colon, find returns npos and the whole line is compared.
      const std::string& line = summary[static_cast<size_t>(block.blockNumber())];
      EXPECT_EQ(line.substr(0, line.find(':')), row.paragraph);
      return;
    }
  }
  // Reached when formats split the text over several runs, or when it is missing. The summary is
  // printed to show how the document was read.
  ADD_FAILURE() << "no run holds all of it; the document reads\n"
                << testing::PrintToString(summary);
}

// Writes the loaded document with WriteRtf and reads it into a second document with the same
// default font. The per-block summaries and the default tab stop distance must then match.
// Formatting the writer drops or changes shows up as a difference here.
TEST_P(RtfCorpus, ComesBackTheSameWhenWrittenAndReadAgain) {
  QTextDocument document;
  Load(GetParam().file, document);
  QTextDocument again;
  again.setDefaultFont(EditorFont());
  ReadRtf(WriteRtf(document), again);
  EXPECT_EQ(rtf_test::SummaryOf(again), rtf_test::SummaryOf(document));
  EXPECT_EQ(again.defaultTextOption().tabStopDistance(),
            document.defaultTextOption().tabStopDistance());
}

// Each row names a file, a text, its expected look and its paragraph. Rows from LibreOffice's own
// documents carry "after 9.33333" and, in lists, "tab 47.2667" per level. Rows from
// written_by_ombrel.rtf carry neither. The pandoc rows show lists as plain text: a bullet or
// number, a tab, and a hanging indent of "left 24 first -24".
INSTANTIATE_TEST_SUITE_P(
    Documents, RtfCorpus,
    testing::Values(
        // The toolbar's attributes.
        TCorpusCase{"libreoffice/font_names.rtf", u"sans ", "Arial 10", "left after 9.33333"},
        TCorpusCase{"libreoffice/font_names.rtf", u"serif", "Times New Roman 10",
                    "left after 9.33333"},
        TCorpusCase{"libreoffice/font_names.rtf", u"mono", "Courier New 10", "left after 9.33333"},
        TCorpusCase{"libreoffice/font_sizes.rtf", u"eight", "Arial 8", "left after 9.33333"},
        TCorpusCase{"libreoffice/font_sizes.rtf", u"fourteen", "Arial 14", "left after 9.33333"},
        TCorpusCase{"libreoffice/font_sizes.rtf", u"twenty-four", "Arial 24", "left after 9.33333"},
        TCorpusCase{"libreoffice/styles.rtf", u"bold", "Arial 10 b", "left after 9.33333"},
        TCorpusCase{"libreoffice/styles.rtf", u"italic", "Arial 10 i", "left after 9.33333"},
        TCorpusCase{"libreoffice/styles.rtf", u"underlined", "Arial 10 u", "left after 9.33333"},
        TCorpusCase{"libreoffice/styles.rtf", u"all three", "Arial 10 b i u", "left after 9.33333"},
        TCorpusCase{"libreoffice/text_colours.rtf", u"red", "Arial 10 #ff0000",
                    "left after 9.33333"},
        TCorpusCase{"libreoffice/text_colours.rtf", u"green", "Arial 10 #008000",
                    "left after 9.33333"},
        TCorpusCase{"libreoffice/text_colours.rtf", u"blue", "Arial 10 #0000ff",
                    "left after 9.33333"},
        TCorpusCase{"libreoffice/alignment.rtf", u"to the left", "Arial 10", "left after 9.33333"},
        TCorpusCase{"libreoffice/alignment.rtf", u"in the centre", "Arial 10",
                    "centre after 9.33333"},
        TCorpusCase{"libreoffice/alignment.rtf", u"to the right", "Arial 10",
                    "right after 9.33333"},
        TCorpusCase{"libreoffice/bullets.rtf", u"First bullet item", "Arial 10",
                    "left list disc/1 #1 tab 47.2667"},
        TCorpusCase{"libreoffice/bullets.rtf", u"Third bullet item", "Arial 10",
                    "left list disc/1 #3 after 9.33333 tab 47.2667"},
        TCorpusCase{"libreoffice/half_point_sizes.rtf", u"ten and a half", "Arial 10.5",
                    "left after 9.33333"},
        TCorpusCase{"libreoffice/half_point_sizes.rtf", u"seven", "Arial 7", "left after 9.33333"},
        TCorpusCase{"libreoffice/justified.rtf", u"which is what justified means", "Arial 10",
                    "justify after 9.33333"},
        TCorpusCase{"libreoffice/nested_bullets.rtf", u"inner bullet", "Arial 10",
                    "left list disc/2 #1 tab 94.5333"},
        TCorpusCase{"libreoffice/nested_bullets.rtf", u"outer again", "Arial 10",
                    "left list disc/1 #2 after 9.33333 tab 47.2667"},
        // Super- and subscripts, which the word processor writes as raised
        // and lowered text, and strike-through.
        TCorpusCase{"libreoffice/strike_super_sub.rtf", u"2", "Arial 10 sub", "left after 9.33333"},
        TCorpusCase{"libreoffice/strike_super_sub.rtf", u"O and x", "Arial 10",
                    "left after 9.33333"},
        TCorpusCase{"libreoffice/strike_super_sub.rtf", u"struck", "Arial 10 s",
                    "left after 9.33333"},
        // Line breaks within a paragraph.
        TCorpusCase{"libreoffice/line_breaks.rtf", u"first line\u2028second line\u2028third line",
                    "Arial 10", "left after 9.33333"},
        // Backgrounds, as the word processor writes them (\chcbpat), and a
        // transparent one, which it drops.
        TCorpusCase{"libreoffice/backgrounds.rtf", u"white on navy", "Arial 10 #ffffff on #000080",
                    "left after 9.33333"},
        TCorpusCase{"libreoffice/backgrounds.rtf", u"on yellow", "Arial 10 on #ffff00",
                    "left after 9.33333"},
        TCorpusCase{"libreoffice/transparent_background.rtf", u"from the web and ", "Arial 10",
                    "left after 9.33333"},
        TCorpusCase{"libreoffice/transparent_background.rtf", u"marked", "Arial 10 on #ffff00",
                    "left after 9.33333"},
        // Indents.
        TCorpusCase{"libreoffice/indents.rtf", u"one inch in", "Arial 10",
                    "left left 96 after 9.33333"},
        TCorpusCase{"libreoffice/indents.rtf", u"hanging", "Arial 10",
                    "left left 48 first -24 after 9.33333"},
        // Headings, <big> and <font size=7>: the word processor gives them
        // sizes of its own, which it writes.
        TCorpusCase{"libreoffice/relative_sizes.rtf", u"Pasted heading", "Arial 24 b",
                    "left before 16 after 8"},
        TCorpusCase{"libreoffice/relative_sizes.rtf", u"bigger", "Arial 14", "left after 9.33333"},
        TCorpusCase{"libreoffice/relative_sizes.rtf", u"largest", "Arial 36", "left after 9.33333"},
        // Numbered lists: each list counts from one, in its own kind of
        // number, at its level.
        TCorpusCase{"libreoffice/two_numbered_lists.rtf", u"first two", "Arial 10",
                    "left list decimal/1 #2 after 9.33333 tab 47.2667"},
        TCorpusCase{"libreoffice/two_numbered_lists.rtf", u"second one", "Arial 10",
                    "left list decimal/1 #1 tab 47.2667"},
        TCorpusCase{"libreoffice/roman_and_letters.rtf", u"upper roman two", "Arial 10",
                    "left list upper-roman/1 #2 after 9.33333 tab 47.2667"},
        TCorpusCase{"libreoffice/roman_and_letters.rtf", u"lower letter", "Arial 10",
                    "left list lower-alpha/1 #1 tab 47.2667"},
        TCorpusCase{"libreoffice/nested_lists.rtf", u"inner two", "Arial 10",
                    "left list lower-alpha/2 #2 tab 94.5333"},
        TCorpusCase{"libreoffice/nested_lists.rtf", u"outer two", "Arial 10",
                    "left list decimal/1 #2 after 9.33333 tab 47.2667"},
        // Lists that start at another number than one.
        TCorpusCase{"libreoffice/list_start.rtf", u"decimal five", "Arial 10",
                    "left list decimal/1 #5 tab 47.2667"},
        TCorpusCase{"libreoffice/list_start.rtf", u"decimal six", "Arial 10",
                    "left list decimal/1 #6 after 9.33333 tab 47.2667"},
        TCorpusCase{"libreoffice/list_start.rtf", u"roman six", "Arial 10",
                    "left list lower-roman/1 #6 after 9.33333 tab 47.2667"},
        TCorpusCase{"libreoffice/list_start.rtf", u"letter five", "Arial 10",
                    "left list lower-alpha/1 #5 tab 47.2667"},
        // The text around a number, and the numbers of the levels above.
        TCorpusCase{"libreoffice/list_suffix.rtf", u"again", "Arial 10",
                    "left list decimal/1 #2 \"2)\""},
        TCorpusCase{"libreoffice/multilevel_labels.rtf", u"section two", "Arial 10",
                    "left list decimal/2 #2 \"1.2.\""},
        TCorpusCase{"libreoffice/multilevel_labels.rtf", u"next chapter", "Arial 10",
                    "left list decimal/1 #2 \"2)\""},
        TCorpusCase{"libreoffice/multilevel_labels.rtf", u"its section", "Arial 10",
                    "left list decimal/2 #1 \"2.1.\""},
        // Tab stops of each kind.
        TCorpusCase{"libreoffice/tab_stops.rtf", u"left\tcentre\tright", "Arial 10",
                    "left tab 96 tab c288 tab r480"},
        TCorpusCase{"libreoffice/tab_stops.rtf", u"amount\t12.50", "Arial 10", "left tab d192"},
        // Characters and long paragraphs.
        TCorpusCase{"libreoffice/characters.rtf",
                    u"caf\u00e9 \u20ac5 \u201cquoted\u201d \u041f\u0440\u0438\u0432\u0435\u0442 "
                    u"\u65e5\u672c",
                    "Arial 10", "left after 9.33333"},
        TCorpusCase{"libreoffice/long_paragraph.rtf",
                    u"Sentence29 carries several plainly visible words. Sentence30 carries "
                    u"several plainly visible words.",
                    "Arial 10", "left after 9.33333"},
        // A document the editor wrote, as the word processor read it and
        // wrote it again.
        TCorpusCase{"libreoffice/written_by_ombrel.rtf", u"white on navy",
                    "Arial 10 #ffffff on #000080", "left"},
        TCorpusCase{"libreoffice/written_by_ombrel.rtf", u"serif bold fourteen",
                    "Times New Roman 14 b", "centre"},
        TCorpusCase{"libreoffice/written_by_ombrel.rtf", u"italic red", "Arial 10 i #c80000",
                    "right"},
        TCorpusCase{"libreoffice/written_by_ombrel.rtf", u" underlined mono", "Courier New 10 u",
                    "right"},
        TCorpusCase{"libreoffice/written_by_ombrel.rtf", u"bullet two", "Arial 10",
                    "left list disc/1 #2"},
        TCorpusCase{"libreoffice/written_by_ombrel.rtf", u"nested letter", "Arial 10",
                    "left list lower-alpha/2 #1 \"a)\""},
        TCorpusCase{"libreoffice/written_by_ombrel.rtf", u"second list one", "Arial 10",
                    "left list decimal/1 #1"},
        TCorpusCase{"libreoffice/written_by_ombrel.rtf", u"roman two", "Arial 10",
                    "left list upper-roman/1 #2"},
        TCorpusCase{"libreoffice/written_by_ombrel.rtf", u"roman from five", "Arial 10",
                    "left list lower-roman/1 #5"},
        TCorpusCase{"libreoffice/written_by_ombrel.rtf", u"roman six", "Arial 10",
                    "left list lower-roman/1 #6"},
        TCorpusCase{"libreoffice/written_by_ombrel.rtf", u"item a thousand and one", "Arial 10",
                    "left list decimal/1 #1001"},
        TCorpusCase{"libreoffice/written_by_ombrel.rtf", u"name\tleft\tright", "Arial 10",
                    "left tab 96 tab r384"},
        TCorpusCase{"libreoffice/written_by_ombrel.rtf", u"indented by the editor", "Arial 10",
                    "left left 40"},
        // pandoc writes lists as text: the number or bullet, a tab, a hanging indent.
        TCorpusCase{"pandoc/pandoc_formatting.rtf", u"bold", "Helvetica 12 b", "left after 12"},
        TCorpusCase{"pandoc/pandoc_formatting.rtf", u"\u2022\tfirst bullet", "Helvetica 12",
                    "left left 24 first -24 tab 24"},
        TCorpusCase{"pandoc/pandoc_formatting.rtf", u"2.\tsecond number", "Helvetica 12",
                    "left left 24 first -24 after 12 tab 24"},
        TCorpusCase{"pandoc/pandoc_nested.rtf", u"a.\tinner one", "Helvetica 12",
                    "left left 48 first -24 tab 24"}),
    [](const testing::TestParamInfo<TCorpusCase>& param_info) {
      // Tests are named by row index, because files and texts hold characters that GoogleTest does
      // not allow in names. Adding or moving a row renames the tests after it.
      return std::to_string(param_info.index);
    });

}  // namespace
}  // namespace ombrel
