// Ombrel: keeping logs of ideas, alone or shared through one folder.
#include <QApplication>
#include <cstring>
#include <iostream>

#include "app/ombrel_application.h"

int main(int argc, char** argv) {
  // Options are checked before QApplication is created, so --help and --version print and exit
  // without starting the interface, whatever their position among the arguments.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << "usage: ombrel\n"
                   "Starts Ombrel. The program keeps its logs in the folder \"data\" beside\n"
                   "its executable, with the users table sys1 and the log template datamast;\n"
                   "its window settings are kept in ombrel2.ini in $XDG_CONFIG_HOME\n"
                   "(~/.config when unset).\n";
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << "Ombrel 1.2.1\n";
      return 0;
    }
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Ombrel"));
  ombrel::TOmbrelApplication ombrel;
  // When Start returns false the event loop never runs; the exit status is 1 only when Failed
  // reports a failure, otherwise 0.
  if (!ombrel.Start()) return ombrel.Failed() ? 1 : 0;
  return QApplication::exec();
}
