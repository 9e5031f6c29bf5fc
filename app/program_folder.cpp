/*
 * Gives the program folder, always ending in '/': the folder set by SetProgramFolder, or else the
 * executable's folder.
 */
#include "app/program_folder.h"

#include <QCoreApplication>

namespace ombrel {
namespace {

// A function-local static exists at its first use, whatever the order of static setup.
QString& Override() {
  static QString folder;
  return folder;
}

QString WithSeparator(QString folder) {
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

}  // namespace

QString ProgramFolder() {
  if (!Override().isEmpty()) return WithSeparator(Override());
  return WithSeparator(QCoreApplication::applicationDirPath());
}

void SetProgramFolder(const QString& folder) {
  Override() = folder;
}

}  // namespace ombrel
