#include "rich_text/rtf_search_text.h"

#include <array>

#include "rich_text/rtf_tokenizer.h"

namespace ombrel {
namespace {

// What a control word leaves in the text: a line end, a tab, or nothing.
char LeftByWord(std::string_view word) {
  static constexpr std::array<std::string_view, 5> kLineEnds = {"par", "line", "sect", "page",
                                                                "row"};
  static constexpr std::array<std::string_view, 2> kTabs = {"tab", "cell"};
  for (std::string_view end : kLineEnds) {
    if (word == end) return '\n';
  }
  for (std::string_view tab : kTabs) {
    if (word == tab) return '\t';
  }
  return '\0';
}

// What a control symbol leaves: \~ a blank, \_ a hyphen, others nothing.
char LeftBySymbol(uint8_t symbol) {
  if (symbol == '~') return ' ';
  if (symbol == '_') return '-';
  return '\0';
}

}  // namespace

std::string RtfSearchText(std::string_view rtf) {
  std::string text;
  text.reserve(rtf.size());
  TRtfTokenizer tokens(rtf);
  for (TRtfToken token = tokens.Next(); token.kind != TRtfTokenKind::kEnd; token = tokens.Next()) {
    char left = '\0';
    switch (token.kind) {
      case TRtfTokenKind::kText:
        text += token.text;
        break;
      case TRtfTokenKind::kHexByte:
        // The byte itself: no text typed in ASCII matches across it.
        text += static_cast<char>(token.byte);
        break;
      case TRtfTokenKind::kControlWord:
        left = LeftByWord(token.text);
        break;
      case TRtfTokenKind::kControlSymbol:
        left = LeftBySymbol(token.byte);
        break;
      default:
        break;
    }
    if (left != '\0') text += left;
  }
  return text;
}

}  // namespace ombrel
