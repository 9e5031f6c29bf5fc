/*
 * Builds the Print Selected document. FieldBlock turns the current record into "title: value"
 * lines, and ComposeRecordDocument loads the description, then puts those lines ahead of it in
 * plain black text.
 */
#include "printing/record_document.h"

#include <QTextCursor>
#include <QTextDocument>

#include "rich_text/rtf_reader.h"
#include "ui/field_text.h"

namespace ombrel {

QStringList FieldBlock(const cairn::TDataSet& data_set, const std::vector<TPrintColumn>& columns) {
  QStringList lines;
  for (const TPrintColumn& column : columns)
    lines << column.title + QStringLiteral(": ") + FieldText(data_set, column.field_name);
  return lines;
}

void ComposeRecordDocument(QTextDocument& document, const QStringList& field_block,
                           const QByteArray& description) {
  // Loading the description replaces the whole document, so the field lines must be inserted after
  // it.
  ReadRtf(description, document);
  if (field_block.isEmpty()) return;
  QTextBlockFormat plain_block;
  QTextCharFormat plain_text;
  plain_text.setFont(document.defaultFont());
  plain_text.setForeground(Qt::black);
  // The description's first paragraph moves down whole, with its format;
  // the field block fills the plain paragraphs ahead of it.
  QTextCursor cursor(&document);
  cursor.insertBlock();
  cursor.movePosition(QTextCursor::Start);
  cursor.setBlockFormat(plain_block);
  cursor.setBlockCharFormat(plain_text);
  for (qsizetype i = 0; i < field_block.size(); ++i) {
    // Each line after the first opens its own paragraph, so three columns give three plain blocks
    // ahead of the description.
    if (i > 0) cursor.insertBlock(plain_block, plain_text);
    cursor.insertText(field_block[i], plain_text);
  }
}

}  // namespace ombrel
