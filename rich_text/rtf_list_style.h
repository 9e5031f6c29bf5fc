// The kinds of list that RTF paragraphs can be in, and their names in both
// spellings of RTF lists: the paragraph numbering of rich-edit controls
// ({\*\pn\pnlvlblt...}, {\*\pn\pnlvlbody\pndec...}) and the list table of word
// processors (\levelnfcN).
#pragma once

#include <QString>
#include <QTextListFormat>
#include <string_view>

namespace ombrel {

// Whether `word` names a kind of numbering inside {\*\pn...}; the kind goes to
// `style` (\pnlvlblt gives a bullet).
bool ListStyleOfPnWord(std::string_view word, QTextListFormat::Style& style);
// The numbering word (\pndec, \pnlcltr...) of a numbered style; "pnlvlblt" for bullets.
std::string_view PnWordOfListStyle(QTextListFormat::Style style);
bool IsBulletStyle(QTextListFormat::Style style);

// The style of a list level's number format (\levelnfcN): 23 is a bullet,
// 255 no number at all (ListStyleUndefined), the number formats without an
// equal here are read as decimal numbers.
QTextListFormat::Style ListStyleOfLevelNumbering(int number_format);
// How a list of `style` writes `number` (from 1): "12", "l", "XII".
QString ListNumberText(QTextListFormat::Style style, int number);

// The number format (\levelnfcN) of a list style: 23 for every bullet.
int LevelNumberingOfListStyle(QTextListFormat::Style style);

// The text around a list's number as it is read and written: characters
// only, at most kMaxLabelText of them. A level's text gives its length in
// one byte and counts characters alone, so control characters go, and a tab
// or a line end (which RTF writes as a control word) becomes a blank.
inline constexpr qsizetype kMaxLabelText = 100;
QString ListLabelText(QStringView text);

}  // namespace ombrel
