#include "rich_text/rtf_output.h"

#include <QChar>
#include <QString>
#include <string>

#include "rich_text/rtf_code_page.h"

namespace ombrel {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// What a reader without Unicode shows for a character: the letter it is
// built on when that is ASCII, otherwise a question mark.
char FallbackOf(char16_t code_unit) {
  const QString decomposition = QChar(code_unit).decomposition();
  if (!decomposition.isEmpty()) {
    const char16_t base = decomposition.at(0).unicode();
    if (base >= 0x20 && base < 0x7F && base != '\\' && base != '{' && base != '}') {
      return static_cast<char>(base);
    }
  }
  return '?';
}

bool IsAsciiAlphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

void TRtfOutput::OpenGroup() {
  Put("{");
}

void TRtfOutput::CloseGroup() {
  Put("}");
}

void TRtfOutput::Star() {
  Put("\\*");
}

void TRtfOutput::Word(std::string_view word) {
  Put(std::string("\\").append(word));
  needs_delimiter_ = true;
}

void TRtfOutput::Word(std::string_view word, int parameter) {
  Put(std::string("\\").append(word).append(std::to_string(parameter)));
  needs_delimiter_ = true;
}

void TRtfOutput::HexByte(uint8_t byte) {
  PutHexByte(byte, true);
}

void TRtfOutput::PutHexByte(uint8_t byte, bool may_break) {
  const char piece[] = {'\\', '\'', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
  Put(std::string_view(piece, sizeof piece), may_break);
}

void TRtfOutput::Text(QStringView text) {
  for (QChar c : text)
    Character(c.unicode());
}

void TRtfOutput::Name(QStringView name) {
  in_name_ = true;
  Text(name);
  in_name_ = false;
}

void TRtfOutput::Raw(std::string_view text) {
  Put(text, false);
}

void TRtfOutput::LineBreak() {
  bytes_ += "\r\n";
  column_ = 0;
  needs_delimiter_ = false;  // the line end ends the control word before it
  after_blank_ = false;
}

// Inside a word of the text no line end may come; after a blank one may.
void TRtfOutput::Character(char16_t code_unit) {
  const bool may_break = after_blank_ && !in_name_;
  switch (code_unit) {
    case '\t':
      Word("tab");
      return;
    case QChar::LineSeparator:
      Word("line");
      return;
    case '\\':
      Put("\\\\", may_break);
      return;
    case '{':
      Put("\\{", may_break);
      return;
    case '}':
      Put("\\}", may_break);
      return;
    default:
      break;
  }
  if (code_unit < 0x20) return;
  if (code_unit < 0x80) {
    const char c = static_cast<char>(code_unit);
    Put(std::string_view(&c, 1), may_break);
    after_blank_ = c == ' ';
    return;
  }
  const int byte = Cp1252ByteOf(code_unit);
  if (byte >= 0) {
    PutHexByte(static_cast<uint8_t>(byte), may_break);
    return;
  }
  // \uN takes a signed 16-bit number; the document says \uc1, one fallback
  // character, which must follow it on the same line.
  Put("\\u" + std::to_string(static_cast<int16_t>(code_unit)), may_break);
  needs_delimiter_ = true;
  const char fallback = FallbackOf(code_unit);
  Put(std::string_view(&fallback, 1), false);
}

void TRtfOutput::Put(std::string_view piece, bool may_break) {
  // The line end ends a control word before it as well as a blank would.
  if (may_break && column_ >= kLineLength) LineBreak();
  // A letter, digit or minus sign would lengthen the control word and a
  // blank would be taken for its delimiter.
  if (needs_delimiter_ && !piece.empty() &&
      (IsAsciiAlphanumeric(piece[0]) || piece[0] == ' ' || piece[0] == '-')) {
    bytes_ += ' ';
    ++column_;
  }
  needs_delimiter_ = false;
  after_blank_ = false;
  bytes_.append(piece.data(), static_cast<qsizetype>(piece.size()));
  column_ += static_cast<int>(piece.size());
}

}  // namespace ombrel
