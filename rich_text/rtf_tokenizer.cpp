/*
 * Turns a byte string into RTF tokens, one call of Next at a time. The tokenizer holds only a view
 * of the input and a read position, and every token's text is a substring of that view, so the
 * input must outlive the tokens. Next dispatches on the byte at the position: braces become group
 * tokens, layout line ends are skipped, and a backslash goes to ReadEscape, which hands letters to
 * ReadControlWord and \' to ReadHexByte. Any other byte starts a text run read by ReadText. At the
 * end of the input Next returns a default token, whose kind is kEnd.
 */
#include "rich_text/rtf_tokenizer.h"

#include <algorithm>
#include <limits>

namespace ombrel {
namespace {

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A text run stops at every byte that Next handles itself, so braces, escapes and layout line ends
// never land inside a kText token.
bool EndsText(char c) {
  return c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n';
}

TRtfToken MakeToken(TRtfTokenKind kind, std::string_view text = {}, uint8_t byte = 0) {
  TRtfToken token;
  token.kind = kind;
  token.text = text;
  token.byte = byte;
  return token;
}

}  // namespace

TRtfToken TRtfTokenizer::Next() {
  while (!AtEnd()) {
    switch (input_[position_]) {
      case '{':
        ++position_;
        return MakeToken(TRtfTokenKind::kGroupOpen);
      case '}':
        ++position_;
        return MakeToken(TRtfTokenKind::kGroupClose);
      case '\\': {
        TRtfToken token;
        // A malformed escape yields nothing, and the loop goes on from wherever ReadEscape left
        // the position; a lone backslash at the end of the input is simply dropped.
        if (ReadEscape(token)) return token;
        break;
      }
      case '\r':
      case '\n':
        // Line ends only lay out the RTF text; they are not part of it.
        ++position_;
        break;
      default:
        return ReadText();
    }
  }
  return {};
}

bool TRtfTokenizer::ReadEscape(TRtfToken& token) {
  ++position_;  // the backslash
  // A backslash as the last byte gives no token.
  if (AtEnd()) return false;
  const char c = input_[position_];
  if (IsLetter(c)) {
    token = ReadControlWord();
    return true;
  }
  if (c == '\'') {
    ++position_;
    return ReadHexByte(token);
  }
  if (c == '\\' || c == '{' || c == '}') {
    token = MakeToken(TRtfTokenKind::kText, input_.substr(position_, 1));
    ++position_;
    return true;
  }
  // Any other byte after the backslash is a one-byte control symbol, e.g. \~ gives kControlSymbol
  // with byte '~'.
  ++position_;
  if (c == '\r' || c == '\n') {
    // A backslash before a line end is an old spelling of \par.
    token = MakeToken(TRtfTokenKind::kControlWord, "par");
    return true;
  }
  token = MakeToken(TRtfTokenKind::kControlSymbol, {}, static_cast<uint8_t>(c));
  return true;
}

TRtfToken TRtfTokenizer::ReadControlWord() {
  TRtfToken token = MakeToken(TRtfTokenKind::kControlWord);
  const size_t start = position_;
  while (!AtEnd() && IsLetter(input_[position_]))
    ++position_;
  token.text = input_.substr(start, position_ - start);

  // A minus counts only when a digit follows it: in \li-x the word is "li" with no parameter, and
  // "-x" is read afterwards as text.
  const bool negative = !AtEnd() && input_[position_] == '-' && position_ + 1 < input_.size() &&
                        IsDigit(input_[position_ + 1]);
  if (negative) ++position_;
  if (!AtEnd() && IsDigit(input_[position_])) {
    // The value saturates: a parameter of any length is read whole and kept
    // within the range of a 32-bit integer.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t value = 0;
    while (!AtEnd() && IsDigit(input_[position_])) {
      // kLimit is one above INT32_MAX, so 99999999999 stops growing at 2147483648. The clamp below
      // then makes it 2147483647, or -2147483648 when negative, which fits exactly.
      value = std::min(kLimit, value * 10 + (input_[position_] - '0'));
      ++position_;
    }
    if (negative) value = -value;
    token.has_parameter = true;
    token.parameter = static_cast<int32_t>(std::clamp<int64_t>(
        value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  }
  // Only one space is taken as the delimiter; a second space is text.
  if (!AtEnd() && input_[position_] == ' ') ++position_;  // the delimiter

  if (token.text == "bin") {
    // \binN: the next N bytes are data, whatever they hold.
    const size_t remaining = input_.size() - position_;
    // A zero, negative or absent parameter (0 by default) gives empty data. A count past the
    // input's end takes only what remains.
    const size_t length =
        token.parameter > 0 ? std::min(remaining, static_cast<size_t>(token.parameter)) : 0;
    // The control word token is replaced, so a kBinary token carries the data view and no
    // parameter.
    token = MakeToken(TRtfTokenKind::kBinary, input_.substr(position_, length));
    position_ += length;
  }
  return token;
}

bool TRtfTokenizer::ReadHexByte(TRtfToken& token) {
  int value = 0;
  int digits = 0;
  // At most two hex digits are read. \'4 followed by a non-hex byte still gives a byte from one
  // digit, while \'g gives none: ReadEscape returns false and "g" is read next as text.
  while (digits < 2 && !AtEnd() && HexValue(input_[position_]) >= 0) {
    value = value * 16 + HexValue(input_[position_]);
    ++position_;
    ++digits;
  }
  if (digits == 0) return false;
  token = MakeToken(TRtfTokenKind::kHexByte, {}, static_cast<uint8_t>(value));
  return true;
}

TRtfToken TRtfTokenizer::ReadText() {
  const size_t start = position_;
  while (!AtEnd() && !EndsText(input_[position_]))
    ++position_;
  return MakeToken(TRtfTokenKind::kText, input_.substr(start, position_ - start));
}

}  // namespace ombrel
