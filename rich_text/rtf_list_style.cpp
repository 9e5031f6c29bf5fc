#include "rich_text/rtf_list_style.h"

#include <algorithm>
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
  const auto found = std::ranges::find(kListKinds, word, &TListKind::pn_word);
  if (found == kListKinds.end()) return false;
  style = found->style;
  return true;
}

std::string_view PnWordOfListStyle(QTextListFormat::Style style) {
  if (IsBulletStyle(style)) return kListKinds[0].pn_word;
  const auto found = std::ranges::find(kListKinds, style, &TListKind::style);
  return found != kListKinds.end() ? found->pn_word : "pndec";
}

bool IsBulletStyle(QTextListFormat::Style style) {
  return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
         style == QTextListFormat::ListSquare;
}

int LevelNumberingOfListStyle(QTextListFormat::Style style) {
  if (IsBulletStyle(style)) return kListKinds[0].level_number_format;
  const auto found = std::ranges::find(kListKinds, style, &TListKind::style);
  return found != kListKinds.end() ? found->level_number_format : 0;
}

QTextListFormat::Style ListStyleOfLevelNumbering(int number_format) {
  if (number_format == kNoNumber) return QTextListFormat::ListStyleUndefined;
  const auto found = std::ranges::find(kListKinds, number_format, &TListKind::level_number_format);
  return found != kListKinds.end() ? found->style : QTextListFormat::ListDecimal;
}

}  // namespace ombrel
