/*
 * Turns a field, operator and value into condition text, and moves lists of lines to and from
 * text. QueryCondition formats the value by field: texts are quoted, with a prefix match on
 * equality; numbers must be integers or null; dates are quoted or null. ConnectiveColumn and
 * StartsWithConnective maintain the fixed-width prefix of each later line. QueryFilterText builds
 * the text used both as the filter and as the saved file, and LoadQueryFile splits such text back
 * into lines.
 */
#include "records/query_lines.h"

#include <QFile>
#include <stdexcept>

#include "ui/engine_text.h"
#include "ui/whole_file.h"

namespace ombrel {
namespace {

// Single quotes are doubled inside the quotes: O'Neil gives 'O''Neil'.
QString Quoted(QString value) {
  value.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + value + QLatin1Char('\'');
}

}  // namespace

std::optional<QString> QueryCondition(const QString& field, const QString& op,
                                      const QString& value) {
  if (field == QLatin1String("Title") || field == QLatin1String("User")) {
    QString text = value.trimmed();
    // An equality on these fields asks for fields that begin with the text.
    if (op == QLatin1String("=") && !text.isEmpty()) text += QLatin1Char('*');
    return field + QLatin1Char(' ') + op + QLatin1Char(' ') + Quoted(text);
  }
  if (field == QLatin1String("ID") || field == QLatin1String("Priority")) {
    QString text = value.trimmed();
    // Blank becomes "ID = null"; "12" gives "ID = 12"; "x" gives nullopt.
    if (text.isEmpty()) text = QStringLiteral("null");
    if (text != QLatin1String("null")) {
      bool ok = false;
      text.toInt(&ok);
      if (!ok) return std::nullopt;
    }
    return field + QLatin1Char(' ') + op + QLatin1Char(' ') + text;
  }
  // Dates: the date box's text, or null when the box is empty.
  QString reference =
      field == QLatin1String("Remind date") ? QStringLiteral("[Remind date]") : field;
  // An empty text, or one that begins with a space, becomes null, as in "Date > null". Otherwise
  // the text is quoted as shown. "Remind date" is bracketed because it contains a space.
  QString date = value.isEmpty() || value.startsWith(QLatin1Char(' ')) ? QStringLiteral("null")
                                                                       : Quoted(value);
  return reference + QLatin1Char(' ') + op + QLatin1Char(' ') + date;
}

QString ConnectiveColumn(const QString& caption) {
  // Pads or cuts the caption to exactly 8 characters: "OR" becomes "OR" followed by six spaces,
  // and "AND NOT" gets one trailing space.
  return caption.leftJustified(kConnectiveWidth, QLatin1Char(' '), true);
}

bool StartsWithConnective(const QString& line) {
  // "AND NOT" is caught by its "AND" prefix.
  return line.startsWith(QLatin1String("AND")) || line.startsWith(QLatin1String("OR"));
}

QString QueryFilterText(const QStringList& lines) {
  QString text;
  for (const QString& line : lines)
    text += line + QStringLiteral("\r\n");
  return text;
}

void SaveQueryFile(const QString& path, const QStringList& lines) {
  if (!WriteWholeFile(path, QByteArray::fromStdString(ToEngine(QueryFilterText(lines))))) {
    throw std::runtime_error(("Cannot create file " + path).toStdString());
  }
}

QStringList LoadQueryFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error(("Cannot open file " + path).toStdString());
  }
  QString text = FromEngine(file.readAll().toStdString());
  QStringList lines;
  QString line;
  // "a\r\nb\rc" gives ["a","b","c"]. The \n right after a \r is skipped, so the pair ends only one
  // line.
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar c = text[i];
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      lines << line;
      line.clear();
      if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
    } else {
      line += c;
    }
  }
  // Text after the final line end is kept. A file ending in a line end adds no empty line, so
  // saved lines load back the same.
  if (!line.isEmpty()) lines << line;
  return lines;
}

}  // namespace ombrel
