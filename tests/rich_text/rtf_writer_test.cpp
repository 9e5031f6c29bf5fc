// What the RTF writer writes: the conventional header and tables, a \par at
// the end of every paragraph (the stored text is searched for control words
// such as "par"), characters escaped by what the code page holds, bullets as
// a rich-edit control writes them, lists in both forms with their start
// numbers, and 7-bit text in short lines.
#include "rich_text/rtf_writer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "rich_text/list_numbering.h"
#include "rich_text/rtf_reader.h"
#include "tests/rich_text/rtf_document_summary.h"
#include "tests/rich_text/rtf_token_list.h"

namespace ombrel {
namespace {

using rtf_test::ContainsSequence;
using rtf_test::TokensOf;

std::vector<std::string> TokensOfDocument(const QTextDocument& document) {
  return TokensOf(WriteRtf(document).toStdString());
}

std::vector<std::string> TokensOfText(const QString& text) {
  QTextDocument document;
  document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
  QTextCursor(&document).insertText(text);
  return TokensOfDocument(document);
}

TEST(RtfWriter, StartsWithTheHeaderAndTheDefaultFontAsFontZero) {
  QTextDocument document;
  document.setDefaultFont(QFont(QStringLiteral("Verdana"), 12));
  QTextCharFormat other;
  other.setFontFamilies({QStringLiteral("Georgia")});
  QTextCursor(&document).insertText(QStringLiteral("text"), other);

  const std::vector<std::string> tokens = TokensOfDocument(document);
  const std::vector<std::string> header = {"{", "\\rtf1",    "\\ansi", "\\ansicpg1252", "\\deff0",
                                           "{", "\\fonttbl", "{",      "\\f0",          "\\fswiss"};
  ASSERT_GE(tokens.size(), header.size());
  EXPECT_EQ(std::vector<std::string>(tokens.begin(), tokens.begin() + header.size()), header);
  EXPECT_TRUE(ContainsSequence(tokens, {"\\fcharset0", "text Verdana;", "}"}));
  EXPECT_TRUE(ContainsSequence(
      tokens, {"\\f1", "\\froman", "\\fprq2", "\\fcharset0", "text Georgia;", "}"}));
  // The colour table starts with the automatic colour, an empty entry.
  EXPECT_TRUE(ContainsSequence(tokens, {"{", "\\colortbl", "text ;"}));
  EXPECT_EQ(tokens.back(), "}");
}

TEST(RtfWriter, FontTableGivesFamiliesAndTheSymbolCharacterSet) {
  QTextDocument document;
  document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
  QTextCursor cursor(&document);
  QTextCharFormat format;
  format.setFontFamilies({QStringLiteral("Courier New")});
  cursor.insertText(QStringLiteral("mono "), format);
  format.setFontFamilies({QStringLiteral("Symbol")});
  cursor.insertText(QStringLiteral("a"), format);
  format.setFontFamilies({QStringLiteral("Unknown Sans")});
  format.setFontStyleHint(QFont::SansSerif);
  cursor.insertText(QStringLiteral(" hinted"), format);

  const std::vector<std::string> tokens = TokensOfDocument(document);
  EXPECT_TRUE(
      ContainsSequence(tokens, {"\\fmodern", "\\fprq1", "\\fcharset0", "text Courier New;"}));
  EXPECT_TRUE(ContainsSequence(tokens, {"\\ftech", "\\fprq2", "\\fcharset2", "text Symbol;"}));
  EXPECT_TRUE(
      ContainsSequence(tokens, {"\\fswiss", "\\fprq2", "\\fcharset0", "text Unknown Sans;"}));
}

TEST(RtfWriter, EveryParagraphEndsWithPar) {
  QTextDocument document;
  QTextCursor cursor(&document);
  cursor.insertText(QStringLiteral("one\n\ntwo"));
  cursor.insertBlock();
  cursor.createList(QTextListFormat::ListDisc);
  cursor.insertText(QStringLiteral("item"));
  cursor.insertBlock();  // an empty last paragraph, still in the list
  ASSERT_EQ(document.blockCount(), 5);

  const std::vector<std::string> tokens = TokensOfDocument(document);
  EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "\\par"), 5);
  EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "\\pard"), 5);
  ASSERT_GE(tokens.size(), 2u);
  EXPECT_EQ(tokens[tokens.size() - 2], "\\par");
}

