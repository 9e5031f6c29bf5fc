// The program's folder, with a trailing separator: the folder of the
// program's executable. Tests run the program on a scratch folder instead.
#pragma once

#include <QString>

namespace ombrel {

QString ProgramFolder();
// Empty returns to the executable's folder.
void SetProgramFolder(const QString& folder);

}  // namespace ombrel
