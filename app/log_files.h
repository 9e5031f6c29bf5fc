// The files of the logs. A log's three files may be spelled in any letter
// case on disk (the engine writes ".DAT", the program ".dat"); this finds
// them either way. Copying and deleting them is the engine's.
#pragma once

#include <QString>

namespace ombrel {

// Whether any of the files <name>.dat, .idx, .blb exists in `data_folder`.
bool LogExists(const QString& data_folder, const QString& name);

}  // namespace ombrel
