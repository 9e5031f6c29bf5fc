// Texts crossing between the windows and the engine. Field values and
// engine names are Windows-1252 bytes; paths are the file system's bytes
// (UTF-8).
#pragma once

#include <QString>
#include <string>

#include "engine/core/code_page.h"

namespace ombrel {

inline QString FromEngine(const std::string& bytes) {
  return QString::fromStdString(cairn::Cp1252ToUtf8(bytes));
}

inline std::string ToEngine(const QString& text) {
  return cairn::Utf8ToCp1252(text.toStdString());
}

// A path as the engine opens it, and back.
std::string ToEnginePath(const QString& path);
QString FromEnginePath(const std::string& path);

}  // namespace ombrel
