// ombrel_templates FOLDER: writes the tables that ship with the program (the
// log template "datamast" and the empty users table "sys1") into FOLDER.
#include <cstring>
#include <exception>
#include <iostream>

#include "tools/templates/shipped_tables.h"

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << "usage: ombrel_templates FOLDER\n"
                 "Writes the log template (datamast.dat, .idx, .blb) and the empty users\n"
                 "table (sys1.dat, .idx, .blb) into FOLDER, replacing them.\n";
    return 0;
  }
  if (argc != 2) {
    std::cerr << "usage: ombrel_templates FOLDER\n";
    return 2;
  }
  try {
    ombrel::WriteLogTemplate(argv[1]);
    ombrel::WriteUsersTable(argv[1]);
  } catch (const std::exception& error) {
    std::cerr << "ombrel_templates: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
