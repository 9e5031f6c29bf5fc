// RTF written by other programs, in rtf_samples/: a word processor's report
// (many fonts, a style sheet, an information group, list tables, fields,
// footnotes, a picture, a table, headers and footers, many \* groups), an
// office suite's notes (its own list tables, highlight, sub- and
// strike-through, a monospaced run), an old editor's Macintosh text and a
// rich-edit control's Cyrillic note. Each is read with the right text and
// attributes, and survives being written and read again.
#include <gtest/gtest.h>

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <string>

#include "tests/ui/rtf_document_summary.h"
#include "ui/rtf_reader.h"
#include "ui/rtf_writer.h"

namespace ombrel {
namespace {

// Joins the build-supplied RTF_SAMPLES_DIR with the sample's name. A file that cannot be opened
// records a non-fatal failure instead of stopping, so the test still runs and its checks then fail
// on whatever readAll gives back.
QByteArray ReadSample(const char* name) {
  QFile file(QStringLiteral(RTF_SAMPLES_DIR "/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "cannot open sample " << name;
  return file.readAll();
}

// Wraps a UTF-16 literal as a QString, so expectations with Cyrillic, Greek, CJK or an emoji (a
// surrogate pair in UTF-16) compare exactly, whatever encoding the narrow literals would have.
QString Text(const char16_t* text) {
  return QString::fromUtf16(text);
}

// Each test loads one sample into document_ and finds paragraphs and runs by their text, not by
// position, so the checks hold however the reader numbers or splits blocks.
class RtfForeign : public testing::Test {
 protected:
  void Load(const char* name) {
    // Set before reading, so this fixture starts from the same base font that the round-trip test
    // gives both of its documents.
    document_.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    ReadRtf(ReadSample(name), document_);
  }

  // One entry per block, in document order. An empty paragraph gives an empty string, which is why
  // some expected lists hold QString().
  QStringList Paragraphs() const {
    QStringList paragraphs;
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next())
      paragraphs << block.text();
    return paragraphs;
  }

  // Returns the first paragraph whose text contains `text`, case-sensitively. For example, "Idea"
  // skips "Quarterly ideas" and stops at "Idea\tOwner\t". On a miss it records a failure and
  // returns an invalid block.
  QTextBlock BlockWith(const QString& text) const {
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
      if (block.text().contains(text)) return block;
    }
    ADD_FAILURE() << "no paragraph holds " << text.toStdString();
    return {};
  }

  // The format of the run that holds all of `text`.
  QTextCharFormat FormatOf(const QString& text) const {
    // Looks only inside the first paragraph that matches. Each fragment carries a single format,
    // so this succeeds only when all of `text` lies within one fragment. On a miss the default
    // format comes back and the caller's checks fail.
    const QTextBlock block = BlockWith(text);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (it.fragment().text().contains(text)) return it.fragment().charFormat();
    }
    ADD_FAILURE() << "no run holds all of " << text.toStdString();
    return {};
  }

  // The first listed family, or an empty string when the run names none, so a run without a family
  // fails a family check instead of passing as the default font.
  static QString FamilyOf(const QTextCharFormat& format) {
    return format.fontFamilies().toStringList().value(0);
  }

  // "auto" marks a run with no foreground brush, kept apart from one set explicitly to black.
  // name() gives lowercase "#rrggbb", which is the form every expected colour uses.
  static QString ColorOf(const QTextCharFormat& format) {
    return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color().name()
                                                            : QStringLiteral("auto");
  }

  // "disc/1 #2": the list's kind, level and the paragraph's number; "none".
  std::string ListOf(const QString& text) const {
    // Paragraphs outside any list give "none". The list format's indent stands for the level, and
    // itemNumber counts from zero, so "Second point", the second item of a level-1 bullet list,
    // gives "disc/1 #2". List styles other than disc and decimal all report "other".
    const QTextBlock block = BlockWith(text);
    const QTextList* list = block.textList();
    if (list == nullptr) return "none";
    const char* kind = list->format().style() == QTextListFormat::ListDisc      ? "disc"
                       : list->format().style() == QTextListFormat::ListDecimal ? "decimal"
                                                                                : "other";
    return std::string(kind) + "/" + std::to_string(list->format().indent()) + " #" +
           std::to_string(list->itemNumber(block) + 1);
  }

