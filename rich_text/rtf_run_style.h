// The character formatting that RTF carries for a run of text, and its
// conversion to and from the toolkit's character formats. The reader makes
// runs of it from the RTF state, the writer from a document's fragments.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextCharFormat>
#include <optional>

namespace ombrel {

// RTF's default size, 12 points (\fs24), for text that names no size.
inline constexpr int kRtfDefaultHalfPoints = 24;

enum class TRtfVerticalPosition { kBaseline, kSuperscript, kSubscript };

struct TRtfRunStyle {
  QString family;  // empty: the document's default font
  QFont::StyleHint hint = QFont::AnyStyle;
  int half_points = kRtfDefaultHalfPoints;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  TRtfVerticalPosition vertical = TRtfVerticalPosition::kBaseline;
  std::optional<QColor> color;      // none: the automatic colour
  std::optional<QColor> highlight;  // none: no background

  bool operator==(const TRtfRunStyle& other) const = default;
};

// Every attribute is set explicitly, so that the run looks the same whatever
// the document's default font; the family only when the run names one.
QTextCharFormat CharFormatOf(const TRtfRunStyle& style);
// What a fragment shows: its own attributes, the document's default font for
// those it does not set.
TRtfRunStyle RunStyleOf(const QTextCharFormat& format, const QFont& default_font);

}  // namespace ombrel
