/*
 * Runs TRtfTokenizer over the text and turns each token into a short string, stopping at the end
 * token, so tests can compare token streams as plain string lists; ContainsSequence then looks for
 * a run of those strings.
 */
#include "tests/rich_text/rtf_token_list.h"

#include <algorithm>

#include "rich_text/rtf_tokenizer.h"

namespace ombrel::rtf_test {

std::vector<std::string> TokensOf(std::string_view rtf) {
  // Lowercase digits, so \'B7 is listed as "hex b7".
  static constexpr char kHex[] = "0123456789abcdef";
  std::vector<std::string> tokens;
  TRtfTokenizer tokenizer(rtf);
  for (TRtfToken token = tokenizer.Next(); token.kind != TRtfTokenKind::kEnd;
       token = tokenizer.Next()) {
    switch (token.kind) {
      case TRtfTokenKind::kGroupOpen:
        tokens.push_back("{");
        break;
      case TRtfTokenKind::kGroupClose:
        tokens.push_back("}");
        break;
      case TRtfTokenKind::kControlWord:
        tokens.push_back(std::string("\\").append(token.text) +
                         (token.has_parameter ? std::to_string(token.parameter) : ""));
        break;
      case TRtfTokenKind::kControlSymbol:
        tokens.push_back(std::string("symbol ") + static_cast<char>(token.byte));
        break;
      case TRtfTokenKind::kHexByte:
        // High nibble first, then low: 0xE9 gives "e9".
        tokens.push_back(std::string("hex ") + kHex[token.byte >> 4] + kHex[token.byte & 0xF]);
        break;
      case TRtfTokenKind::kText:
        tokens.push_back("text " + std::string(token.text));
        break;
      case TRtfTokenKind::kBinary:
        // Only the length of the data is listed, never its bytes.
        tokens.push_back("bin " + std::to_string(token.text.size()));
        break;
      case TRtfTokenKind::kEnd:
        break;
    }
  }
  return tokens;
}

bool ContainsSequence(const std::vector<std::string>& tokens,
                      const std::vector<std::string>& sequence) {
  // std::search finds an empty sequence at the start, so an empty sequence counts as found in any
  // non-empty list but not in an empty one.
  return std::search(tokens.begin(), tokens.end(), sequence.begin(), sequence.end()) !=
         tokens.end();
}

}  // namespace ombrel::rtf_test
