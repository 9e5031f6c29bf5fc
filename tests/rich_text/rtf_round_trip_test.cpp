// RTF round trips: small documents with each attribute that RTF carries for
// the program are read, written and read again, and must come back with the
// same text and formatting. Each document's first reading is checked against
// what it says, so that an attribute lost both ways cannot pass.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <string>
#include <vector>

#include "rich_text/rtf_reader.h"
#include "rich_text/rtf_writer.h"
#include "tests/rich_text/rtf_document_summary.h"

namespace ombrel {
namespace {

using rtf_test::SummaryOf;

// The editor's default font.
QFont DefaultFont() {
  // Used as the default font of every document these tests read, so runs that name no family or
  // size come out the same in each reading and in the summaries compared.
  return QFont(QStringLiteral("Arial"), 10);
}

// The head of a document as a rich-edit control writes it.
std::string RichEdit(const std::string& body) {
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 "
         "Arial;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
         "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red0\\green0\\blue255;}"
         "\r\n\\viewkind4\\uc1" +
         body + "}\r\n";
}

// Reads RTF into a fresh document set up like the test's first one, with the same default font, so
// its summary can be compared with a case's expected strings or with another document's summary.
std::vector<std::string> SummaryOfRtf(const QByteArray& rtf) {
  QTextDocument document;
  document.setDefaultFont(DefaultFont());
  ReadRtf(rtf, document);
  return SummaryOf(document);
}

// One case: a name for the test and its printout, the RTF to read, and the summary its first
// reading must give, which the reading of the written RTF must give too.
struct TRoundTripCase {
  const char* name;
  std::string rtf;
  std::vector<std::string> expected;
};

// The cases sit in a function-local static that is built on the first call, so the reference
// returned stays valid for as long as the parameterised tests read it.
const std::vector<TRoundTripCase>& RoundTripCases() {
  // The expected numbers follow RTF's units. Sizes are in half points, so \fs37 gives 18.5.
  // Indents, spacing and tab stops are in twips, divided by 15 to give pixels, so \li720 gives
  // left 48, \fi-240 gives first -16 and \tx5760 gives a stop at 384. Where a colour table has no
  // empty first entry, \cf0 picks its first colour, navy.
  static const std::vector<TRoundTripCase> cases = {
      {"FontsFromTheFontTable",
       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fprq2"
       "\\fcharset0 Times New Roman;}{\\f2\\fmodern\\fprq1\\fcharset0 Courier New;}{\\f3\\fnil "
       "Gentium Book;}}\\pard\\f0\\fs20 sans \\f1 serif \\f2 mono \\f3 other\\par}",
       {"left: \"sans \"{Arial 10} \"serif \"{Times New Roman 10} \"mono \"{Courier New 10} "
        "\"other\"{Gentium Book 10}"}},
      {"SizesInHalfPoints",
       RichEdit("\\pard\\f0\\fs14 seven \\fs20 ten \\fs37 half \\fs144 big\\par"),
       {"left: \"seven \"{Arial 7} \"ten \"{Arial 10} \"half \"{Arial 18.5} \"big\"{Arial 72}"}},
      {"BoldItalicUnderlineOnAndOff",
       RichEdit("\\pard\\f0\\fs20 plain \\b bold \\i both\\b0  italic\\i0  \\ul under\\ulnone  "
                "\\ul\\b mix\\plain\\f0\\fs20  reset \\ul zero\\ul0  \\uldb double\\ul0\\par"),
       {"left: \"plain \"{Arial 10} \"bold \"{Arial 10 b} \"both\"{Arial 10 b i} \" italic\"{Arial "
        "10 i} \" \"{Arial 10} \"under\"{Arial 10 u} \" \"{Arial 10} \"mix\"{Arial 10 b u} \" "
        "reset \"{Arial 10} \"zero\"{Arial 10 u} \" \"{Arial 10} \"double\"{Arial 10 u}"}},
      {"StrikeSuperscriptSubscript",
       RichEdit("\\pard\\f0\\fs20 \\strike gone\\strike0  x\\super 2\\nosupersub  H\\sub 2"
                "\\nosupersub O\\par"),
       {"left: \"gone\"{Arial 10 s} \" x\"{Arial 10} \"2\"{Arial 10 sup} \" H\"{Arial 10} "
        "\"2\"{Arial 10 sub} \"O\"{Arial 10}"}},
      // Word processors raise and lower text by half points (\upN, \dnN).
      {"RaisedAndLoweredText",
       RichEdit("\\pard\\f0\\fs20 H{\\*\\updnprop8000}\\dn2 2\\dn0 O x\\up7 2\\up0  e\\up "
                "x\\par"),
       {"left: \"H\"{Arial 10} \"2\"{Arial 10 sub} \"O x\"{Arial 10} \"2\"{Arial 10 sup} "
        "\" e\"{Arial 10} \"x\"{Arial 10 sup}"}},
      {"ColoursFromTheColourTable",
       RichEdit("\\pard\\f0\\fs20\\cf1 red \\cf2 green \\cf0 auto \\cf3\\highlight2 blue on "
                "green\\highlight0\\cf0\\par"),
       {"left: \"red \"{Arial 10 #ff0000} \"green \"{Arial 10 #008000} \"auto \"{Arial 10} "
        "\"blue on green\"{Arial 10 #0000ff on #008000}"}},
      {"ColourTableWithoutAutomaticEntry",
       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl\\red0\\green0\\blue128;\\red255"
       "\\green255\\blue0;}\\pard\\f0\\fs20\\cf0 navy \\cf1 yellow\\par}",
       {"left: \"navy \"{Arial 10 #000080} \"yellow\"{Arial 10 #ffff00}"}},
      {"Alignment",
       RichEdit("\\pard\\ql\\f0\\fs20 left\\par\\pard\\qc centre\\par\\pard\\qr right\\par"
                "\\pard\\qj justified\\par\\qc kept without pard\\par"),
       {"left: \"left\"{Arial 10}", "centre: \"centre\"{Arial 10}", "right: \"right\"{Arial 10}",
        "justify: \"justified\"{Arial 10}", "centre: \"kept without pard\"{Arial 10}"}},
      {"RichEditBullets",
       RichEdit(
           "\\pard\\f0\\fs20 Intro\\par\r\n"
           "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
           "\\fi-360\\li720 one\\par\r\n{\\pntext\\f1\\'B7\\tab}two\\par\r\n\\pard after\\par"),
       {"left: \"Intro\"{Arial 10}", "left list disc/1 #1: \"one\"{Arial 10}",
        "left list disc/1 #2: \"two\"{Arial 10}", "left: \"after\"{Arial 10}"}},
      {"NumberedAndNestedLists",
       RichEdit("\\pard{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec"
                "{\\pntxta.}}\\fi-360\\li720\\f0\\fs20 first\\par{\\pntext\\f0 2.\\tab}second\\par"
                "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
                "\\fi-360\\li1440 nested\\par\\pard{\\pntext\\f0 a.\\tab}{\\*\\pn\\pnlvlbody"
                "\\pnlcltr{\\pntxta.}}\\fi-360\\li720 letter\\par"),
       {"left list decimal/1 #1: \"first\"{Arial 10}",
        "left list decimal/1 #2: \"second\"{Arial 10}", "left list disc/2 #1: \"nested\"{Arial 10}",
        "left list lower-alpha/1 #1: \"letter\"{Arial 10}"}},
      {"WordProcessorListsGoOnCountingAfterAnInterruption",
       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\*\\listtable{\\list\\listtemplateid7"
       "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
       "{\\listlevel\\levelnfc2\\levelstartat1{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}}"
       "\\listid42}}{\\*\\listoverridetable{\\listoverride\\listid42\\listoverridecount0\\ls1}}"
       "\\pard\\ls1\\ilvl0\\f0\\fs20 one\\par two\\par\\pard\\ls1\\ilvl1 sub\\par\\pard note\\par"
       "\\pard\\ls1\\ilvl0 three\\par}",
       {"left list decimal/1 #1: \"one\"{Arial 10}", "left list decimal/1 #2: \"two\"{Arial 10}",
        "left list lower-roman/2 #1: \"sub\"{Arial 10}", "left: \"note\"{Arial 10}",
        "left list decimal/1 #3: \"three\"{Arial 10}"}},
      // Labels of word processors' lists: the text around the number, the
      // numbers of the levels above ("2.1."), and each level counting again
      // under each item above it.
      {"WordProcessorListLabels",
       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\*\\listtable{\\list\\listtemplateid7"
       "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\leveltemplateid9\\'02\\'00);}"
       "{\\levelnumbers\\'01;}}{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'04\\'00.\\'01.;"
       "}"
       "{\\levelnumbers\\'01\\'03;}}{\\listlevel\\levelnfc4{\\leveltext\\'03(\\'02);}}\\listid42}}"
       "{\\*\\listoverridetable{\\listoverride\\listid42\\listoverridecount0\\ls1}}"
       "\\pard\\ls1\\ilvl0"
       "\\f0\\fs20 one\\par two\\par\\pard\\ls1\\ilvl1 two one\\par two two\\par\\pard\\ls1\\ilvl2 "
       "letter\\par\\pard\\ls1\\ilvl0 three\\par\\pard\\ls1\\ilvl1 three one\\par}",
       {"left list decimal/1 #1 \"1)\": \"one\"{Arial 10}",
        "left list decimal/1 #2 \"2)\": \"two\"{Arial 10}",
        "left list decimal/2 #1 \"2.1.\": \"two one\"{Arial 10}",
        "left list decimal/2 #2 \"2.2.\": \"two two\"{Arial 10}",
        "left list lower-alpha/3 #1 \"(a)\": \"letter\"{Arial 10}",
        "left list decimal/1 #3 \"3)\": \"three\"{Arial 10}",
        "left list decimal/2 #1 \"3.1.\": \"three one\"{Arial 10}"}},
      {"TabsAndLineBreaks",
       RichEdit("\\pard\\f0\\fs20 a\\tab b\\line c\\par d\\par"),
       {"left: \"a\\tb\\nc\"{Arial 10}", "left: \"d\"{Arial 10}"}},
      {"Windows1252Characters",
       RichEdit(
           "\\pard\\f0\\fs20 caf\\'e9 \\'80 5 \\'93quoted\\'94 na\\'efve \\'9c \xe9t\xe9\\par"),
       {"left: \"café € 5 “quoted” naïve œ été\"{Arial 10}"}},
      {"UnicodeWithFallbacks",
       RichEdit("\\pard\\f0\\fs20\\u1046?\\u1080?\\u1074? \\u8364? \\u-10179?\\u-8704? "
                "\\uc0\\u945\\u946  \\uc2\\u26085\\'93\\'fa\\u26412\\'96\\'7b done\\par"),
       {"left: \"Жив € 😀 αβ 日本 done\"{Arial 10}"}},
      {"EscapesAndSymbols",
       RichEdit("\\pard\\f0\\fs20 back\\\\slash \\{braces\\} \\~nbsp opt\\-hyphen non\\_break"
                "\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\par"),
       {"left: \"back\\slash {braces} \u00a0nbsp opt\u00adhyphen non\u2011break—–•‘’“”\"{Arial "
        "10}"}},
      // Word processors give character backgrounds as a shading pattern's
      // colour, \chcbpat, with a clear pattern.
      {"CharacterBackgrounds",
       RichEdit("\\pard\\f0\\fs20{\\cf3\\chcbpat1\\chshdng0 blue on red}"
                "{\\cf0\\cb2 on green} plain\\par"),
       {"left: \"blue on red\"{Arial 10 #0000ff on #ff0000} \"on green\"{Arial 10 on #008000} "
        "\" plain\"{Arial 10}"}},
      {"IndentsAndSpacing",
       RichEdit("\\pard\\li720\\ri360\\fi-240\\sb120\\sa240\\f0\\fs20 indented\\par\\pard\\li1440 "
                "deeper\\par"),
       {"left left 48 first -16 right 24 before 8 after 16: \"indented\"{Arial 10}",
        "left left 96: \"deeper\"{Arial 10}"}},
      // Tab stops of each kind (a leader is not kept); \pard clears them.
      {"TabStops",
       RichEdit("\\pard\\tx1440\\tqr\\tldot\\tx5760\\tqc\\tx3600\\tqdec\\tx7200\\f0\\fs20 "
                "name\\tab centre\\tab right\\tab 1.5\\par\\pard plain\\tab column\\par"),
       {"left tab 96 tab r384 tab c240 tab d480: \"name\\tcentre\\tright\\t1.5\"{Arial 10}",
        "left: \"plain\\tcolumn\"{Arial 10}"}},
      {"EmptyParagraphs",
       RichEdit("\\pard\\f0\\fs20 one\\par\\par\\fs40\\par three\\par"),
       {"left: \"one\"{Arial 10}", "left:", "left:", "left: \"three\"{Arial 20}"}},
      {"FontNamesAndTextInOtherCodePages",
       "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil"
       "\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}{\\f2\\froman\\fcharset204 Times "
       "New Roman Cyr;}}\\pard\\f1\\fs20 \\'93\\'fa\\'96\\'7b\\f2  \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2"
       "\\par}",
       {"left: \"日本\"{ＭＳ 明朝 10} \" Привет\"{Times New Roman Cyr 10}"}},
  };
  return cases;
}

// googletest finds this by argument-dependent lookup and prints only the case's name for a failing
// parameter, not the bytes of the whole struct.
void PrintTo(const TRoundTripCase& test_case, std::ostream* out) {
  *out << test_case.name;
}

class RtfRoundTrip : public testing::TestWithParam<TRoundTripCase> {};

// Three checks in turn: the first reading against the case's summary, a reading of the writer's
// output against the same summary, and the writer's output on that second reading against its
// first output, byte for byte.
TEST_P(RtfRoundTrip, ReadsAndWritesBackTheSameFormatting) {
  const TRoundTripCase& test_case = GetParam();
  QTextDocument first;
  first.setDefaultFont(DefaultFont());
  ReadRtf(QByteArray::fromStdString(test_case.rtf), first);
  // ASSERT rather than EXPECT: if the first reading is already wrong, the test stops here, before
  // the writer runs on a document that does not hold what the case expects.
  ASSERT_EQ(SummaryOf(first), test_case.expected);

  const QByteArray written = WriteRtf(first);
  // The written RTF goes into the failure message, so a mismatch shows what the writer produced.
  EXPECT_EQ(SummaryOfRtf(written), test_case.expected) << written.toStdString();

  // Writing what was read back gives the same RTF again.
  QTextDocument second;
  second.setDefaultFont(DefaultFont());
  ReadRtf(written, second);
  // Compared as std::string so that a failure prints both RTF texts readably. Equal output shows
  // that writing what was read gives the same bytes after one pass.
  EXPECT_EQ(WriteRtf(second).toStdString(), written.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Documents, RtfRoundTrip, testing::ValuesIn(RoundTripCases()),
                         [](const testing::TestParamInfo<TRoundTripCase>& param_info) {
                           // The case's name becomes the test's name. googletest requires test
                           // names to be unique within the suite and made only of letters, digits
                           // and underscores, so any new case needs a name that meets these rules.
                           return std::string(param_info.param.name);
                         });

// The distance between default tab stops (\deftab) is the document's; a
// document that gives none has the toolkit's, which the writer writes.
TEST(RtfRoundTripTabs, TheDefaultTabDistanceIsReadAndWritten) {
  QTextDocument document;
  document.setDefaultFont(DefaultFont());
  // Taken from the fresh document before any RTF is read, so it is the toolkit's own default and
  // not a value left behind by a reading.
  const qreal toolkit_default = document.defaultTextOption().tabStopDistance();
  ReadRtf("{\\rtf1\\ansi\\deftab720 a\\tab b\\par}", document);
  // \deftab720 is 720 twips, half an inch; at 15 twips to the pixel that is 48 pixels.
  EXPECT_EQ(document.defaultTextOption().tabStopDistance(), 48);
  EXPECT_TRUE(WriteRtf(document).contains("\\deftab720")) << WriteRtf(document).toStdString();
  // The same document is read again, this time from RTF with no \deftab, so the check below also
  // shows that a reading does not keep the 48 from the reading before.
  ReadRtf("{\\rtf1\\ansi a\\tab b\\par}", document);
  EXPECT_EQ(document.defaultTextOption().tabStopDistance(), toolkit_default);
  // Pixels go back to twips by multiplying by 15 and rounding: a toolkit default of 80 pixels, for
  // example, would have to appear as \deftab1200.
  EXPECT_TRUE(WriteRtf(document).contains(QByteArray("\\deftab") +
                                          QByteArray::number(qRound(toolkit_default * 15))));
}

TEST(RtfRoundTripLists, ConsecutiveBulletsAreOneList) {
  QTextDocument document;
  // The \pard before "gap" ends the first list. The \pn group at "three" has no bullet text and no
  // first-line indent, yet it still has to start a list.
  ReadRtf(QByteArray::fromStdString(
              RichEdit("\\pard{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'B7}}\\fi-360\\li720 one\\par "
                       "two\\par\\pard gap\\par{\\*\\pn\\pnlvlblt\\pnf1}\\li720 three\\par")),
          document);
  // Four blocks: one, two, gap and three, each ended by its \par.
  ASSERT_EQ(document.blockCount(), 4);
  const QTextBlock one = document.begin();
  const QTextBlock two = one.next();
  const QTextBlock three = two.next().next();
  ASSERT_NE(one.textList(), nullptr);
  EXPECT_EQ(one.textList(), two.textList());
  ASSERT_NE(three.textList(), nullptr);
  // The paragraph between them, which is in no list, keeps "three" out of the first list, even
  // though both lists are the same bullet kind.
  EXPECT_NE(three.textList(), one.textList());
}

// A document made the way the editor makes one, with every attribute the
// toolbar sets, is written and read back unchanged.
TEST(RtfRoundTripEditor, DocumentBuiltWithACursor) {
  QTextDocument document;
  document.setDefaultFont(DefaultFont());
  // The cursor starts on the empty document, and each insert below leaves it at the end of what
  // was inserted.
  QTextCursor cursor(&document);

  QTextCharFormat plain;
  cursor.insertText(QStringLiteral("Plain "), plain);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  cursor.insertText(QStringLiteral("bold "), bold);
  QTextCharFormat italic_underline;
  italic_underline.setFontItalic(true);
  italic_underline.setFontUnderline(true);
  cursor.insertText(QStringLiteral("italic underlined "), italic_underline);
  QTextCharFormat serif;
  serif.setFontFamilies({QStringLiteral("Times New Roman")});
  serif.setFontPointSize(14);
  serif.setForeground(QColor(200, 30, 40));
  cursor.insertText(QStringLiteral("red serif"), serif);
  // A tab and QChar::LineSeparator, the toolkit's line break inside a paragraph, so the writer
  // must keep both inside one block.
  cursor.insertText(QStringLiteral("\ta") + QChar(QChar::LineSeparator) + QStringLiteral("b"),
                    plain);

  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  cursor.insertBlock(centred, plain);
  // Non-ASCII text from several scripts, a character outside the Basic Multilingual Plane, and the
  // braces and backslash that RTF must escape.
  cursor.insertText(QStringLiteral("café € Привет 😀 {braces} back\\slash"), plain);
  QTextBlockFormat right;
  right.setAlignment(Qt::AlignRight);
  cursor.insertBlock(right, plain);
  QTextCharFormat big;
  big.setFontPointSize(24);
  big.setFontFamilies({QStringLiteral("Courier New")});
  cursor.insertText(QStringLiteral("right"), big);

  cursor.insertBlock(QTextBlockFormat(), plain);
  // createList makes the block the cursor is in the first item of a new disc list. insertBlock()
  // with no arguments then takes this block's format, so "bullet two" stays in the same list.
  cursor.createList(QTextListFormat::ListDisc);
  cursor.insertText(QStringLiteral("bullet one"), plain);
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("bullet two"), plain);
  // A default QTextBlockFormat is passed instead of the current block's format, so the next block
  // starts from plain paragraph settings before createList makes it a decimal list of its own.
  cursor.insertBlock(QTextBlockFormat(), plain);
  cursor.createList(QTextListFormat::ListDecimal);
  cursor.insertText(QStringLiteral("number one"), plain);
  cursor.insertBlock(QTextBlockFormat(), plain);
  cursor.insertText(QStringLiteral("last"), plain);

  const QByteArray written = WriteRtf(document);
  // The expected summary is taken from the cursor-built document itself, so any toolbar attribute
  // lost in one write and read shows up as a difference.
  EXPECT_EQ(SummaryOfRtf(written), SummaryOf(document)) << written.toStdString();
}

}  // namespace
}  // namespace ombrel
