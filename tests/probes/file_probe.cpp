// A second process for the file-access tests: opens a file through the
// engine's file handler, optionally locks a byte range, reports the outcome on
// stdout and holds everything until its standard input closes.
//
//   file_probe PATH [--exclusive] [--read-only] [--lock START LENGTH]
//
// Output: "open <code>" (0 = opened), then for a lock "lock 1" or "lock 0",
// then "ready". Exit status 0.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "engine/core/cairn_error.h"
#include "engine/core/file_handler.h"
#include "engine/core/file_session.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: file_probe PATH [--exclusive] [--read-only] [--lock START LENGTH]\n";
    return 2;
  }
  cairn::TEngineScope engine;
  cairn::TFileHandler file;
  file.SetFileName(argv[1]);
  long lock_start = -1;
  long lock_length = 0;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--exclusive") == 0) file.SetExclusive(true);
    if (std::strcmp(argv[i], "--read-only") == 0) file.SetReadOnly(true);
    if (std::strcmp(argv[i], "--lock") == 0 && i + 2 < argc) {
      lock_start = std::strtol(argv[i + 1], nullptr, 0);
      lock_length = std::strtol(argv[i + 2], nullptr, 0);
      i += 2;
    }
  }
  try {
    file.Open();
    std::cout << "open 0" << std::endl;
  } catch (const cairn::ECairnEngineError& e) {
    std::cout << "open " << e.ErrorCode() << std::endl;
  }
  if (file.IsOpen() && lock_start >= 0) {
    bool locked =
        file.LockRange(static_cast<uint32_t>(lock_start), static_cast<uint32_t>(lock_length));
    std::cout << "lock " << (locked ? 1 : 0) << std::endl;
  }
  std::cout << "ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
