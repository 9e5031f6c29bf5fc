/*
 * Splits a filter text into tokens one at a time. Next skips blanks, marks where the token starts,
 * and dispatches on the first byte to a reader that advances pos_ and fills token_string_. At
 * returns '\0' past the end of the text, so the end looks like a zero byte. The span from
 * token_start_ to pos_ is the source text that Describe quotes.
 */
#include "engine/filter/expr_tokenizer.h"

#include <algorithm>

#include "engine/core/exception.h"
#include "engine/core/utf8.h"

namespace cairn {
namespace {

bool IsLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

// Bytes 0x81..0xFE may start a bare word: names in the national letters of
// the system's code page, UTF-8.
bool StartsSymbol(unsigned char c) {
  return IsLetter(c) || c == '_' || (c >= 0x81 && c <= 0xFE);
}

bool ContinuesSymbol(unsigned char c) {
  return IsLetter(c) || IsDigit(c) || c == '_';
}

// The bytes of the symbol's part at `at`: one ASCII letter, digit or "_", or
// a whole UTF-8 character; 0 where the symbol ends. A byte above 0x80 that
// starts no well-formed character ends the symbol (unless it is the first).
size_t SymbolPartLength(std::string_view text, size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (c < 0x80) return ContinuesSymbol(c) ? 1 : 0;
  return Utf8CharLength(text, at);
}

bool ContinuesNumber(unsigned char c) {
  return IsDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

}  // namespace

// substr with npos keeps the whole text when it has no zero byte. Because of the cut, a zero byte
// in Next can only mean the end.
TExprTokenizer::TExprTokenizer(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

void TExprTokenizer::Next() {
  // Every control byte and the space count as blank.
  while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= 0x20)
    ++pos_;
  token_start_ = pos_;
  token_string_.clear();
  unsigned char c = static_cast<unsigned char>(At(pos_));
  if (c == 0) {
    token_ = TExprToken::kEnd;
  } else if (c == '\'') {
    ReadString();
  } else if (c == '-' || IsDigit(c)) {
    ReadNumber();
  } else if (c == '[') {
    ReadName();
  } else if (StartsSymbol(c)) {
    ReadSymbol();
  } else if (c == '(') {
    token_ = TExprToken::kLParen;
    ++pos_;
  } else if (c == ')') {
    token_ = TExprToken::kRParen;
    ++pos_;
  } else if (c == '=') {
    token_ = TExprToken::kEqual;
    ++pos_;
  } else if (c == '<') {
    ++pos_;
    token_ = TExprToken::kLess;
    // After "<", a "=" makes <= and a ">" makes <>; anything else leaves a plain <.
    if (At(pos_) == '=') {
      token_ = TExprToken::kLessOrEqual;
      ++pos_;
    } else if (At(pos_) == '>') {
      token_ = TExprToken::kNotEqual;
      ++pos_;
    }
  } else if (c == '>') {
    ++pos_;
    token_ = TExprToken::kGreater;
    if (At(pos_) == '=') {
      token_ = TExprToken::kGreaterOrEqual;
      ++pos_;
    }
  } else {
    // This covers any byte no token starts with, for example '!', '"' or 0x7F.
    throw EDatabaseError("Invalid filter expression character: '" + std::string(1, text_[pos_]) +
                         "'");
  }
}

void TExprTokenizer::ReadString() {
  ++pos_;
  for (;;) {
    if (pos_ >= text_.size()) throw EDatabaseError("Unterminated string constant");
    char c = text_[pos_++];
    // A doubled quote stands for one quote, so 'it''s' reads as it's. A single quote ends the
    // literal.
    if (c == '\'') {
      if (At(pos_) != '\'') break;
      ++pos_;
    }
    // Characters past kMaxLiteralLength are dropped, but the scan goes on to the closing quote.
    if (token_string_.size() < kMaxLiteralLength) token_string_ += c;
  }
  token_ = TExprToken::kLiteral;
}

void TExprTokenizer::ReadNumber() {
  ++pos_;
  while (pos_ < text_.size() && ContinuesNumber(static_cast<unsigned char>(text_[pos_])))
    ++pos_;
  token_string_ = std::string(text_.substr(token_start_, pos_ - token_start_));
  token_ = TExprToken::kLiteral;
}

void TExprTokenizer::ReadName() {
  // There is no escape for ']', so a name ends at the first one it meets.
  size_t close = text_.find(']', pos_ + 1);
  if (close == std::string_view::npos) throw EDatabaseError("Unterminated field name");
  token_string_ = std::string(text_.substr(pos_ + 1, close - pos_ - 1));
  pos_ = close + 1;
  token_ = TExprToken::kName;
}

void TExprTokenizer::ReadSymbol() {
  // At least one byte is always taken, so a first byte that starts no well-formed UTF-8 character
  // still forms a symbol and the tokenizer cannot stall on it.
  pos_ += std::max<size_t>(1, SymbolPartLength(text_, pos_));
  while (pos_ < text_.size()) {
    const size_t part = SymbolPartLength(text_, pos_);
    if (part == 0) break;
    pos_ += part;
  }
  token_string_ = std::string(text_.substr(token_start_, pos_ - token_start_));
  token_ = TExprToken::kSymbol;
}

std::string TExprTokenizer::Describe() const {
  if (token_ == TExprToken::kEnd) return "nothing";
  // This is the source text, so a literal appears with its quotes and doubled quotes as written,
  // unlike TokenString.
  return "'" + std::string(text_.substr(token_start_, pos_ - token_start_)) + "'";
}

}  // namespace cairn
