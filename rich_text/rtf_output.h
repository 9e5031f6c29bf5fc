// Writes the pieces of RTF text: groups, control words and escaped text.
// It puts the delimiting blank after a control word only where one is
// needed, writes characters outside ASCII as \'hh (Windows-1252) or \uN?
// (others), and breaks lines that grow past a hundred columns where the
// break changes nothing of the text: before a group or a control word, or
// after a blank of the text. Readers ignore line ends, but the stored RTF is
// also searched as it is, so a line end never splits a word of the text.
#pragma once

#include <QByteArray>
#include <QStringView>
#include <cstdint>
#include <string_view>

namespace ombrel {

class TRtfOutput {
 public:
  void OpenGroup();
  void CloseGroup();
  // \* before a destination a reader may skip.
  void Star();
  void Word(std::string_view word);
  void Word(std::string_view word, int parameter);
  // A byte written as \'hh, as bullet characters are.
  void HexByte(uint8_t byte);
  // Text, with tabs as \tab, line separators as \line, and \ { } escaped;
  // other control characters are left out.
  void Text(QStringView text);
  // A name in a table (a font's), on one line with the words around it.
  void Name(QStringView name);
  // Text that needs no escaping, such as the ";" that ends an entry of a
  // table; it stays on the line of what it follows.
  void Raw(std::string_view text);
  void LineBreak();

  const QByteArray& Bytes() const { return bytes_; }

 private:
  static constexpr int kLineLength = 100;

  // Writes one piece that may not be split, after the blank that ends a
  // control word before it if the piece would otherwise run into it. A long
  // line is broken before the piece only where `may_break` says a line end
  // may stand there.
  void Put(std::string_view piece, bool may_break = true);
  void PutHexByte(uint8_t byte, bool may_break);
  void Character(char16_t code_unit);

  QByteArray bytes_;
  int column_ = 0;
  bool needs_delimiter_ = false;
  bool after_blank_ = false;  // the last piece was a blank of the text
  bool in_name_ = false;      // writing a name, which no line end splits
};

}  // namespace ombrel
