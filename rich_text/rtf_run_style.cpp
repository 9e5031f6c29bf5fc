#include "rich_text/rtf_run_style.h"

#include <QBrush>
#include <algorithm>
#include <array>

namespace ombrel {
namespace {

// Sizes given in pixels count at 96 pixels to the inch.
constexpr double kPointsPerPixel = 0.75;

// RTF colours are opaque. A fully transparent colour, which web pages give
// most text as its background, shows nothing: no colour of its own, not
// black. Partly transparent colours are written opaque.
std::optional<QColor> ColorOf(const QTextCharFormat& format, QTextFormat::Property property) {
  if (!format.hasProperty(property)) return std::nullopt;
  const QBrush brush = format.brushProperty(property);
  if (brush.style() == Qt::NoBrush || brush.color().alpha() == 0) return std::nullopt;
  QColor color = brush.color();
  color.setAlpha(255);
  return color;
}

// Pasted headings, <big>, <small> and <font size=N> do not set a size but
// an adjustment, steps up or down from the document's font, which the
// toolkit shows scaled by these factors (steps -2 to 4, as the seven sizes
// of HTML's <font>).
double AdjustedPoints(const QTextCharFormat& format, double base_points) {
  if (!format.hasProperty(QTextFormat::FontSizeAdjustment) ||
      format.hasProperty(QTextFormat::FontPointSize) ||
      format.hasProperty(QTextFormat::FontPixelSize)) {
    return base_points;
  }
  static constexpr std::array<double, 7> kScaleFactors = {0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
  const int step = std::clamp(format.intProperty(QTextFormat::FontSizeAdjustment) + 2, 0,
                              static_cast<int>(kScaleFactors.size()) - 1);
  return base_points * kScaleFactors[static_cast<size_t>(step)];
}

}  // namespace

QTextCharFormat CharFormatOf(const TRtfRunStyle& style) {
  QTextCharFormat format;
  if (!style.family.isEmpty()) {
    format.setFontFamilies(QStringList{style.family});
    if (style.hint != QFont::AnyStyle) format.setFontStyleHint(style.hint);
  }
  format.setFontPointSize(style.half_points / 2.0);
  format.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(style.italic);
  format.setFontUnderline(style.underline);
  format.setFontStrikeOut(style.strike);
  if (style.vertical == TRtfVerticalPosition::kSuperscript) {
    format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  } else if (style.vertical == TRtfVerticalPosition::kSubscript) {
    format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  }
  if (style.color) format.setForeground(*style.color);
  if (style.highlight) format.setBackground(*style.highlight);
  return format;
}

TRtfRunStyle RunStyleOf(const QTextCharFormat& format, const QFont& default_font) {
  const QFont font = format.font().resolve(default_font);
  TRtfRunStyle style;
  style.family = font.family();
  style.hint = font.styleHint();
  double points = font.pointSizeF();
  if (points <= 0 && font.pixelSize() > 0) points = font.pixelSize() * kPointsPerPixel;
  points = AdjustedPoints(format, points);
  if (points > 0) style.half_points = std::max(1, qRound(points * 2));
  style.bold = font.weight() >= QFont::DemiBold;
  style.italic = font.italic();
  style.underline = font.underline();
  style.strike = font.strikeOut();
  if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript) {
    style.vertical = TRtfVerticalPosition::kSuperscript;
  } else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript) {
    style.vertical = TRtfVerticalPosition::kSubscript;
  }
  style.color = ColorOf(format, QTextFormat::ForegroundBrush);
  style.highlight = ColorOf(format, QTextFormat::BackgroundBrush);
  return style;
}

}  // namespace ombrel