  QTextDocument document_;
};

// Table rows are expected as their cells joined by tabs, with a trailing tab, and one empty
// paragraph is expected between the lists and the table.
TEST_F(RtfForeign, WordProcessorReportKeepsOnlyTheBodyText) {
  Load("report.rtf");
  EXPECT_EQ(
      Paragraphs(),
      QStringList({Text(u"Quarterly ideas"),
                   Text(u"The plan has three parts at 12€ each: bold, italic and underlined "
                        u"words, a link to the plan and a note."),
                   Text(u"First point"), Text(u"Second point"), Text(u"Sub point"),
                   Text(u"Gather notes"), Text(u"Sort them"), QString(), Text(u"Idea\tOwner\t"),
                   Text(u"Plan\tA. Writer\t"), Text(u"Thanks – Петр αβγ…")}));
  // Headers, footers, footnotes, field instructions, hidden text, the style
  // sheet, the information group and the binary groups are not text.
  const QString text = document_.toPlainText();
  // Each string must occur nowhere in the whole document's plain text. The string is streamed into
  // the failure so the message names which one leaked through.
  for (const char* absent : {"Running header", "Page", "HYPERLINK", "Footnote", "hidden", "Normal",
                             "Planning", "Example Ltd", "504b03", "Default Paragraph"}) {
    EXPECT_FALSE(text.contains(QLatin1String(absent))) << absent;
  }
}

TEST_F(RtfForeign, WordProcessorReportFormatting) {
  Load("report.rtf");
  const QTextCharFormat heading = FormatOf(Text(u"Quarterly ideas"));
  EXPECT_EQ(FamilyOf(heading), Text(u"Calibri Light"));
  EXPECT_EQ(heading.fontPointSize(), 16);
  EXPECT_EQ(heading.fontWeight(), QFont::Bold);
  EXPECT_EQ(ColorOf(heading), Text(u"#ff0000"));
  // Alignment is a paragraph property, so it is read from the block format, not the run.
  EXPECT_EQ(BlockWith(Text(u"Quarterly ideas")).blockFormat().alignment(), Qt::AlignHCenter);

  const QTextCharFormat body = FormatOf(Text(u"The plan"));
  EXPECT_EQ(FamilyOf(body), Text(u"Calibri"));
  EXPECT_EQ(body.fontPointSize(), 11);
  EXPECT_EQ(body.fontWeight(), QFont::Normal);
  EXPECT_EQ(ColorOf(body), Text(u"auto"));
  // These three words sit in the body paragraph, and FormatOf takes the first run in it that
  // contains each word.
  EXPECT_EQ(FormatOf(Text(u"bold")).fontWeight(), QFont::Bold);
  EXPECT_TRUE(FormatOf(Text(u"italic")).fontItalic());
  EXPECT_TRUE(FormatOf(Text(u"underlined")).fontUnderline());
  const QTextCharFormat link = FormatOf(Text(u"link to the plan"));
  EXPECT_TRUE(link.fontUnderline());
  EXPECT_EQ(ColorOf(link), Text(u"#0563c1"));

  EXPECT_EQ(BlockWith(Text(u"Thanks")).blockFormat().alignment(), Qt::AlignRight);
  // One paragraph holds runs in different families, and FormatOf tells them apart only by their
  // text.
  EXPECT_EQ(FamilyOf(FormatOf(Text(u"Петр"))), Text(u"Times New Roman Cyr"));
  EXPECT_EQ(FamilyOf(FormatOf(Text(u"αβγ"))), Text(u"Times New Roman Greek"));
}

TEST_F(RtfForeign, WordProcessorReportLists) {
  Load("report.rtf");
  EXPECT_EQ(ListOf(Text(u"First point")), "disc/1 #1");
  EXPECT_EQ(ListOf(Text(u"Second point")), "disc/1 #2");
  EXPECT_EQ(ListOf(Text(u"Sub point")), "disc/2 #1");
  EXPECT_EQ(ListOf(Text(u"Gather notes")), "decimal/1 #1");
  EXPECT_EQ(ListOf(Text(u"Sort them")), "decimal/1 #2");
  EXPECT_EQ(ListOf(Text(u"Idea")), "none");
}

// The expected text keeps a line separator (U+2028) inside one paragraph and an emoji beyond the
// 16-bit range, so both must survive reading as characters.
TEST_F(RtfForeign, OfficeSuiteNotes) {
  Load("meeting_notes.rtf");
  EXPECT_EQ(Paragraphs(),
            QStringList({Text(u"Meeting notes"),
                         Text(u"We met on Tuesday. Red remark and strong words, marked and struck "
                              u"text, H2O."),
                         Text(u"Centred: café and “quotes”"), Text(u"Right, blue, italic"),
                         Text(u"Item one"), Text(u"Nested item"), Text(u"Item two"),
                         Text(u"First step"), Text(u"Second step"),
                         Text(u"code\tsample\u2028next line"), Text(u"Done: 已作 \U0001F5FC")}));

  const QTextCharFormat heading = FormatOf(Text(u"Meeting notes"));
  EXPECT_EQ(FamilyOf(heading), Text(u"Liberation Sans"));
  EXPECT_EQ(heading.fontPointSize(), 14);
  EXPECT_EQ(heading.fontWeight(), QFont::Bold);
  EXPECT_EQ(FamilyOf(FormatOf(Text(u"We met"))), Text(u"Liberation Serif"));
  EXPECT_EQ(ColorOf(FormatOf(Text(u"Red remark"))), Text(u"#c9211e"));
  EXPECT_EQ(FormatOf(Text(u"strong words")).fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatOf(Text(u"marked")).background().color().name(), Text(u"#ffff00"));
  EXPECT_TRUE(FormatOf(Text(u"struck")).fontStrikeOut());
  // "2" is found in the first paragraph containing it, which is the "We met" one, and in the first
  // run of that paragraph containing a "2". This relies on no earlier run there holding that
  // digit.
  EXPECT_EQ(FormatOf(Text(u"2")).verticalAlignment(), QTextCharFormat::AlignSubScript);
  EXPECT_EQ(BlockWith(Text(u"Centred")).blockFormat().alignment(), Qt::AlignHCenter);
  const QTextCharFormat right = FormatOf(Text(u"Right, blue"));
  EXPECT_TRUE(right.fontItalic());
  EXPECT_EQ(ColorOf(right), Text(u"#2a6099"));
  EXPECT_EQ(BlockWith(Text(u"Right, blue")).blockFormat().alignment(), Qt::AlignRight);
  const QTextCharFormat code = FormatOf(Text(u"code"));
  EXPECT_EQ(FamilyOf(code), Text(u"Liberation Mono"));
  EXPECT_EQ(code.fontPointSize(), 10);

  EXPECT_EQ(ListOf(Text(u"Item one")), "disc/1 #1");
  EXPECT_EQ(ListOf(Text(u"Nested item")), "disc/2 #1");
  EXPECT_EQ(ListOf(Text(u"Item two")), "disc/1 #2");
  EXPECT_EQ(ListOf(Text(u"First step")), "decimal/1 #1");
  EXPECT_EQ(ListOf(Text(u"Second step")), "decimal/1 #2");
}

// The expected paragraphs hold accented letters, curly quotes and a bullet, so the sample's
// non-ASCII characters must read back as exactly these characters.
TEST_F(RtfForeign, OldEditorMacintoshText) {
  Load("old_editor.rtf");
  EXPECT_EQ(Paragraphs(),
            QStringList({Text(u"Café notes"), Text(u"Crème brûlée, “quoted” and Élan • bullet"),
                         Text(u"Blue Geneva black"), Text(u"mono")}));
  const QTextCharFormat title = FormatOf(Text(u"Café notes"));
  EXPECT_EQ(FamilyOf(title), Text(u"Helvetica"));
  EXPECT_EQ(title.fontPointSize(), 18);
  EXPECT_EQ(title.fontWeight(), QFont::Bold);
  EXPECT_EQ(BlockWith(Text(u"Café notes")).blockFormat().alignment(), Qt::AlignHCenter);
  // Its colour table has no automatic entry: \cf0 is its first colour, and
  // text that names no colour keeps the automatic one.
  EXPECT_EQ(ColorOf(FormatOf(Text(u"Blue Geneva"))), Text(u"#0000ff"));
  EXPECT_EQ(ColorOf(FormatOf(Text(u"black"))), Text(u"#000000"));
  EXPECT_EQ(ColorOf(FormatOf(Text(u"Crème"))), Text(u"auto"));
  EXPECT_EQ(FamilyOf(FormatOf(Text(u"mono"))), Text(u"Courier"));
}

// The last expected paragraph is empty. The leading space in " Hello." picks the run after the
// bold Cyrillic word rather than a run ending in it.
TEST_F(RtfForeign, RichEditCyrillicNote) {
  Load("rich_edit_cyrillic.rtf");
  EXPECT_EQ(Paragraphs(), QStringList({Text(u"Привет, мир! Hello."), Text(u"первый"),
                                       Text(u"второй"), QString()}));
  const QTextCharFormat world = FormatOf(Text(u"мир"));
  EXPECT_EQ(FamilyOf(world), Text(u"Arial CYR"));
  EXPECT_EQ(world.fontWeight(), QFont::Bold);
  EXPECT_EQ(ColorOf(world), Text(u"#008000"));
  EXPECT_EQ(FamilyOf(FormatOf(Text(u" Hello."))), Text(u"Arial"));
  EXPECT_EQ(ListOf(Text(u"первый")), "disc/1 #1");
  EXPECT_EQ(ListOf(Text(u"второй")), "disc/1 #2");
}

class RtfForeignRoundTrip : public testing::TestWithParam<const char*> {};

// Both documents get the same default font, so attributes a run leaves unset resolve alike in both
// summaries. The expected value is the summary of the document read from the sample.
TEST_P(RtfForeignRoundTrip, WritesBackTheSameFormatting) {
  QTextDocument first;
  first.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
  ReadRtf(ReadSample(GetParam()), first);
  QTextDocument second;
  second.setDefaultFont(first.defaultFont());
  ReadRtf(WriteRtf(first), second);
  EXPECT_EQ(rtf_test::SummaryOf(second), rtf_test::SummaryOf(first));
}

// Only the samples listed here are round-tripped, so a new sample file needs an entry of its own.
INSTANTIATE_TEST_SUITE_P(Samples, RtfForeignRoundTrip,
                         testing::Values("report.rtf", "meeting_notes.rtf", "old_editor.rtf",
                                         "rich_edit_cyrillic.rtf"));

}  // namespace
}  // namespace ombrel
