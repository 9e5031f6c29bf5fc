// Code pages of the bytes in RTF text: the document's \ansicpg (or \ansi,
// \mac, \pc, \pca), a font's \fcharset or \cpg. Windows-1252 is built in;
// other code pages are decoded by the toolkit where it knows them, and read
// as Windows-1252 where it does not.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <map>
#include <memory>

namespace ombrel {

inline constexpr int kCodePage1252 = 1252;

// The code page of a font character set (\fcharsetN); 0 for the default
// character set, whose text is in the document's code page.
int CodePageOfCharset(int charset);

// The Windows-1252 byte of a UTF-16 code unit, or -1 when it has none.
int Cp1252ByteOf(char16_t code_unit);

// Turns bytes into text, keeping one decoder for each code page used.
class TRtfDecoders {
 public:
  QString Decode(int code_page, QByteArrayView bytes);

 private:
  QStringDecoder* DecoderOf(int code_page);

  std::map<int, std::unique_ptr<QStringDecoder>> decoders_;
};

}  // namespace ombrel
