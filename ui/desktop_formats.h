// The engine's number and date formats taken from the desktop's locale, so
// that dates are shown, typed and written into filter texts the way the
// user's desktop writes them. A locale whose short date is not made of day,
// month and year numbers (or the plain C locale) keeps the engine's own
// month/day/year format.
#pragma once

#include <QLocale>

namespace ombrel {

void ApplyDesktopFormats(const QLocale& locale = QLocale::system());

}  // namespace ombrel
