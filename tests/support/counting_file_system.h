// A file system for tests that passes every call to the real one and counts
// the reads and writes made on each file. It is the engine's file system
// for as long as it lives.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "tests/support/wrapping_file_system.h"

namespace cairn::testing {

class TCountingFileSystem : public TWrappingFileSystem {
 public:
  struct TCounts {
    int reads = 0;
    int writes = 0;
    // Reads of more than the 4-byte change counter that change detection
    // reads.
    int content_reads = 0;
    int locks = 0;              // lock attempts, successful or not
    int unlocks = 0;            // calls that release locks
    int64_t content_bytes = 0;  // bytes asked for by the content reads
    int64_t bytes_written = 0;
  };

  // Counts for files whose name ends with `suffix` (e.g. ".DAT").
  TCounts CountsFor(const std::string& suffix) const;
  // Zeroes the counts (open files keep counting into them).
  void Reset() {
    for (auto& entry : counts_)
      entry.second = TCounts{};
  }

 protected:
  std::unique_ptr<TOsFile> Wrap(const std::string& path, std::unique_ptr<TOsFile> real) override;

 private:
  std::map<std::string, TCounts> counts_;
};

}  // namespace cairn::testing
