// A file system for tests whose reads, writes or locks fail on request, as on
// a network share that went away: reads of a file's contents fail with 9217
// (the 4-byte reads of change counters still pass), writes with 9218, and
// every lock call fails as when the share cannot lock (ENOLCK), which no
// retry mends.
#pragma once

#include <memory>
#include <string>

#include "tests/support/wrapping_file_system.h"

namespace cairn::testing {

class TFailingFileSystem : public TWrappingFileSystem {
 public:
  // Reads of the contents of files whose name ends with `suffix` (".DAT")
  // fail from now on; an empty suffix heals them.
  void FailReads(const std::string& suffix) { failing_reads_ = suffix; }
  // The same for every write.
  void FailWrites(const std::string& suffix) { failing_writes_ = suffix; }
  // Every lock call fails from now on (or no longer), with LockError().
  void FailLocks(bool fail) { failing_locks_ = fail; }
  static TFileStatus LockError();

  bool ReadFails(const std::string& path) const;
  bool WriteFails(const std::string& path) const;
  bool LocksFail() const { return failing_locks_; }

 protected:
  std::unique_ptr<TOsFile> Wrap(const std::string& path, std::unique_ptr<TOsFile> real) override;

 private:
  std::string failing_reads_;
  std::string failing_writes_;
  bool failing_locks_ = false;
};

}  // namespace cairn::testing
