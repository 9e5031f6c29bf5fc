// The lines of a query as the query builder writes them: a bare condition
// first, then each further condition behind an 8-character connective
// column ("OR      ", "AND     ", "AND NOT "). The filter text is the lines
// one after another, so the connectives combine with the filter language's
// precedence.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace ombrel {

inline constexpr int kConnectiveWidth = 8;

// The condition on `field` with `op` ("=", "<>", ">", "<") and the value the
// user typed (texts and numbers) or the date box's text (dates). Empty when
// a number was expected and something else was typed.
std::optional<QString> QueryCondition(const QString& field, const QString& op,
                                      const QString& value);
// `caption` padded or cut to the connective column.
QString ConnectiveColumn(const QString& caption);
// Whether a line starts with a connective ("AND", "OR", "AND NOT").
bool StartsWithConnective(const QString& line);
// The filter text of the lines: each followed by carriage return and line
// feed.
QString QueryFilterText(const QStringList& lines);

// A .qry file: the lines, each followed by carriage return and line feed, in
// UTF-8; read back line by line (a line ends at carriage return, line
// feed, or the pair). Raises with the file's name when it cannot.
void SaveQueryFile(const QString& path, const QStringList& lines);
QStringList LoadQueryFile(const QString& path);

}  // namespace ombrel
