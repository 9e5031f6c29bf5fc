/*
 * Makes print fonts from a family list, the named font first and its fallback after it, with a
 * style hint for when neither is installed.
 */
#include "ui/print_fonts.h"

#include <QStringList>

namespace ombrel {
namespace {

QFont PrintFont(const QStringList& families, QFont::StyleHint hint, qreal points) {
  QFont font(families.front());
  font.setFamilies(families);
  font.setStyleHint(hint);
  font.setPointSizeF(points);
  return font;
}

}  // namespace

QFont ArialFont(qreal points) {
  return PrintFont({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")}, QFont::SansSerif,
                   points);
}

QFont CourierNewFont(qreal points) {
  QFont font = PrintFont({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
                         QFont::TypeWriter, points);
  // Fixed pitch is asked for as well, so font matching prefers monospaced families.
  font.setFixedPitch(true);
  return font;
}

}  // namespace ombrel
