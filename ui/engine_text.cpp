/*
 * Converts paths with Qt's file-name encoding, QFile::encodeName one way and decodeName the other.
 */
#include "ui/engine_text.h"

#include <QFile>

namespace ombrel {

std::string ToEnginePath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

QString FromEnginePath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace ombrel
