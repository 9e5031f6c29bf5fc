// The control words the RTF reader acts on, by what they do. Alignment words,
// font family words and the numbering kinds inside {\*\pn...} have tables of
// their own, shared with the writer; every other word is ignored.
#pragma once

#include <string_view>

namespace ombrel {

enum class TRtfKeyword {
  // Destinations: groups whose text is not the document's text.
  kSkipDestination,          // read past: stylesheet, info, pictures, headers...
  kAlternativesDestination,  // \object, \upr: only the alternative named below is read
  kAlternativeResult,        // \result, \ud: the alternative that is read
  kFontTable,
  kColorTable,
  kListTable,
  kListOverrideTable,
  kNumbering,        // \pn: a rich-edit control's paragraph numbering
  kLevelText,        // \leveltext: the text of a list level's number
  kNumberingBefore,  // \pntxtb, \pntxta: the text before and after a number
  kNumberingAfter,

  // The document.
  kAnsi,
  kMac,
  kPc,
  kPca,
  kAnsiCodePage,
  kDefaultFont,
  kDefaultTab,
  kUnicodeSkip,
  kUnicode,

  // The font, colour and list tables.
  kFont,
  kFontCharset,
  kFontCodePage,
  kRed,
  kGreen,
  kBlue,
  kList,
  kListLevel,
  kLevelNumbering,
  kLevelStart,  // \levelstartat: the number of a list level's first item
  kListId,
  kListOverride,
  kListNumber,  // \ls: in the override table and on paragraphs
  kListLevelNumber,

  // Character formatting.
  kPlain,
  kFontSize,
  kBold,
  kItalic,
  kUnderline,
  kUnderlineNone,
  kStrike,
  kColor,
  kHighlight,
  kSuperscript,
  kSubscript,
  kNoSuperSub,
  kRaise,  // \upN, \dnN: raised or lowered by N half points; 0 is the baseline
  kLower,
  kHidden,

  // Paragraph formatting.
  kParagraphDefault,
  kLeftIndent,
  kRightIndent,
  kFirstLineIndent,
  kSpaceBefore,
  kSpaceAfter,
  kTabPosition,  // \txN
  kTabRight,     // \tqr, for the next \tx
  kTabCentre,
  kTabDecimal,
  kNumberingBody,
  kNumberingContinue,
  kNumberingLevel,
  kNumberingStart,

  // Text.
  kParagraph,  // \par and the breaks read as one: section, page, table row
  kCharacter,  // a word that stands for one character
};

struct TRtfKeywordEntry {
  std::string_view word;
  TRtfKeyword keyword;
  char16_t character = 0;  // for kCharacter
};

// The entry of a control word, or null when the reader ignores the word.
const TRtfKeywordEntry* FindKeyword(std::string_view word);

bool IsDestination(TRtfKeyword keyword);

}  // namespace ombrel
