// The fonts of printouts, named as the program names them ("Arial",
// "Courier New"). Where a font is not installed, the metric-compatible
// family takes its place, so that text measures the same on every machine.
#pragma once

#include <QFont>

namespace ombrel {

QFont ArialFont(qreal points);
// A fixed-pitch font: the summary's columns line up only in one.
QFont CourierNewFont(qreal points);

}  // namespace ombrel
