#include "app/log_files.h"

#include <QDir>
#include <QFileInfo>

namespace ombrel {
namespace {

// The entry of `folder` named `name` in any letter case; empty when none.
QString FindAnyCase(const QDir& folder, const QString& name) {
  if (folder.exists(name)) return name;
  for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
  }
  return QString();
}

}  // namespace

bool LogExists(const QString& data_folder, const QString& name) {
  QDir folder(data_folder);
  for (const char* extension : {".dat", ".idx", ".blb"}) {
    if (!FindAnyCase(folder, name + QLatin1String(extension)).isEmpty()) return true;
  }
  return false;
}

}  // namespace ombrel