TEST(RtfWriter, BulletsAsARichEditControlWritesThem) {
  QTextDocument document;
  document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
  QTextCursor cursor(&document);
  cursor.createList(QTextListFormat::ListDisc);
  cursor.insertText(QStringLiteral("item"));

  const std::vector<std::string> tokens = TokensOfDocument(document);
  EXPECT_TRUE(ContainsSequence(
      tokens, {"{", "\\f1", "\\ftech", "\\fprq2", "\\fcharset2", "text Symbol;", "}"}));
  EXPECT_TRUE(ContainsSequence(
      tokens,
      {"\\pard", "{",        "\\pntext", "\\f1",       "hex b7", "\\tab",       "}",
       "{",      "symbol *", "\\pn",     "\\pnlvlblt", "\\pnf1", "\\pnindent0", "\\pnstart1",
       "{",      "\\pntxtb", "hex b7",   "}",          "}",      "\\fi-360",    "\\li720"}));
}

TEST(RtfWriter, NumberedParagraphsShowTheirNumbers) {
  QTextDocument document;
  QTextCursor cursor(&document);
  cursor.createList(QTextListFormat::ListDecimal);
  cursor.insertText(QStringLiteral("first"));
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("second"));

  const std::vector<std::string> tokens = TokensOfDocument(document);
  EXPECT_TRUE(ContainsSequence(tokens, {"{", "\\pntext", "\\f0", "text 2.", "\\tab", "}"}));
  EXPECT_TRUE(ContainsSequence(tokens, {"\\pnlvlbody", "\\pnf0", "\\pnindent0", "\\pnstart1",
                                        "\\pndec", "{", "\\pntxta", "text .", "}"}));
}

// RTF without the groups that start with `destination` ("{\\*\\pn", ...),
// nested groups and all.
std::string WithoutGroups(std::string rtf, const std::string& destination) {
  for (size_t start = rtf.find(destination); start != std::string::npos;
       start = rtf.find(destination, start)) {
    size_t end = start;
    int depth = 0;
    do {
      if (rtf[end] == '\\') {
        ++end;
      } else if (rtf[end] == '{') {
        ++depth;
      } else if (rtf[end] == '}') {
        --depth;
      }
      ++end;
    } while (depth > 0 && end < rtf.size());
    rtf.erase(start, end - start);
  }
  return rtf;
}

// The RTF as readers that know only one form of list read it: only the list
// tables, only the rich-edit numbering; and as it is.
std::vector<std::string> ListForms(const std::string& rtf) {
  const std::string list_tables_only = WithoutGroups(WithoutGroups(rtf, "{\\*\\pn"), "{\\pntext");
  // A reader without list tables ignores the paragraphs' \ls and \ilvl too.
  const std::string numbering_only = std::regex_replace(
      WithoutGroups(WithoutGroups(rtf, "{\\*\\listtable"), "{\\*\\listoverridetable"),
      std::regex("\\\\(ls|ilvl)[0-9]+ ?"), "");
  EXPECT_EQ(list_tables_only.find("\\pn"), std::string::npos);
  EXPECT_EQ(numbering_only.find("\\list"), std::string::npos);
  return {list_tables_only, numbering_only, rtf};
}

