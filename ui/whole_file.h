// Writing a file of the program's own (the last user's name, a saved query)
// whole: the bytes go to a new file beside it, flushed, which then takes the
// old one's place in one rename. A crash or a full disk at any moment leaves
// the old file or the new one, never part of either.
#pragma once

#include <QByteArray>
#include <QString>

namespace ombrel {

// False when the file could not be written; the old file is then as it was.
bool WriteWholeFile(const QString& path, const QByteArray& bytes);

}  // namespace ombrel
