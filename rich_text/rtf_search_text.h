// The text of an RTF source for finding words in it: the source with its
// groups and control words taken out. A word whose letters a formatting
// change splits ("{\b Fir}st") is stored in pieces, and a phrase may span
// the line ends the writer puts between words; here they read whole.
//
// It is no rendering: the names of the font table, a field's instruction
// or hidden text stay in it, as they stand in the source the search looks
// at first anyway; an escaped byte (\'e9) is that byte, and a character
// as a number (\u233) leaves only its fallback.
#pragma once

#include <string>
#include <string_view>

namespace ombrel {

// Paragraph, line, section, page and row ends become a line end, tabs and
// cell ends a tab; \~ a blank, \_ a hyphen; \\ \{ \} their character; other
// control words and symbols, braces, \bin data and the source's own line
// ends go.
std::string RtfSearchText(std::string_view rtf);

}  // namespace ombrel
