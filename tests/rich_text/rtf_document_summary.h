// A readable account of a document's formatting for the RTF tests: one line
// for each paragraph with its alignment, list (kind/level #the number it shows), indents and tab
// stops
// ("tab r384": a right tab at 384 pixels), then its runs of
// text with the font, size, styles and colours they show. Adjacent runs that
// look the same are one run, so documents that split their text differently
// but show the same compare equal. Attributes a run does not set are taken
// from the document's default font.
#pragma once

#include <QFont>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <string>
#include <vector>

namespace ombrel::rtf_test {

std::vector<std::string> SummaryOf(const QTextDocument& document);

// What a paragraph is: its alignment and, for a list item, "list
// kind/level #number" and a label of its own ("centre", "left list disc/1 #2",
// "left list decimal/2 #1 \"3.1)\"").
std::string ParagraphOf(const QTextBlock& block);

// How a run looks: "Arial 10 b i u s sup #ff0000 on #ffff00" (family, size
// in points, then only what it has).
std::string LooksOf(const QTextCharFormat& format, const QFont& default_font);

}  // namespace ombrel::rtf_test
