/*
 * Maps list styles to and from both RTF spellings through the one kListKinds table, and renders
 * numbers and label text as a list shows them. Lookups search the table linearly and take the
 * first match, so circle and square bullets are written as the disc entry and read back as a disc.
 * Styles or codes the table lacks fall back to decimal, except number format 255.
 */
#include "rich_text/rtf_list_style.h"

#include <algorithm>
#include <array>
#include <utility>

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

// On no match `style` is left untouched.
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

QString ListNumberText(QTextListFormat::Style style, int number) {
  switch (style) {
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha: {
      // a to z, then aa to zz, as the toolkit counts.
      QString letters;
      // Bijective base 26 with no zero digit: 28 gives (28-1)%26=1, 'b', then n=27/26=1, 'a', so
      // "ab"; numbers below 1 print as "a".
      for (int n = std::max(1, number); n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'a' + (n - 1) % 26));
      return style == QTextListFormat::ListUpperAlpha ? letters.toUpper() : letters;
    }
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman: {
      // Numerals are taken greedily from the largest: 1994 is m, cm, xc, iv, "mcmxciv".
      if (number < 1 || number > 3999) return QString::number(number);
      static constexpr std::pair<int, const char*> kNumerals[] = {
          {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
          {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
      QString roman;
      for (const auto& [value, numeral] : kNumerals) {
        for (; number >= value; number -= value)
          roman += QLatin1String(numeral);
      }
      return style == QTextListFormat::ListUpperRoman ? roman.toUpper() : roman;
    }
    default:
      return QString::number(number);
  }
}

int LevelNumberingOfListStyle(QTextListFormat::Style style) {
  // Circle and square have no entry, so they take the disc's 23; a style missing from the table
  // gives 0, decimal.
  if (IsBulletStyle(style)) return kListKinds[0].level_number_format;
  const auto found = std::ranges::find(kListKinds, style, &TListKind::style);
  return found != kListKinds.end() ? found->level_number_format : 0;
}

QTextListFormat::Style ListStyleOfLevelNumbering(int number_format) {
  if (number_format == kNoNumber) return QTextListFormat::ListStyleUndefined;
  const auto found = std::ranges::find(kListKinds, number_format, &TListKind::level_number_format);
  return found != kListKinds.end() ? found->style : QTextListFormat::ListDecimal;
}

QString ListLabelText(QStringView text) {
  QString kept;
  for (QChar c : text) {
    // The cap counts kept characters only; dropped control characters do not use it up.
    if (kept.size() == kMaxLabelText) break;
    if (c == QLatin1Char('\t') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
      kept += QLatin1Char(' ');
    } else if (c.unicode() >= 0x20) {
      kept += c;
    }
  }
  return kept;
}

}  // namespace ombrel
