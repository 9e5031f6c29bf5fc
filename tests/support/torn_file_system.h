// A file system for tests that writes through to the real one until a
// budget of bytes is spent. The write that spends it reaches the file only
// in part, and every write after it is lost, as when the machine stops in
// the middle of a write: the engine is told nothing, just as a process that
// died would never be told.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tests/support/wrapping_file_system.h"

namespace cairn::testing {

class TTornFileSystem : public TWrappingFileSystem {
 public:
  // Installs itself as the engine's file system until destroyed.
  explicit TTornFileSystem(int64_t budget) : budget_(budget) {}

  // Whether the budget ran out: the writes since then are lost.
  bool Torn() const { return torn_; }
  int64_t Written() const { return written_; }
  // Takes `count` bytes of the budget; returns how many of them may be written.
  size_t Spend(size_t count);

 protected:
  std::unique_ptr<TOsFile> Wrap(const std::string& path, std::unique_ptr<TOsFile> real) override;

 private:
  int64_t budget_;
  int64_t written_ = 0;
  bool torn_ = false;
};

}  // namespace cairn::testing
