// The writer of the crash-safety test: changes a sample table at random
// until it is killed. Around every change it appends a line to a log, so
// that the test knows which changes had returned when the kill came:
//
//   B I CODE SEED LENGTH   an insert of Code CODE with memo SampleText(SEED,
//                          LENGTH) begins
//   B M CODE SEED LENGTH   the memo of Code CODE is replaced
//   B D CODE               the record of Code CODE is deleted
//   E                      the change begun last has returned
//   F CODE                 it failed with engine error CODE (the writer ends)
//
// Arguments: TABLE LOG SEED [CODE_BASE]. The log is appended to with plain
// writes, which a killed process cannot lose. Writers that share a table
// each get a CODE_BASE of their own (a multiple of 10,000,000, 0 when not
// given): each inserts Codes above its base and changes only its own
// records.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/core/cairn_error.h"
#include "engine/core/file_session.h"
#include "engine/files/data_file.h"
#include "engine/files/record_header.h"
#include "tests/support/sample_table.h"

namespace {

using namespace cairn;

class TLog {
 public:
  explicit TLog(const char* path) : fd_(open(path, O_WRONLY | O_APPEND | O_CREAT, 0644)) {}
  ~TLog() { close(fd_); }
  void Line(const std::string& line) {
    std::string text = line + "\n";
    if (write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(4);
  }

 private:
  int fd_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: crash_writer TABLE LOG SEED [CODE_BASE]\n");
    return 2;
  }
  constexpr int32_t kCodeRange = 10000000;
  const int32_t code_base = argc == 5 ? std::stoi(argv[4]) : 0;
  TEngineScope engine;
  TLog log(argv[2]);
  std::mt19937 random(static_cast<uint32_t>(std::stoul(argv[3])));
  TDataFile table;
  table.SetTableName(argv[1]);
  try {
    table.OpenTable();
    // The live records, by physical number and Code.
    std::vector<std::pair<int32_t, int32_t>> live;
    int32_t next_code = code_base + 1;
    std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
    for (int32_t n = 1; n <= table.PhysicalRecordCount(); ++n) {
      table.ReadRecord(n, record.data());
      if (RecordIsDeleted(record.data())) continue;
      int32_t code = testing::SampleCode(table, n);
      if (code < code_base || code >= code_base + kCodeRange) continue;
      live.emplace_back(n, code);
      next_code = std::max(next_code, code + 1);
    }
    for (;;) {
      uint32_t choice = random() % 4;
      uint32_t seed = random() % 1000000;
      size_t length = random() % 3 == 0 ? 0 : random() % 300;
      if (live.empty() || choice < 2) {
        int32_t code = next_code++;
        log.Line("B I " + std::to_string(code) + " " + std::to_string(seed) + " " +
                 std::to_string(length));
        int32_t n =
            testing::InsertSample(table, code, std::string("w").append(std::to_string(code % 7)),
                                  testing::SampleText(static_cast<int32_t>(seed), length));
        live.emplace_back(n, code);
      } else {
        size_t pick = random() % live.size();
        auto [n, code] = live[pick];
        if (choice == 2) {
          log.Line("B M " + std::to_string(code) + " " + std::to_string(seed) + " " +
                   std::to_string(length));
          testing::ModifySampleMemo(table, n,
                                    testing::SampleText(static_cast<int32_t>(seed), length));
        } else {
          log.Line("B D " + std::to_string(code));
          table.DeleteRecord(n);
          live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));
        }
      }
      log.Line("E");
    }
  } catch (const ECairnEngineError& e) {
    log.Line("F " + std::to_string(e.ErrorCode()));
    std::fprintf(stderr, "%s\n", e.what());
    return 3;
  }
}
