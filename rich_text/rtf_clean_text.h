// Text read from RTF may hold any code unit. What goes into a document is
// cleaned first: control characters other than the tab are dropped, line and
// paragraph ends inside text become line separators, and the characters the
// document keeps for its own structure (object and frame marks, non-
// characters) and unpaired surrogates become U+FFFD.
#pragma once

#include <QString>

namespace ombrel {

QString CleanText(const QString& text);

}  // namespace ombrel
