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

#include "rich_text/rtf_reader.h"
#include "rich_text/rtf_writer.h"
#include "tests/rich_text/rtf_document_summary.h"

namespace ombrel {
namespace {

QByteArray ReadSample(const char* name) {
  QFile file(QStringLiteral(RTF_SAMPLES_DIR "/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "cannot open sample " << name;
  return file.readAll();
}

QString Text(const char16_t* text) {
  return QString::fromUtf16(text);
}

class RtfForeign : public testing::Test {
 protected:
  void Load(const char* name) {
    document_.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    ReadRtf(ReadSample(name), document_);
  }

  QStringList Paragraphs() const {
    QStringList paragraphs;
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next())
      paragraphs << block.text();
    return paragraphs;
  }

  QTextBlock BlockWith(const QString& text) const {
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
      if (block.text().contains(text)) return block;
    }
    ADD_FAILURE() << "no paragraph holds " << text.toStdString();
    return {};
  }

  // The format of the run that holds all of `text`.
  QTextCharFormat FormatOf(const QString& text) const {
    const QTextBlock block = BlockWith(text);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (it.fragment().text().contains(text)) return it.fragment().charFormat();
    }
    ADD_FAILURE() << "no run holds all of " << text.toStdString();
    return {};
  }

  struct TExpectedRun {
    const char16_t* text;
    const char* looks;      // as rtf_test::LooksOf tells it
    const char* paragraph;  // as rtf_test::ParagraphOf tells it
  };

  // Checks how the run that holds all of each text looks, and its paragraph.
  void ExpectRuns(std::initializer_list<TExpectedRun> runs) const {
    for (const TExpectedRun& run : runs) {
      const QString text = Text(run.text);
      EXPECT_EQ(rtf_test::LooksOf(FormatOf(text), document_.defaultFont()), run.looks)
          << text.toStdString();
      EXPECT_EQ(rtf_test::ParagraphOf(BlockWith(text)), run.paragraph) << text.toStdString();
    }
  }

  QTextDocument document_;
};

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
  for (const char* absent : {"Running header", "Page", "HYPERLINK", "Footnote", "hidden", "Normal",
                             "Planning", "Example Ltd", "504b03", "Default Paragraph"}) {
    EXPECT_FALSE(text.contains(QLatin1String(absent))) << absent;
  }
}

TEST_F(RtfForeign, WordProcessorReportFormatting) {
  Load("report.rtf");
  ExpectRuns({
      {u"Quarterly ideas", "Calibri Light 16 b #ff0000", "centre"},
      {u"The plan", "Calibri 11", "left"},
      {u"bold", "Calibri 11 b", "left"},
      {u"italic", "Calibri 11 i", "left"},
      {u"underlined", "Calibri 11 u", "left"},
      {u"link to the plan", "Calibri 11 u #0563c1", "left"},
      {u"First point", "Calibri 11", "left list disc/1 #1"},
      {u"Second point", "Calibri 11", "left list disc/1 #2"},
      {u"Sub point", "Calibri 11", "left list disc/2 #1"},
      {u"Gather notes", "Calibri 11", "left list decimal/1 #1"},
      {u"Sort them", "Calibri 11", "left list decimal/1 #2"},
      {u"Idea", "Calibri 11", "left"},
      {u"Thanks", "Calibri 11", "right"},
      {u"Петр", "Times New Roman Cyr 11", "right"},
      {u"αβγ", "Times New Roman Greek 11", "right"},
  });
}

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

  ExpectRuns({
      {u"Meeting notes", "Liberation Sans 14 b", "left"},
      {u"We met", "Liberation Serif 12", "left"},
      {u"Red remark", "Liberation Serif 12 #c9211e", "left"},
      {u"strong words", "Liberation Serif 12 b", "left"},
      {u"marked", "Liberation Serif 12 on #ffff00", "left"},
      {u"struck", "Liberation Serif 12 s", "left"},
      {u"2", "Liberation Serif 12 sub", "left"},
      {u"Centred", "Liberation Serif 12", "centre"},
      {u"Right, blue", "Liberation Serif 12 i #2a6099", "right"},
      {u"Item one", "Liberation Serif 12", "left list disc/1 #1"},
      {u"Nested item", "Liberation Serif 12", "left list disc/2 #1"},
      {u"Item two", "Liberation Serif 12", "left list disc/1 #2"},
      {u"First step", "Liberation Serif 12", "left list decimal/1 #1"},
      {u"Second step", "Liberation Serif 12", "left list decimal/1 #2"},
      {u"code", "Liberation Mono 10", "left"},
  });
}

TEST_F(RtfForeign, OldEditorMacintoshText) {
  Load("old_editor.rtf");
  EXPECT_EQ(Paragraphs(),
            QStringList({Text(u"Café notes"), Text(u"Crème brûlée, “quoted” and Élan • bullet"),
                         Text(u"Blue Geneva black"), Text(u"mono")}));
  // Its colour table has no automatic entry: \cf0 is its first colour, and
  // text that names no colour keeps the automatic one.
  ExpectRuns({
      {u"Café notes", "Helvetica 18 b", "centre"},
      {u"Crème", "Times 12", "left"},
      {u"Blue Geneva", "Geneva 10 #0000ff", "left"},
      {u"black", "Geneva 10 #000000", "left"},
      {u"mono", "Courier 10", "left"},
  });
}

TEST_F(RtfForeign, RichEditCyrillicNote) {
  Load("rich_edit_cyrillic.rtf");
  EXPECT_EQ(Paragraphs(), QStringList({Text(u"Привет, мир! Hello."), Text(u"первый"),
                                       Text(u"второй"), QString()}));
  ExpectRuns({
      {u"мир", "Arial CYR 10 b #008000", "left"},
      {u" Hello.", "Arial 10", "left"},
      {u"первый", "Arial CYR 10", "left list disc/1 #1"},
      {u"второй", "Arial CYR 10", "left list disc/1 #2"},
  });
}

class RtfForeignRoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(RtfForeignRoundTrip, WritesBackTheSameFormatting) {
  QTextDocument first;
  first.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
  ReadRtf(ReadSample(GetParam()), first);
  QTextDocument second;
  second.setDefaultFont(first.defaultFont());
  ReadRtf(WriteRtf(first), second);
  EXPECT_EQ(rtf_test::SummaryOf(second), rtf_test::SummaryOf(first));
}

INSTANTIATE_TEST_SUITE_P(Samples, RtfForeignRoundTrip,
                         testing::Values("report.rtf", "meeting_notes.rtf", "old_editor.rtf",
                                         "rich_edit_cyrillic.rtf"));

}  // namespace
}  // namespace ombrel