// Lists are written twice: as a rich-edit control's numbering and as word
// processors' list tables. A reader that knows only one of them numbers
// every list as the document does: each list from one, its kind of number,
// its level.
TEST(RtfWriter, ListsReadTheSameFromEitherForm) {
  QTextDocument document;
  document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
  QTextCursor cursor(&document);
  cursor.createList(QTextListFormat::ListDecimal);
  cursor.insertText(QStringLiteral("one"));
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("two"));
  QTextListFormat nested;
  nested.setStyle(QTextListFormat::ListLowerAlpha);
  nested.setIndent(2);
  nested.setNumberSuffix(QStringLiteral(")"));
  cursor.insertBlock();
  cursor.createList(nested);
  cursor.insertText(QStringLiteral("two a"));
  cursor.insertBlock(QTextBlockFormat());
  cursor.insertText(QStringLiteral("between"));
  cursor.insertBlock();
  cursor.createList(QTextListFormat::ListDecimal);
  cursor.insertText(QStringLiteral("again one"));
  cursor.insertBlock(QTextBlockFormat());
  cursor.createList(QTextListFormat::ListUpperRoman);
  cursor.insertText(QStringLiteral("roman one"));
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("roman two"));
  cursor.insertBlock(QTextBlockFormat());
  cursor.createList(QTextListFormat::ListDisc);
  cursor.insertText(QStringLiteral("bullet"));
  const std::vector<std::string> shown = rtf_test::SummaryOf(document);
  ASSERT_EQ(shown[2], "left list lower-alpha/2 #1 \"a)\": \"two a\"{Arial 10}");
  ASSERT_EQ(shown[4], "left list decimal/1 #1: \"again one\"{Arial 10}");

  const std::string rtf = WriteRtf(document).toStdString();
  for (const std::string& form : ListForms(rtf)) {
    QTextDocument read;
    read.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    ReadRtf(QByteArray::fromStdString(form), read);
    EXPECT_EQ(rtf_test::SummaryOf(read), shown) << form;
  }
  EXPECT_TRUE(ContainsSequence(TokensOf(rtf), {"\\li720", "\\ls3", "\\ilvl0"}));
}

// The labels of a document's list items, in order.
QStringList LabelsOf(const QTextDocument& document) {
  QStringList labels;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block.textList() != nullptr) labels << ListItemLabel(block);
  }
  return labels;
}

// A word processor's list of one level: its number format (\levelnfcN),
// its start and its label ("\\'00." for the number and a full stop), and
// `items` paragraphs of it.
std::string WordProcessorList(int number_format, int start, const std::string& label, int items) {
  std::string rtf = "{\\rtf1{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc" +
                    std::to_string(number_format) + "\\levelstartat" + std::to_string(start) +
                    "{\\leveltext\\'02" + label + ";}{\\levelnumbers\\'01;}}\\listid1}}" +
                    "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}";
  for (int i = 0; i < items; ++i)
    rtf += "\\pard\\ls1\\ilvl0\\li720 item\\par ";
  return rtf + "}";
}

// A rich-edit control's list: the first paragraph's numbering group gives
// the kind, the start (none when `start` is 0) and the text after the
// number; the paragraphs after it go on with that numbering.
std::string RichEditList(const std::string& kind, int start, const std::string& after, int items) {
  std::string rtf = "{\\rtf1\\pard{\\*\\pn\\pnlvlbody\\" + kind;
  if (start != 0) rtf += "\\pnstart" + std::to_string(start);
  rtf += "{\\pntxta " + after + "}}\\li720 item\\par ";
  for (int i = 1; i < items; ++i)
    rtf += "item\\par ";
  return rtf + "}";
}

struct TListStartCase {
  const char* name;
  std::string rtf;
  QStringList labels;
};

void PrintTo(const TListStartCase& test_case, std::ostream* out) {
  *out << test_case.name;
}

class RtfListStart : public testing::TestWithParam<TListStartCase> {};

