// Writes to standard output, as the record editor stores it, a document
// with every attribute of the editor's toolbar and the forms the word
// processor misread before: backgrounds, lists of each kind and level, tab
// stops, an indent, and lists that start at other numbers than one (as a
// list read past a thousand items goes on). make_corpus.sh has the word processor read it and
// write it again (corpus/libreoffice/written_by_ombrel.rtf).
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <cstdio>

#include "rich_text/list_numbering.h"
#include "rich_text/rtf_writer.h"

// Builds a QTextDocument with one paragraph, list or run for each row of written_by_ombrel.rtf in
// rtf_corpus_test, and writes it as RTF through WriteRtf. It exits with 1 if stdout takes fewer
// bytes than the RTF holds, and 0 otherwise.
int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  QTextDocument document;
  // Arial 10 is also the corpus test's EditorFont, so runs with no font of their own read back as
  // "Arial 10".
  document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
  QTextCursor cursor(&document);
  QTextCharFormat plain;
  QTextCharFormat navy;
  // Read back as "#ffffff on #000080" in the corpus row for this run.
  navy.setForeground(QColor(255, 255, 255));
  navy.setBackground(QColor(0, 0, 128));
  cursor.insertText(QStringLiteral("Written by the editor with "), plain);
  cursor.insertText(QStringLiteral("white on navy"), navy);
  cursor.insertText(QStringLiteral(" text"), plain);

  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  // Each new paragraph is given the plain character format, so a format set on the previous run,
  // such as navy, does not carry over.
  cursor.insertBlock(centred, plain);
  QTextCharFormat serif;
  serif.setFontFamilies({QStringLiteral("Times New Roman")});
  serif.setFontPointSize(14);
  serif.setFontWeight(QFont::Bold);
  cursor.insertText(QStringLiteral("serif bold fourteen"), serif);
  cursor.insertText(QStringLiteral(" centred"), plain);
  QTextBlockFormat right;
  right.setAlignment(Qt::AlignRight);
  cursor.insertBlock(right, plain);
  QTextCharFormat italic_red;
  italic_red.setFontItalic(true);
  italic_red.setForeground(QColor(200, 0, 0));
  cursor.insertText(QStringLiteral("italic red"), italic_red);
  QTextCharFormat underlined;
  underlined.setFontUnderline(true);
  underlined.setFontFamilies({QStringLiteral("Courier New")});
  cursor.insertText(QStringLiteral(" underlined mono"), underlined);

  cursor.insertBlock(QTextBlockFormat(), plain);
  // createList makes the current block a list item. A bare insertBlock() copies the block format,
  // list included, so the next item joins the list. insertBlock(QTextBlockFormat(), plain) starts
  // a paragraph outside any list.
  cursor.createList(QTextListFormat::ListDisc);
  cursor.insertText(QStringLiteral("bullet one"));
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("bullet two"));
  cursor.insertBlock(QTextBlockFormat(), plain);
  cursor.createList(QTextListFormat::ListDecimal);
  cursor.insertText(QStringLiteral("first list one"));
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("first list two"));
  QTextListFormat nested;
  nested.setStyle(QTextListFormat::ListLowerAlpha);
  // Indent 2 and the ")" suffix are expected back as lower-alpha at level 2, labelled "a)".
  nested.setIndent(2);
  nested.setNumberSuffix(QStringLiteral(")"));
  cursor.insertBlock();
  cursor.createList(nested);
  cursor.insertText(QStringLiteral("nested letter"));
  cursor.insertBlock(QTextBlockFormat(), plain);
  cursor.insertText(QStringLiteral("between the lists"));
  // This block copies the plain paragraph above, so the new decimal list is separate from the
  // first one. It is expected to count again from #1.
  cursor.insertBlock();
  cursor.createList(QTextListFormat::ListDecimal);
  cursor.insertText(QStringLiteral("second list one"));
  cursor.insertBlock(QTextBlockFormat(), plain);
  cursor.createList(QTextListFormat::ListUpperRoman);
  cursor.insertText(QStringLiteral("roman one"));
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("roman two"));
  QTextListFormat from_five;
  from_five.setStyle(QTextListFormat::ListLowerRoman);
  cursor.insertBlock(QTextBlockFormat(), plain);
  // Expected back as #5, with the next item #6.
  cursor.createList(ombrel::NumberedFrom(from_five, 5));
  cursor.insertText(QStringLiteral("roman from five"));
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("roman six"));
  cursor.insertBlock(QTextBlockFormat(), plain);
  QTextListFormat decimal;
  decimal.setStyle(QTextListFormat::ListDecimal);
  // Expected back as #1001.
  cursor.createList(ombrel::NumberedFrom(decimal, 1001));
  cursor.insertText(QStringLiteral("item a thousand and one"));

  QTextBlockFormat tabs;
  // Expected back as "tab 96 tab r384", the right stop marked with r.
  tabs.setTabPositions(
      {QTextOption::Tab(96, QTextOption::LeftTab), QTextOption::Tab(384, QTextOption::RightTab)});
  cursor.insertBlock(tabs, plain);
  cursor.insertText(QStringLiteral("name\tleft\tright"));
  QTextBlockFormat indented;
  // Indent 1 is expected back as a left indent of 40.
  indented.setIndent(1);
  cursor.insertBlock(indented, plain);
  cursor.insertText(QStringLiteral("indented by the editor"));

  const QByteArray rtf = ombrel::WriteRtf(document);
  return std::fwrite(rtf.constData(), 1, static_cast<size_t>(rtf.size()), stdout) ==
                 static_cast<size_t>(rtf.size())
             ? 0
             : 1;
}
