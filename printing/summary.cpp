#include "printing/summary.h"

#include <QFontMetricsF>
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

// Columns a character takes in a fixed-pitch printout: East Asian wide and
// full-width characters take two, as their glyphs are twice as wide.
int ColumnsOf(char32_t c) {
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
                    (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
                    (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                    (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                    (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                    (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
  return wide ? 2 : 1;
}

// Whether the line may hold a wide character: every line of a large log is
// looked at, so without decoding it (a surrogate pair counts as one).
bool HasWideCharacters(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    return c.unicode() >= 0x1100 && (c.isSurrogate() || ColumnsOf(c.unicode()) == 2);
  });
}

// `text` in a cell of `width` columns, cut on a whole character. Line breaks
// and tabs would throw the columns out of line: they print as blanks.
QString Cell(const QString& text, int width) {
  QString cell;
  int used = 0;
  for (char32_t c : text.toUcs4()) {
    if (QChar::category(c) == QChar::Other_Control) c = U' ';
    int columns = ColumnsOf(c);
    if (used + columns > width) break;
    cell += QString::fromUcs4(&c, 1);
    used += columns;
  }
  return cell + QString(width - used, QLatin1Char(' '));
}

// Inserts a summary line whose wide characters are spaced to exactly two
// columns each: the fixed-pitch font has no glyphs for them, and those of
// the font that stands in are wider than one column but narrower than two.
void InsertLine(QTextCursor& cursor, const QString& line, const QTextCharFormat& format) {
  // Measured large, where hinting no longer rounds the advances, and scaled
  // down: the printout is laid out at the printer's resolution, not the
  // screen's.
  constexpr qreal kScale = 32;
  QFont measured = format.font();
  measured.setPointSizeF(measured.pointSizeF() * kScale);
  const QFontMetricsF metrics(measured);
  const qreal column = metrics.horizontalAdvance(QLatin1Char(' ')) / kScale;
  const QList<uint> characters = line.toUcs4();
  qsizetype start = 0;
  while (start < characters.size()) {
    const bool wide = ColumnsOf(characters[start]) == 2;
    qsizetype end = start;
    while (end < characters.size() && (ColumnsOf(characters[end]) == 2) == wide)
      ++end;
    const QString run = QString::fromUcs4(
        reinterpret_cast<const char32_t*>(characters.data() + start), end - start);
    if (!wide) {
      cursor.insertText(run, format);
    } else {
      QTextCharFormat spaced = format;
      QFont font = format.font();
      const qreal count = static_cast<qreal>(end - start);
      font.setLetterSpacing(QFont::AbsoluteSpacing,
                            (2 * column * count - metrics.horizontalAdvance(run) / kScale) / count);
      spaced.setFont(font);
      cursor.insertText(run, spaced);
    }
    start = end;
  }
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
  if (std::none_of(lines.begin(), lines.end(), HasWideCharacters)) {
    if (!lines.isEmpty()) cursor.insertText(lines.front(), heading);
    if (lines.size() > 1) {
      cursor.insertBlock(QTextBlockFormat(), text);
      cursor.insertText(lines.mid(1).join(QChar::ParagraphSeparator), text);
    }
  } else {
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i > 0) cursor.insertBlock(QTextBlockFormat(), text);
      InsertLine(cursor, lines[i], i == 0 ? heading : text);
    }
  }
  cursor.endEditBlock();
}

}  // namespace ombrel
