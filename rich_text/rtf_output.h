// Writes the pieces of RTF text: groups, control words and escaped text.
// It puts the delimiting blank after a control word only where one is
// needed, writes characters outside ASCII as \'hh (Windows-1252) or \uN?
// (others), and breaks lines that grow past a hundred columns at a point
// where the break does not change the text (RTF ignores line ends).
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
  void Raw(std::string_view text);  // text that needs no escaping, such as the ';' of a table
  void LineBreak();

  const QByteArray& Bytes() const { return bytes_; }

 private:
  static constexpr int kLineLength = 100;

  // Writes one piece that may not be split, after the blank that ends a
  // control word before it if the piece would otherwise run into it.
  void Put(std::string_view piece);
  void Character(char16_t code_unit);

  QByteArray bytes_;
  int column_ = 0;
  bool needs_delimiter_ = false;
};

}  // namespace ombrel
