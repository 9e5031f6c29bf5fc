// The name of a new log, made from what the user typed: only the ASCII
// letters and digits are kept, in their order and letter case.
#pragma once

#include <QString>

namespace ombrel {

QString LogNameFrom(const QString& answer);

}  // namespace ombrel
