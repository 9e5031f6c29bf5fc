// Inputs that are not proper RTF, or that push its limits, load without
// harm and give the text a reader can make of them. Text that is not RTF at
// all loads as plain text.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <string>

#include "rich_text/list_numbering.h"
#include "rich_text/rtf_reader.h"
#include "rich_text/rtf_writer.h"

namespace ombrel {
namespace {

struct TNastyCase {
  const char* name;
  std::string input;
  QString expected;  // the document's plain text
};

void PrintTo(const TNastyCase& test_case, std::ostream* out) {
  *out << test_case.name;
}

std::string Repeated(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += piece;
  return text;
}

class RtfRobustness : public testing::TestWithParam<TNastyCase> {};

TEST_P(RtfRobustness, LoadsTheTextThatCanBeRead) {
  QTextDocument document;
  ReadRtf(QByteArray::fromStdString(GetParam().input), document);
  EXPECT_EQ(document.toPlainText(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RtfRobustness,
    testing::Values(
        TNastyCase{"DeepNesting",
                   "{\\rtf1 " + Repeated("{", 100000) + "deep" + Repeated("}", 100000) + " after}",
                   QStringLiteral("deep after")},
        TNastyCase{"DeepNestingNeverClosed", "{\\rtf1 a" + Repeated("{\\b ", 100000) + "b",
                   QStringLiteral("ab")},
        TNastyCase{
            "DeepSkippedGroups",
            "{\\rtf1 a" + Repeated("{\\*\\x ", 50000) + "hidden" + Repeated("}", 50000) + "b}",
            QStringLiteral("ab")},
        TNastyCase{"TextAfterTheDocumentsEnd", "{\\rtf1 a}}}}b{c}", QStringLiteral("a")},
        TNastyCase{"TruncatedControlWord", "{\\rtf1 abc\\b", QStringLiteral("abc")},
        TNastyCase{"TruncatedEscape", "{\\rtf1 abc\\", QStringLiteral("abc")},
        TNastyCase{"TruncatedHexByte", "{\\rtf1 abc\\'e", QStringLiteral("abc")},
        TNastyCase{"TruncatedDestination", "{\\rtf1 a{\\*\\pn\\pnlvlblt{\\pntxtb",
                   QStringLiteral("a")},
        TNastyCase{"TruncatedFontTable", "{\\rtf1{\\fonttbl{\\f0 Ari", QString()},
        TNastyCase{"BinaryPastTheEnd", "{\\rtf1 a\\bin999999999 xyz", QStringLiteral("a")},
        TNastyCase{"BinaryHoldingBraces", "{\\rtf1 a\\bin3 }}}b}", QStringLiteral("ab")},
        TNastyCase{"HugeNumbers",
                   "{\\rtf1\\fs99999999999999999999 big \\fs-5 small \\li-99999999999"
                   "\\fi99999999999\\sb99999999999 x\\par}",
                   QStringLiteral("big small x")},
        TNastyCase{"HugeUnicodeValues", "{\\rtf1 a\\u99999999999 b\\u-99999999999 c}",
                   QStringLiteral("a\ufffd\ufffd")},
        TNastyCase{"HugeFallbackLength", "{\\rtf1\\uc99999999999 \\u233 abcdef}",
                   QStringLiteral("\u00e9")},
        TNastyCase{"FallbackEndsAtABrace", "{\\rtf1\\uc5 \\u233 ab}cd", QStringLiteral("\u00e9")},
        TNastyCase{"LoneSurrogates", "{\\rtf1 a\\u-10179?b\\u-8704?c}",
                   QStringLiteral("a\ufffdb\ufffdc")},
        TNastyCase{"ControlBytes",
                   std::string("{\\rtf1 a") + '\0' +
                       "b\x01"
                       "c\td\x7f}",
                   QStringLiteral("abc\td\x7f")},
        TNastyCase{"DocumentStructureCharacters", "{\\rtf1 a\\u-4?b\\u-560?c\\u8233?d}",
                   QStringLiteral("a\ufffdb\ufffdc\nd")},
        TNastyCase{"LongControlWord", "{\\rtf1 a\\" + std::string(100000, 'x') + " b}",
                   QStringLiteral("ab")},
        TNastyCase{"ManyParagraphs", "{\\rtf1 " + Repeated("\\par ", 100000) + "}",
                   QString(99999, QLatin1Char('\n'))},
        TNastyCase{"LongFontName",
                   "{\\rtf1{\\fonttbl{\\f0 " + std::string(100000, 'n') + "}}\\f0 x}",
                   QStringLiteral("x")},
        TNastyCase{"ManyColours",
                   "{\\rtf1{\\colortbl" + Repeated(";", 100000) + "}\\cf99999 x\\cf-7 y}",
                   QStringLiteral("xy")},
        TNastyCase{"BadTableNumbers",
                   "{\\rtf1{\\fonttbl{\\f-5 Bad;}}\\f-5 x\\ls-3\\ilvl99999 y\\par"
                   "\\ls2147483647 z\\par}",
                   QStringLiteral("xy\nz")},
        TNastyCase{"UnknownCodePage", "{\\rtf1\\ansicpg99999 caf\\'e9}",
                   QStringLiteral("caf\u00e9")},
        TNastyCase{"OnlyTheHeader", "{\\rtf", QString()},
        TNastyCase{"NotRtf", "not rtf {\\b x}", QStringLiteral("not rtf {\\b x}")},
        TNastyCase{"PlainWindows1252Text", "caf\xe9\r\nline", QStringLiteral("caf\u00e9\nline")},
        TNastyCase{"PlainUtf8Text", "caf\xc3\xa9\rline", QStringLiteral("caf\u00e9\nline")},
        TNastyCase{"Empty", "", QString()}),
    [](const testing::TestParamInfo<TNastyCase>& param_info) {
      return std::string(param_info.param.name);
    });

// Sizes, indents and list levels from the text stay within what a page can show.
TEST(RtfRobustnessLimits, ValuesFromTheTextAreBounded) {
  QTextDocument document;
  ReadRtf(QByteArrayLiteral("{\\rtf1\\fs99999999999 big\\par\\pard\\fs0 small\\par"
                            "\\pard\\li99999999999\\ri-99999999999\\fi-99999999999 wide\\par"
                            "\\pard\\ls1\\ilvl99999 deep\\par}"),
          document);
  ASSERT_EQ(document.blockCount(), 4);
  const QTextBlock big = document.begin();
  const QTextBlock small = big.next();
  const QTextBlock wide = small.next();
  const QTextBlock deep = wide.next();
  EXPECT_EQ(big.begin().fragment().charFormat().fontPointSize(), 1638);
  EXPECT_EQ(small.begin().fragment().charFormat().fontPointSize(), 1);
  // 22 inches at 96 pixels to the inch.
  EXPECT_EQ(wide.blockFormat().leftMargin(), 2112);
  EXPECT_EQ(wide.blockFormat().rightMargin(), -2112);
  EXPECT_EQ(wide.blockFormat().textIndent(), -2112);
  ASSERT_NE(deep.textList(), nullptr);
  EXPECT_EQ(deep.textList()->format().indent(), 9);
}

// A list holds at most a thousand paragraphs; the next paragraph starts a
// new list, which goes on counting.
TEST(RtfRobustnessLimits, VeryLongListsAreSplit) {
  QTextDocument document;
  ReadRtf(
      QByteArray::fromStdString(
          "{\\rtf1 " + Repeated("\\pard{\\*\\pn\\pnlvlbody\\pndec}\\li720 x\\par ", 1001) + "}"),
      document);
  ASSERT_EQ(document.blockCount(), 1001);
  const QTextList* first = document.firstBlock().textList();
  const QTextList* last = document.lastBlock().textList();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(first->count(), 1000);
  EXPECT_EQ(last->count(), 1);
  EXPECT_EQ(document.lastBlock().previous().textList(), first);
  EXPECT_EQ(ListItemLabel(document.lastBlock().previous()), QStringLiteral("1000."));
  EXPECT_EQ(ListItemLabel(document.lastBlock()), QStringLiteral("1001."));
}

// A control character in the text around a list's number is not written,
// a tab is written as a blank, and the length the list table gives that text
// counts what is written: what is read back is written the same ever after.
// (Found by the fuzzer: a length counting a dropped character, or a tab the
// reader does not count, took the closing ';' into the text, one more each
// time it was read and written.)
TEST(RtfRobustnessLimits, ControlCharactersAroundAListNumberDoNotShiftItsText) {
  QTextDocument document;
  QTextCursor cursor(&document);
  QTextListFormat format;
  format.setStyle(QTextListFormat::ListLowerAlpha);
  format.setNumberPrefix(QStringLiteral("\x01("));
  format.setNumberSuffix(QStringLiteral("\x0e)\t"));
  cursor.insertList(NumberedFrom(format, 5));
  cursor.insertText(QStringLiteral("item"));
  QTextDocument read;
  ReadRtf(WriteRtf(document), read);
  EXPECT_EQ(ListItemLabel(read.lastBlock()), QStringLiteral("(e) "));
  const QByteArray written = WriteRtf(read);
  QTextDocument read_again;
  ReadRtf(written, read_again);
  EXPECT_EQ(ListItemLabel(read_again.lastBlock()), QStringLiteral("(e) "));
  EXPECT_EQ(WriteRtf(read_again), written);
}

// The font table keeps a thousand fonts; text in a font beyond them names no
// family and shows in the document's default font.
TEST(RtfRobustnessLimits, VeryLargeFontTablesAreCut) {
  std::string fonts;
  for (int i = 0; i <= 1000; ++i)
    fonts += "{\\f" + std::to_string(i) + " Font" + std::to_string(i) + ";}";
  QTextDocument document;
  ReadRtf(QByteArray::fromStdString("{\\rtf1{\\fonttbl" + fonts + "}\\f999 kept\\f1000  cut}"),
          document);
  const QTextBlock block = document.firstBlock();
  ASSERT_EQ(block.text(), QStringLiteral("kept cut"));
  auto fragment = block.begin();
  EXPECT_EQ(fragment.fragment().charFormat().fontFamilies().toStringList(),
            QStringList{QStringLiteral("Font999")});
  ++fragment;
  ASSERT_FALSE(fragment.atEnd());
  EXPECT_FALSE(fragment.fragment().charFormat().hasProperty(QTextFormat::FontFamilies));
}

}  // namespace
}  // namespace ombrel
