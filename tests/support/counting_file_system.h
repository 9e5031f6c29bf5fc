// A file system for tests that passes every call to the real one and counts
// the reads and writes made on each file.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/file_system.h"

namespace cairn::testing {

class TCountingFileSystem : public TFileSystem {
 public:
  struct TCounts {
    int reads = 0;
    int writes = 0;
    // Reads of more than the 4-byte change counter that change detection
    // reads.
    int content_reads = 0;
    int locks = 0;  // lock attempts, successful or not
  };

  // Installs itself as the engine's file system until destroyed.
  TCountingFileSystem();
  ~TCountingFileSystem() override;

  // Counts for files whose name ends with `suffix` (e.g. ".DAT").
  TCounts CountsFor(const std::string& suffix) const;
  // Zeroes the counts (open files keep counting into them).
  void Reset() {
    for (auto& entry : counts_)
      entry.second = TCounts{};
  }

  std::string ResolveName(const std::string& path) override;
  bool Exists(const std::string& path) override;
  TFileStatus ReadOnlyAttribute(const std::string& path, bool* read_only) override;
  TFileStatus Open(const std::string& path, const TOpenOptions& options,
                   std::unique_ptr<TOsFile>* file) override;
  TFileStatus Remove(const std::string& path) override;
  TFileStatus Rename(const std::string& from, const std::string& to) override;

 private:
  TFileSystem& real_;
  std::map<std::string, TCounts> counts_;
};

}  // namespace cairn::testing
