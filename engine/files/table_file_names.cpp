/*
 * Builds a table file name from the trimmed table name, less any extension, plus the one given.
 */
#include "engine/files/table_file_names.h"

#include "engine/core/text.h"

namespace cairn {

std::string ComposeTableFileName(const std::string& table_name, const char* extension) {
  std::string name = Trim(table_name);
  size_t separator = name.find_last_of("/\\");
  size_t dot = name.find_last_of('.');
  // A dot in a folder name, as in "db.old/orders", is kept.
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) {
    name.resize(dot);
  }
  return name + extension;
}

}  // namespace cairn
