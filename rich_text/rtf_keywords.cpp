/*
 * Maps RTF control words to what the reader does with them, through one constant table. The table
 * is indexed by a hash map built on the first lookup. Each entry gives a keyword kind and, for
 * words that stand for a character, the UTF-16 unit to insert. IsDestination tells which kinds
 * open a destination group. A word not in the table gives null, so the reader can treat it as
 * unknown.
 */
#include "rich_text/rtf_keywords.h"

#include <unordered_map>

namespace ombrel {
namespace {

using K = TRtfKeyword;

// Several words share one kind. Every underline variant gives kUnderline, so dotted, double or
// wavy underlines all read as a plain underline. \par, \sect, \page, \row and \nestrow all end a
// paragraph. \tab, \cell and \nestcell all give a tab, so table cells become tab-separated text.
// \line gives U+2028, which CleanText keeps. \cb, \highlight and \chcbpat all set the highlight.
// \li and \lin, and \ri and \rin, are treated alike.
constexpr TRtfKeywordEntry kEntries[] = {
    // Groups read past whole. Most of what word processors add is marked
    // with \* and skipped without being named here.
    {"stylesheet", K::kSkipDestination},
    {"info", K::kSkipDestination},
    {"pict", K::kSkipDestination},
    {"nonshppict", K::kSkipDestination},
    {"shppict", K::kSkipDestination},
    {"header", K::kSkipDestination},
    {"headerl", K::kSkipDestination},
    {"headerr", K::kSkipDestination},
    {"headerf", K::kSkipDestination},
    {"footer", K::kSkipDestination},
    {"footerl", K::kSkipDestination},
    {"footerr", K::kSkipDestination},
    {"footerf", K::kSkipDestination},
    {"footnote", K::kSkipDestination},
    {"annotation", K::kSkipDestination},
    {"ftnsep", K::kSkipDestination},
    {"ftnsepc", K::kSkipDestination},
    {"ftncn", K::kSkipDestination},
    {"aftnsep", K::kSkipDestination},
    {"aftnsepc", K::kSkipDestination},
    {"aftncn", K::kSkipDestination},
    {"pntext", K::kSkipDestination},
    {"pntxta", K::kNumberingAfter},
    {"pntxtb", K::kNumberingBefore},
    {"listtext", K::kSkipDestination},
    {"leveltext", K::kLevelText},
    {"levelnumbers", K::kSkipDestination},
    {"listname", K::kSkipDestination},
    {"fldinst", K::kSkipDestination},
    {"xe", K::kSkipDestination},
    {"tc", K::kSkipDestination},
    {"txe", K::kSkipDestination},
    {"rxe", K::kSkipDestination},
    {"do", K::kSkipDestination},
    {"fchars", K::kSkipDestination},
    {"lchars", K::kSkipDestination},
    {"revtbl", K::kSkipDestination},
    {"filetbl", K::kSkipDestination},
    {"panose", K::kSkipDestination},
    {"falt", K::kSkipDestination},
    {"fname", K::kSkipDestination},
    {"bkmkstart", K::kSkipDestination},
    {"bkmkend", K::kSkipDestination},
    {"object", K::kAlternativesDestination},
    {"upr", K::kAlternativesDestination},
    {"result", K::kAlternativeResult},
    {"ud", K::kAlternativeResult},
    {"fonttbl", K::kFontTable},
    {"colortbl", K::kColorTable},
    {"listtable", K::kListTable},
    {"listoverridetable", K::kListOverrideTable},
    {"pn", K::kNumbering},

    {"ansi", K::kAnsi},
    {"mac", K::kMac},
    {"pc", K::kPc},
    {"pca", K::kPca},
    {"ansicpg", K::kAnsiCodePage},
    {"deff", K::kDefaultFont},
    {"deftab", K::kDefaultTab},
    {"uc", K::kUnicodeSkip},
    {"u", K::kUnicode},

    {"f", K::kFont},
    {"fcharset", K::kFontCharset},
    {"cpg", K::kFontCodePage},
    {"red", K::kRed},
    {"green", K::kGreen},
    {"blue", K::kBlue},
    {"list", K::kList},
    {"listlevel", K::kListLevel},
    {"levelnfc", K::kLevelNumbering},
    {"levelnfcn", K::kLevelNumbering},
    {"levelstartat", K::kLevelStart},
    {"listid", K::kListId},
    {"listoverride", K::kListOverride},
    {"ls", K::kListNumber},
    {"ilvl", K::kListLevelNumber},

    {"plain", K::kPlain},
    {"fs", K::kFontSize},
    {"b", K::kBold},
    {"i", K::kItalic},
    {"ul", K::kUnderline},
    {"uld", K::kUnderline},
    {"uldash", K::kUnderline},
    {"uldashd", K::kUnderline},
    {"uldashdd", K::kUnderline},
    {"uldb", K::kUnderline},
    {"ulhwave", K::kUnderline},
    {"ulldash", K::kUnderline},
    {"ulth", K::kUnderline},
    {"ulthd", K::kUnderline},
    {"ulthdash", K::kUnderline},
    {"ulthdashd", K::kUnderline},
    {"ulthdashdd", K::kUnderline},
    {"ulthldash", K::kUnderline},
    {"ululdbwave", K::kUnderline},
    {"ulw", K::kUnderline},
    {"ulwave", K::kUnderline},
    {"ulnone", K::kUnderlineNone},
    {"strike", K::kStrike},
    {"striked", K::kStrike},
    {"cf", K::kColor},
    {"highlight", K::kHighlight},
    {"cb", K::kHighlight},
    {"chcbpat", K::kHighlight},  // word processors' character background
    {"super", K::kSuperscript},
    {"sub", K::kSubscript},
    {"nosupersub", K::kNoSuperSub},
    {"up", K::kRaise},
    {"dn", K::kLower},
    {"v", K::kHidden},

    {"pard", K::kParagraphDefault},
    {"li", K::kLeftIndent},
    {"lin", K::kLeftIndent},
    {"ri", K::kRightIndent},
    {"rin", K::kRightIndent},
    {"fi", K::kFirstLineIndent},
    {"sb", K::kSpaceBefore},
    {"sa", K::kSpaceAfter},
    {"tx", K::kTabPosition},
    {"tqr", K::kTabRight},
    {"tqc", K::kTabCentre},
    {"tqdec", K::kTabDecimal},
    {"pnlvlbody", K::kNumberingBody},
    {"pnlvlcont", K::kNumberingContinue},
    {"pnlvl", K::kNumberingLevel},
    {"pnstart", K::kNumberingStart},

    {"par", K::kParagraph},
    {"sect", K::kParagraph},
    {"page", K::kParagraph},
    {"row", K::kParagraph},
    {"nestrow", K::kParagraph},
    {"tab", K::kCharacter, u'\t'},
    {"cell", K::kCharacter, u'\t'},
    {"nestcell", K::kCharacter, u'\t'},
    {"line", K::kCharacter, u'\u2028'},
    {"emdash", K::kCharacter, u'\u2014'},
    {"endash", K::kCharacter, u'\u2013'},
    {"emspace", K::kCharacter, u'\u2003'},
    {"enspace", K::kCharacter, u'\u2002'},
    {"qmspace", K::kCharacter, u'\u2005'},
    {"bullet", K::kCharacter, u'\u2022'},
    {"lquote", K::kCharacter, u'\u2018'},
    {"rquote", K::kCharacter, u'\u2019'},
    {"ldblquote", K::kCharacter, u'\u201C'},
    {"rdblquote", K::kCharacter, u'\u201D'},
    {"zwj", K::kCharacter, u'\u200D'},
    {"zwnj", K::kCharacter, u'\u200C'},
    {"zwbo", K::kCharacter, u'\u200B'},
    {"ltrmark", K::kCharacter, u'\u200E'},
    {"rtlmark", K::kCharacter, u'\u200F'},
};

}  // namespace

const TRtfKeywordEntry* FindKeyword(std::string_view word) {
  // The map is built once. Its keys view the words of the constant table, so they stay valid, and
  // emplace keeps the first entry should a word appear twice.
  static const std::unordered_map<std::string_view, const TRtfKeywordEntry*> index = [] {
    std::unordered_map<std::string_view, const TRtfKeywordEntry*> map;
    for (const TRtfKeywordEntry& entry : kEntries)
      map.emplace(entry.word, &entry);
    return map;
  }();
  // The lookup is exact and case-sensitive, so "Par" gives null.
  auto found = index.find(word);
  return found != index.end() ? found->second : nullptr;
}

// Only the table, skip, alternative and numbering-text kinds open a destination. Kinds such as
// kFont, kRed, kParagraph and kCharacter act where they stand and give false.
bool IsDestination(TRtfKeyword keyword) {
  switch (keyword) {
    case K::kSkipDestination:
    case K::kAlternativesDestination:
    case K::kAlternativeResult:
    case K::kFontTable:
    case K::kColorTable:
    case K::kListTable:
    case K::kListOverrideTable:
    case K::kNumbering:
    case K::kLevelText:
    case K::kNumberingBefore:
    case K::kNumberingAfter:
      return true;
    default:
      return false;
  }
}

}  // namespace ombrel
