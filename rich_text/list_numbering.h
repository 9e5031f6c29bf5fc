// The numbering of a list beyond what the toolkit's lists keep: the number
// of its first item. The toolkit (Qt 6.4) numbers every list from one. A
// list that starts elsewhere keeps its start and its kind of number as
// properties of its format, and its toolkit style is ListStyleUndefined,
// for which the toolkit keeps the list's indent but draws no mark: its
// marks are drawn by DrawListMarker (ui/list_marker.h), on screen and on
// paper. A list that starts at one is a plain toolkit list.
//
// Whatever reads a list's kind or an item's label goes through these
// functions, so that both kinds of list read the same.
#pragma once

#include <QString>
#include <QTextFormat>
#include <QTextListFormat>

class QTextBlock;
class QTextList;

namespace ombrel {

// The number of the list's first item; absent for a list from one.
inline constexpr int kListStartProperty = QTextFormat::UserProperty + 0x100;
// The list's kind of number while its toolkit style is ListStyleUndefined.
inline constexpr int kListNumberStyleProperty = QTextFormat::UserProperty + 0x101;

// Word processors start lists at most at 32767, but a list read past a
// thousand items goes on in a new list from its next number, and that
// number must read back as it was written, however long the list.
inline constexpr int kMaxListStart = 1'000'000'000;

// The kind of number or bullet of a list with `format`.
QTextListFormat::Style ListStyleOf(const QTextListFormat& format);
// The number of the first item of a list with `format`.
int ListStartOf(const QTextListFormat& format);
// Whether the toolkit draws no marks for a list with `format`, and we do.
bool HasOwnNumbering(const QTextListFormat& format);

// `format` counting from `start` (0 to kMaxListStart); a bulleted list or
// a start of one gives a plain toolkit list format.
QTextListFormat NumberedFrom(QTextListFormat format, int start);

// The text after each number of a list with `format`: its own, or a full
// stop, as the toolkit shows a list that names none.
QString ListNumberSuffixOf(const QTextListFormat& format);

// The number `block` shows in its list (from the list's start); 0 for a
// block in no list.
int ListItemNumber(const QTextBlock& block);
// The number of the last item of `list`.
int LastListNumber(const QTextList& list);
// The kind of mark of `block` in its list (a block may name its own).
QTextListFormat::Style ListItemStyle(const QTextBlock& block);
// The label of a numbered list item as it shows: "5.", "v)", "(e)";
// empty for a bullet and for a block in no list.
QString ListItemLabel(const QTextBlock& block);

}  // namespace ombrel
