// Texts crossing between the windows and the engine. Field values, engine
// names and filter texts are UTF-8, the system's code page; so are paths,
// as the file system names them.
#pragma once

#include <QString>
#include <string>

namespace ombrel {

// Bytes that are not UTF-8 (a table written elsewhere) show as U+FFFD.
inline QString FromEngine(const std::string& bytes) {
  return QString::fromStdString(bytes);
}

inline std::string ToEngine(const QString& text) {
  return text.toStdString();
}

// A path as the engine opens it, and back.
std::string ToEnginePath(const QString& path);
QString FromEnginePath(const std::string& path);

}  // namespace ombrel
