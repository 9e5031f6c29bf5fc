// A second process for the locking tests: opens a table through the engine
// and runs commands read from its standard input, one per line, answering
// each with one line.
//
//   lock N        take the record lock of record N     -> "ok" or "error CODE"
//   unlock N      release it                           -> "ok"
//   insert TEXT   insert a record whose first field    -> "ok N" or "error CODE"
//                 (a string) holds TEXT
//   delete N      delete record N                      -> "ok" or "error CODE"
//   count         the live record count                -> "count N"
//   refresh       change detection now                 -> "changed 0|1"
//   wait MS       the table's LockWaitTime             -> "ok"
//   sleep MS      pause before the next command        -> "ok"
//   hold MS       hold the table's write lock for MS   -> "holding", then "ok"
//                 milliseconds
//
// The table path is the only argument. The probe ends when its input ends.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/cairn_error.h"
#include "engine/core/file_session.h"
#include "engine/files/data_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: table_probe TABLE\n";
    return 2;
  }
  cairn::TEngineScope engine;
  cairn::TDataFile table;
  table.SetTableName(argv[1]);
  table.OpenTable();
  std::cout << "ready" << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    try {
      if (command == "lock" || command == "unlock") {
        int32_t n = 0;
        words >> n;
        if (command == "lock") {
          table.LockRecord(n);
        } else {
          table.UnlockRecord(n);
        }
        std::cout << "ok" << std::endl;
      } else if (command == "insert") {
        std::string text;
        std::getline(words >> std::ws, text);
        std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
        table.InitRecord(record.data());
        std::vector<uint8_t> value(table.Layout().Field(1).PhysSize, 0);
        std::memcpy(value.data(), text.data(), std::min(text.size(), value.size() - 1));
        table.SetField(record.data(), 1, value.data());
        std::cout << "ok " << table.InsertRecord(record.data()) << std::endl;
      } else if (command == "delete") {
        int32_t n = 0;
        words >> n;
        table.DeleteRecord(n);
        std::cout << "ok" << std::endl;
      } else if (command == "wait") {
        words >> table.LockSettings().LockWaitTime;
        std::cout << "ok" << std::endl;
      } else if (command == "sleep") {
        int ms = 0;
        words >> ms;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        std::cout << "ok" << std::endl;
      } else if (command == "hold") {
        int ms = 0;
        words >> ms;
        table.RunUnderWriteLock([&] {
          std::cout << "holding" << std::endl;
          std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        });
        std::cout << "ok" << std::endl;
      } else if (command == "count") {
        table.Refresh();
        std::cout << "count " << table.LiveRecordCount() << std::endl;
      } else if (command == "refresh") {
        std::cout << "changed " << (table.Refresh() ? 1 : 0) << std::endl;
      } else {
        std::cout << "unknown" << std::endl;
      }
    } catch (const cairn::ECairnEngineError& e) {
      std::cout << "error " << e.ErrorCode() << std::endl;
    }
  }
  table.CloseTable();
  return 0;
}