// A list that starts at another number than one shows its numbers from
// there, and is written so that readers of either form read the same.
TEST_P(RtfListStart, ShowsItsNumbersFromItsStartAndWritesThemBack) {
  const TListStartCase& row = GetParam();
  QTextDocument document;
  document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
  ReadRtf(QByteArray::fromStdString(row.rtf), document);
  ASSERT_EQ(LabelsOf(document), row.labels);

  const std::string rtf = WriteRtf(document).toStdString();
  for (const std::string& form : ListForms(rtf)) {
    QTextDocument read;
    read.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    ReadRtf(QByteArray::fromStdString(form), read);
    EXPECT_EQ(LabelsOf(read), row.labels) << form;
    EXPECT_EQ(rtf_test::SummaryOf(read), rtf_test::SummaryOf(document)) << form;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RtfListStart,
    testing::Values(
        TListStartCase{
            "WordProcessorDecimal", WordProcessorList(0, 5, "\\'00.", 3), {"5.", "6.", "7."}},
        TListStartCase{"WordProcessorRoman", WordProcessorList(2, 5, "\\'00.", 2), {"v.", "vi."}},
        TListStartCase{"WordProcessorLetters", WordProcessorList(4, 5, "\\'00)", 2), {"e)", "f)"}},
        TListStartCase{"WordProcessorFromZero", WordProcessorList(0, 0, "\\'00.", 2), {"0.", "1."}},
        TListStartCase{"RichEditDecimal", RichEditList("pndec", 5, ".", 3), {"5.", "6.", "7."}},
        TListStartCase{"RichEditRoman", RichEditList("pnucrm", 5, ".", 2), {"V.", "VI."}},
        TListStartCase{"RichEditLetters", RichEditList("pnlcltr", 5, ")", 2), {"e)", "f)"}}),
    [](const testing::TestParamInfo<TListStartCase>& row) { return row.param.name; });

// The start is written in both forms, and in the text a reader without
// lists shows.
TEST(RtfListStart, IsWrittenInBothForms) {
  QTextDocument document;
  ReadRtf(QByteArray::fromStdString(WordProcessorList(0, 5, "\\'00.", 2)), document);
  const std::vector<std::string> tokens = TokensOfDocument(document);
  EXPECT_TRUE(ContainsSequence(tokens, {"\\levelfollow0", "\\levelstartat5"}));
  EXPECT_TRUE(ContainsSequence(tokens, {"\\pntext", "\\f0", "text 5.", "\\tab"}));
  EXPECT_TRUE(ContainsSequence(tokens, {"\\pnindent0", "\\pnstart5", "\\pndec"}));
  EXPECT_TRUE(ContainsSequence(tokens, {"\\pntext", "\\f0", "text 6.", "\\tab"}));
  EXPECT_TRUE(ContainsSequence(tokens, {"\\pnindent0", "\\pnstart6", "\\pndec"}));
}

// The toolkit numbers every list from one: a list from one stays the
// toolkit's own; one from elsewhere keeps its start and its kind of number
// beside the toolkit's format (rtf_render_test: the toolkit draws no number
// for it).
TEST(RtfListStart, OnlyAListFromElsewhereHasANumberingOfItsOwn) {
  QTextDocument from_one;
  ReadRtf(QByteArray::fromStdString(WordProcessorList(0, 1, "\\'00.", 1)), from_one);
  const QTextList* first = from_one.firstBlock().textList();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(HasOwnNumbering(first->format()));
  EXPECT_EQ(first->format().style(), QTextListFormat::ListDecimal);
  EXPECT_EQ(first->itemText(from_one.firstBlock()), QStringLiteral("1."));

  QTextDocument from_five;
  ReadRtf(QByteArray::fromStdString(WordProcessorList(4, 5, "\\'00.", 1)), from_five);
  const QTextList* fifth = from_five.firstBlock().textList();
  ASSERT_NE(fifth, nullptr);
  EXPECT_TRUE(HasOwnNumbering(fifth->format()));
  EXPECT_EQ(ListStyleOf(fifth->format()), QTextListFormat::ListLowerAlpha);
  EXPECT_EQ(ListStartOf(fifth->format()), 5);
  EXPECT_EQ(ListItemLabel(from_five.firstBlock()), QStringLiteral("e."));
}

// A list that starts at the largest number word processors start lists
// at goes on past it, and reads back so.
TEST(RtfListStart, CountsOnPastTheLargestStartOfWordProcessors) {
  QTextDocument document;
  ReadRtf(QByteArray::fromStdString(WordProcessorList(0, 32767, "\\'00.", 1001)), document);
  const QStringList labels = LabelsOf(document);
  ASSERT_EQ(labels.size(), 1001);
  EXPECT_EQ(labels.back(), QStringLiteral("33767."));
  for (const std::string& form : ListForms(WriteRtf(document).toStdString())) {
    QTextDocument read;
    ReadRtf(QByteArray::fromStdString(form), read);
    EXPECT_EQ(LabelsOf(read), labels);
  }
}

// A long list is read as lists of at most a thousand items (adding to a
// list costs the toolkit time in proportion to its length), each going on
// from the one before: the numbers run on, and are written back so.
TEST(RtfListStart, AListOfThousandsOfItemsCountsOnThroughout) {
  constexpr int kItems = 2500;
  QStringList labels;
  for (int i = 1; i <= kItems; ++i)
    labels << QString::number(i) + QLatin1Char('.');
  for (const std::string& rtf :
       {RichEditList("pndec", 0, ".", kItems), WordProcessorList(0, 1, "\\'00.", kItems)}) {
    QTextDocument document;
    ReadRtf(QByteArray::fromStdString(rtf), document);
    ASSERT_EQ(LabelsOf(document), labels) << rtf.substr(0, 300);
    for (const std::string& form : ListForms(WriteRtf(document).toStdString())) {
      QTextDocument read;
      ReadRtf(QByteArray::fromStdString(form), read);
      EXPECT_EQ(LabelsOf(read), labels) << form.substr(0, 300);
    }
  }
}

struct TEscapeCase {
  const char* name;
  QString text;
  std::vector<std::string> expected;
};

void PrintTo(const TEscapeCase& test_case, std::ostream* out) {
  *out << test_case.name;
}

class RtfWriterEscapes : public testing::TestWithParam<TEscapeCase> {};

TEST_P(RtfWriterEscapes, WritesTheCharacterAsRtf) {
  EXPECT_TRUE(ContainsSequence(TokensOfText(GetParam().text), GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Characters, RtfWriterEscapes,
    testing::Values(
        TEscapeCase{"Windows1252Letter", QStringLiteral("x\u00e9"), {"text x", "hex e9"}},
        TEscapeCase{"Windows1252Euro", QStringLiteral("x\u20ac"), {"text x", "hex 80"}},
        TEscapeCase{
            "Windows1252Quotes", QStringLiteral("\u201cq\u201d"), {"hex 93", "text q", "hex 94"}},
        TEscapeCase{
            "UnicodeWithQuestionMark", QStringLiteral("x\u0416"), {"text x", "\\u1046", "text ?"}},
        TEscapeCase{
            "UnicodeWithBaseLetter", QStringLiteral("x\u0101"), {"text x", "\\u257", "text a"}},
        TEscapeCase{
            "UnicodeAboveSignedRange", QStringLiteral("x\uff21"), {"text x", "\\u-223", "text A"}},
        TEscapeCase{"SurrogatePair",
                    QStringLiteral("x\U0001F600"),
                    {"text x", "\\u-10179", "text ?", "\\u-8704", "text ?"}},
        TEscapeCase{"Backslash", QStringLiteral("a\\b"), {"text a", "text \\", "text b"}},
        TEscapeCase{"Braces", QStringLiteral("{b}"), {"text {", "text b", "text }"}},
        TEscapeCase{"Tab", QStringLiteral("a\tb"), {"text a", "\\tab", "text b"}},
        TEscapeCase{"LineBreak", QStringLiteral("a\u2028b"), {"text a", "\\line", "text b"}},
        TEscapeCase{
            "TextAfterAControlWordKeepsItsBlank", QStringLiteral("\tb c"), {"\\tab", "text b c"}},
        TEscapeCase{"DigitsAfterAControlWord", QStringLiteral("\t12"), {"\\tab", "text 12"}},
        TEscapeCase{"MinusAfterAControlWord", QStringLiteral("\t-5"), {"\\tab", "text -5"}}),
    [](const testing::TestParamInfo<TEscapeCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(RtfWriter, WritesSevenBitTextInShortLines) {
  QString text;
  const QString pieces[] = {QStringLiteral("plain words "), QStringLiteral("caf\u00e9 "),
                            QStringLiteral("\u0416\u0438\u0432 "), QStringLiteral("\U0001F600"),
                            QStringLiteral("{x}\t")};
  for (int i = 0; i < 400; ++i)
    text += pieces[i % 5];
  QTextDocument document;
  QTextCursor(&document).insertText(text);

  const QByteArray rtf = WriteRtf(document);
  EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char c) { return (c & 0x80) == 0; }));
  // A line ends at the first place past a hundred columns where a line end
  // keeps every word whole; no word here takes more than 22 columns of RTF.
  for (const QByteArray& line : rtf.split('\n'))
    EXPECT_LE(line.size(), 125) << line.toStdString();
}

// The stored RTF is searched for what the user types, so each word the
// document shows must stand whole in it: lines are broken only between
// control words or after a blank.
struct TWordsCase {
  const char* name;
  std::function<void(QTextCursor&)> write;
};

void PrintTo(const TWordsCase& test_case, std::ostream* out) {
  *out << test_case.name;
}

class RtfWriterWords : public testing::TestWithParam<TWordsCase> {};

TEST_P(RtfWriterWords, EveryShownWordStandsWholeInTheRtf) {
  QTextDocument document;
  document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
  QTextCursor cursor(&document);
  GetParam().write(cursor);
  const QByteArray rtf = WriteRtf(document);
  const QStringList words =
      document.toPlainText().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  ASSERT_GT(words.size(), 10);
  for (const QString& word : words)
    EXPECT_TRUE(rtf.contains(word.toLatin1())) << word.toStdString() << " in\n"
                                               << rtf.toStdString();
  for (const QByteArray& line : rtf.split('\n'))
    EXPECT_LE(line.size(), 130) << line.toStdString();
}

QString Sentences(int count) {
  QString text;
  for (int i = 0; i < count; ++i)
    text += QStringLiteral("Sentence%1 carries several plainly visible words, ").arg(i);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RtfWriterWords,
    testing::Values(
        TWordsCase{"ALongParagraph", [](QTextCursor& cursor) { cursor.insertText(Sentences(12)); }},
        TWordsCase{"BulletItems",
                   [](QTextCursor& cursor) {
                     cursor.insertText(QStringLiteral("Shopping list for the weekend trip"));
                     cursor.insertBlock();
                     cursor.createList(QTextListFormat::ListDisc);
                     cursor.insertText(QStringLiteral("First bullet item"));
                     cursor.insertBlock();
                     cursor.insertText(QStringLiteral("Second bullet item"));
                     cursor.insertBlock();
                     cursor.insertText(QStringLiteral("Third bullet item"));
                   }},
        TWordsCase{"NumberedItems",
                   [](QTextCursor& cursor) {
                     cursor.createList(QTextListFormat::ListLowerRoman);
                     for (int i = 0; i < 6; ++i) {
                       if (i > 0) cursor.insertBlock();
                       cursor.insertText(QStringLiteral("Numbered entry%1 here").arg(i));
                     }
                   }},
        TWordsCase{"FormattedWords",
                   [](QTextCursor& cursor) {
                     QTextCharFormat format;
                     for (int i = 0; i < 40; ++i) {
                       format.setFontWeight(i % 2 ? QFont::Bold : QFont::Normal);
                       format.setForeground(QColor(i * 6, 0, 0));
                       format.setFontPointSize(9 + i % 5);
                       cursor.insertText(QStringLiteral("word%1 ").arg(i), format);
                     }
                   }},
        TWordsCase{"TabbedColumns",
                   [](QTextCursor& cursor) {
                     for (int i = 0; i < 30; ++i)
                       cursor.insertText(QStringLiteral("column%1\t").arg(i));
                   }}),
    [](const testing::TestParamInfo<TWordsCase>& param_info) {
      return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace ombrel
