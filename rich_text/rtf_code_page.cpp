#include "rich_text/rtf_code_page.h"

#include <array>
#include <string>

#include "engine/core/code_page.h"

namespace ombrel {
namespace {

// The characters of the 256 Windows-1252 bytes, from the engine's conversion.
const std::array<char16_t, 256>& Cp1252Characters() {
  static const std::array<char16_t, 256> characters = [] {
    std::array<char16_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
      const std::string utf8 = cairn::Cp1252ToUtf8(std::string(1, static_cast<char>(byte)));
      table[byte] =
          QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).at(0).unicode();
    }
    return table;
  }();
  return characters;
}

QString DecodeCp1252(QByteArrayView bytes) {
  const auto& characters = Cp1252Characters();
  QString text(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i)
    text[i] = QChar(characters[static_cast<uint8_t>(bytes[i])]);
  return text;
}

// The names under which the toolkit's converters know a Windows code page.
QByteArray ConverterName(int code_page) {
  switch (code_page) {
    case 437:
    case 850:
    case 852:
    case 866:
      return "IBM" + QByteArray::number(code_page);
    case 10000:
      return "macintosh";
    case 65001:
      return "UTF-8";
    default:
      return "windows-" + QByteArray::number(code_page);
  }
}

}  // namespace

int CodePageOfCharset(int charset) {
  switch (charset) {
    case 0:  // ANSI
    case 2:  // symbol fonts: their bytes are read as they are
      return kCodePage1252;
    case 77:  // Macintosh
      return 10000;
    case 128:  // Shift JIS
      return 932;
    case 129:  // Hangul
      return 949;
    case 134:  // GB2312
      return 936;
    case 136:  // Big5
      return 950;
    case 161:  // Greek
      return 1253;
    case 162:  // Turkish
      return 1254;
    case 163:  // Vietnamese
      return 1258;
    case 177:  // Hebrew
      return 1255;
    case 178:  // Arabic
      return 1256;
    case 186:  // Baltic
      return 1257;
    case 204:  // Cyrillic
      return 1251;
    case 222:  // Thai
      return 874;
    case 238:  // Eastern European
      return 1250;
    case 254:  // PC 437
      return 437;
    case 255:  // OEM
      return 850;
    default:
      return 0;
  }
}

int Cp1252ByteOf(char16_t code_unit) {
  if (code_unit < 0x80 || (code_unit >= 0xA0 && code_unit <= 0xFF)) return code_unit;
  const auto& characters = Cp1252Characters();
  for (int byte = 0x80; byte < 0xA0; ++byte) {
    if (characters[byte] == code_unit) return byte;
  }
  return -1;
}

QString TRtfDecoders::Decode(int code_page, QByteArrayView bytes) {
  QStringDecoder* decoder = DecoderOf(code_page);
  if (decoder == nullptr) return DecodeCp1252(bytes);
  QString text = decoder->decode(bytes);
  // Each call stands alone: a lead byte left over at the end is dropped, not
  // joined to the next call's bytes.
  decoder->resetState();
  return text;
}

QStringDecoder* TRtfDecoders::DecoderOf(int code_page) {
  if (code_page == kCodePage1252 || code_page <= 0) return nullptr;
  auto found = decoders_.find(code_page);
  if (found == decoders_.end()) {
    auto decoder = std::make_unique<QStringDecoder>(ConverterName(code_page).constData(),
                                                    QStringConverter::Flag::Stateless);
    if (!decoder->isValid()) decoder.reset();
    found = decoders_.emplace(code_page, std::move(decoder)).first;
  }
  return found->second.get();
}

}  // namespace ombrel
