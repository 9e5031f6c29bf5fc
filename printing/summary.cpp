#include "printing/summary.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "engine/dataset/data_set.h"
#include "engine/dataset/field.h"
#include "ui/engine_text.h"
#include "ui/field_text.h"
#include "ui/print_fonts.h"

namespace ombrel {
namespace {

constexpr int kDefaultSize = 10;
constexpr int kLargestSize = 40;
constexpr int kCellSpace = 2;

// `text` in a cell of `width` characters. Line breaks and tabs would throw
// the columns out of line: they print as blanks.
QString Cell(QString text, int width) {
  for (QChar& c : text) {
    if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
  }
  return text.leftJustified(width, QLatin1Char(' '), true);
}

}  // namespace

int CellWidth(const cairn::TDataSet& data_set, const TPrintColumn& column) {
  cairn::TField* field = data_set.FindField(ToEngine(column.field_name.trimmed()));
  int size = field != nullptr && field->DataType() == cairn::ftString ? field->Size() : 0;
  if (size == 0) size = kDefaultSize;
  return std::min(size, kLargestSize) + kCellSpace;
}

QString SummaryHeading(const cairn::TDataSet& data_set, const std::vector<TPrintColumn>& columns) {
  QString line;
  for (const TPrintColumn& column : columns)
    line += Cell(column.title, CellWidth(data_set, column));
  return line + QLatin1Char(' ');
}

QString SummaryLine(const cairn::TDataSet& data_set, const std::vector<TPrintColumn>& columns) {
  QString line;
  for (const TPrintColumn& column : columns)
    line += Cell(FieldText(data_set, column.field_name), CellWidth(data_set, column));
  return line;
}

void ComposeSummaryDocument(QTextDocument& document, const QStringList& lines) {
  // Fixed-pitch cells of Latin text gain nothing from shaping, which for a
  // large log would cost most of the printing.
  QFont font = CourierNewFont(9);
  font.setStyleStrategy(QFont::PreferNoShaping);
  document.clear();
  document.setDefaultFont(font);
  QTextCharFormat text;
  text.setFont(font);
  text.setForeground(Qt::black);
  QTextCharFormat heading = text;
  heading.setFontUnderline(true);
  QTextCursor cursor(&document);
  // One edit: the document is laid out once, not after every line.
  cursor.beginEditBlock();
  cursor.setBlockCharFormat(text);
  if (!lines.isEmpty()) cursor.insertText(lines.front(), heading);
  if (lines.size() > 1) {
    cursor.insertBlock(QTextBlockFormat(), text);
    cursor.insertText(lines.mid(1).join(QChar::ParagraphSeparator), text);
  }
  cursor.endEditBlock();
}

}  // namespace ombrel
