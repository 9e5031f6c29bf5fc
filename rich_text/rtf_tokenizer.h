// Splits Rich Text Format text into its tokens: group braces, control words
// with their parameters, control symbols, hexadecimal bytes (\'hh), runs of
// plain text and the data of \binN. Any byte string is accepted: what does not
// fit the syntax is read the most harmless way, and every token is bounded by
// the input.
#pragma once

#include <cstdint>
#include <string_view>

namespace ombrel {

enum class TRtfTokenKind {
  kEnd,
  kGroupOpen,
  kGroupClose,
  kControlWord,
  kControlSymbol,
  kHexByte,
  kText,
  kBinary,
};

struct TRtfToken {
  TRtfTokenKind kind = TRtfTokenKind::kEnd;
  // The control word's letters, the plain text's bytes or the binary data.
  std::string_view text;
  bool has_parameter = false;
  int32_t parameter = 0;
  // The control symbol's character or the hexadecimal byte's value.
  uint8_t byte = 0;
};

class TRtfTokenizer {
 public:
  explicit TRtfTokenizer(std::string_view input) : input_(input) {}

  TRtfToken Next();

 private:
  // Reads what follows a backslash; false when it yields no token (a
  // truncated or malformed escape).
  bool ReadEscape(TRtfToken& token);
  TRtfToken ReadControlWord();
  bool ReadHexByte(TRtfToken& token);
  TRtfToken ReadText();
  bool AtEnd() const { return position_ >= input_.size(); }

  std::string_view input_;
  size_t position_ = 0;
};

}  // namespace ombrel
