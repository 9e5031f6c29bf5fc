// Reads Rich Text Format into a QTextDocument (README.md in this folder shows
// how RTF maps to the document).
//
// What is read: the font table (names, families, character sets), the colour
// table, sizes (\fsN, in half points), bold, italic, underline (every kind of
// underline reads as a plain one), strike-through, super- and subscript
// (also as raised and lowered text, \upN and \dnN),
// text colour (\cfN; an entry without colour is the automatic colour) and
// background (\highlightN, \cbN, \chcbpatN), hidden text (dropped),
// paragraph alignment (\qj stays justified), indents and spacing, tab stops
// (\txN with \tqr, \tqc, \tqdec) and the default tab distance (\deftabN),
// bullets and numbers both as a rich-edit control writes them ({\*\pn...}
// with the text around the number) and as word processors do (\lsN\ilvlN
// with their list table: each level's kind of number and \leveltext, the
// numbers of the levels above included), tabs, line breaks
// (\line) and paragraphs (\par; the breaks of sections, pages and table rows
// read as paragraph ends, table cells as tabs), \'hh in the code page of the
// document or of the font, and \uN with its fallback skipped (\ucN).
//
// Everything else is skipped without harm: unknown control words, groups
// marked \*, style sheets, document information, pictures and objects (an
// object's result is read), headers, footers and footnotes, field
// instructions (a field's result is read). The reader never fails: any byte
// string makes some document, in time and memory bounded by its length.
#pragma once

#include <QByteArray>
#include <QTextDocument>

namespace ombrel {

// Whether `text` starts (after blanks) with the RTF header "{\rtf".
bool LooksLikeRtf(const QByteArray& text);

// Reads `rtf` into `document`, which is cleared first; its default font
// stays. Text that is not RTF is loaded as plain text (UTF-8 when it is
// valid UTF-8, otherwise Windows-1252).
void ReadRtf(const QByteArray& rtf, QTextDocument& document);

}  // namespace ombrel
