/*
 * Maps Qt list styles to and from the RTF paragraph-numbering words and level number formats
 * through one table of kinds, searched in order.
 */
#include "ui/rtf_list_style.h"

#include <array>

namespace ombrel {
namespace {

struct TListKind {
  QTextListFormat::Style style;
  std::string_view pn_word;
  int level_number_format;
};

// The first kind of each style is the one written.
constexpr std::array<TListKind, 6> kListKinds = {{
    {QTextListFormat::ListDisc, "pnlvlblt", 23},
    {QTextListFormat::ListDecimal, "pndec", 0},
    {QTextListFormat::ListUpperRoman, "pnucrm", 1},
    {QTextListFormat::ListLowerRoman, "pnlcrm", 2},
    {QTextListFormat::ListUpperAlpha, "pnucltr", 3},
    {QTextListFormat::ListLowerAlpha, "pnlcltr", 4},
}};

constexpr int kNoNumber = 255;

}  // namespace

bool ListStyleOfPnWord(std::string_view word, QTextListFormat::Style& style) {
  for (const TListKind& kind : kListKinds) {
    // The first matching word wins; an unknown word leaves `style` unchanged and returns false.
    if (kind.pn_word == word) {
      style = kind.style;
      return true;
    }
  }
  return false;
}

std::string_view PnWordOfListStyle(QTextListFormat::Style style) {
  // Circle and square bullets have no word of their own and are written with the disc's word.
  if (IsBulletStyle(style)) return kListKinds[0].pn_word;
  for (const TListKind& kind : kListKinds) {
    if (kind.style == style) return kind.pn_word;
  }
  // A style missing from the table is written as decimal numbering.
  return "pndec";
}

bool IsBulletStyle(QTextListFormat::Style style) {
  return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
         style == QTextListFormat::ListSquare;
}

QTextListFormat::Style ListStyleOfLevelNumbering(int number_format) {
  // kNoNumber gives no list style, and a format missing from the table reads as decimal.
  if (number_format == kNoNumber) return QTextListFormat::ListStyleUndefined;
  for (const TListKind& kind : kListKinds) {
    if (kind.level_number_format == number_format) return kind.style;
  }
  return QTextListFormat::ListDecimal;
}

}  // namespace ombrel
