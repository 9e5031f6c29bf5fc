// A readable account of a document's formatting for the RTF tests: one line
// for each paragraph with its alignment, list (kind/level #number) and indents, then its runs of
// text with the font, size, styles and colours they show. Adjacent runs that
// look the same are one run, so documents that split their text differently
// but show the same compare equal. Attributes a run does not set are taken
// from the document's default font.
#pragma once

#include <QTextDocument>
#include <string>
#include <vector>

namespace ombrel::rtf_test {

std::vector<std::string> SummaryOf(const QTextDocument& document);

}  // namespace ombrel::rtf_test
