// Reads the tokens of a filter text. The text ends at its first zero byte;
// bytes 0x01..0x20 between tokens are blanks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cairn {

enum class TExprToken {
  kEnd,
  kSymbol,   // a bare word
  kName,     // text between "[" and "]"
  kLiteral,  // a quoted string or a number
  kLParen,
  kRParen,
  kEqual,
  kNotEqual,
  kGreaterOrEqual,
  kLessOrEqual,
  kGreater,
  kLess,
};

// Characters a string literal keeps; the rest are skipped.
inline constexpr size_t kMaxLiteralLength = 256;

class TExprTokenizer {
 public:
  explicit TExprTokenizer(std::string_view text);

  // Reads the next token. Raises EDatabaseError "Unterminated string
  // constant", "Unterminated field name" or "Invalid filter expression
  // character: '%s'".
  void Next();

  TExprToken Token() const { return token_; }
  // The symbol, the name without brackets, or the literal's text (quotes
  // removed, doubled quotes made single).
  const std::string& TokenString() const { return token_string_; }
  // How the current token is named in messages: its source text in single
  // quotes, or "nothing" at the end of the text.
  std::string Describe() const;

 private:
  void ReadString();
  void ReadNumber();
  void ReadName();
  void ReadSymbol();
  char At(size_t pos) const { return pos < text_.size() ? text_[pos] : '\0'; }

  std::string_view text_;
  size_t pos_ = 0;
  size_t token_start_ = 0;
  TExprToken token_ = TExprToken::kEnd;
  std::string token_string_;
};

}  // namespace cairn
