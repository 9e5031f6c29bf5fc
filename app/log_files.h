// The files of the logs. A log's three files may be spelled in any letter
// case on disk (the engine writes ".DAT", the program ".dat"); these find
// them either way.
#pragma once

#include <QString>

namespace ombrel {

// Whether any of the files <name>.dat, .idx, .blb exists in `data_folder`.
bool LogExists(const QString& data_folder, const QString& name);
// Deletes the file at `path`, or the one whose name differs from it only in
// letter case; false when there was none or it could not be deleted.
bool RemoveFileAnyCase(const QString& path);

}  // namespace ombrel
