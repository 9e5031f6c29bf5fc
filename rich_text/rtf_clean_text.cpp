/*
 * Copies text one UTF-16 code unit at a time, keeping valid surrogate pairs whole and turning
 * every other unit into itself, U+FFFD, U+2028 or nothing.
 */
#include "rich_text/rtf_clean_text.h"

namespace ombrel {
namespace {

bool IsReserved(char16_t c) {
  return c == 0xFFFC ||                   // object replacement (images and other objects)
         (c >= 0xFDD0 && c <= 0xFDEF) ||  // non-characters; the document marks frames with two
         c == 0xFFFE || c == 0xFFFF;
}

}  // namespace

QString CleanText(const QString& text) {
  QString clean;
  clean.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    // A high surrogate counts as a pair only when a low one follows; a lone high or low surrogate
    // falls through to the replacement branch.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      clean += text[i];
      clean += text[i + 1];
      ++i;
    } else if (QChar::isSurrogate(c) || IsReserved(c)) {
      clean += QChar(QChar::ReplacementCharacter);
    } else if (c == '\n' || c == '\r' || c == QChar::ParagraphSeparator) {
      clean += QChar(QChar::LineSeparator);
    } else if (c >= 0x20 || c == '\t') {
      clean += text[i];
    }
  }
  return clean;
}

}  // namespace ombrel
