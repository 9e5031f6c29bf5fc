// How the three files of a table get their names from one table name.
#pragma once

#include <string>

namespace cairn {

// Trims blanks, drops an extension (a last "." after the last folder
// separator) and appends `extension` (".DAT", ".IDX" or ".BLB").
std::string ComposeTableFileName(const std::string& table_name, const char* extension);

}  // namespace cairn
