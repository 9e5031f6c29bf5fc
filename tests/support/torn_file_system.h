// A file system for tests that writes through to the real one until a
// budget of bytes is spent. The write that spends it reaches the file only
// in part, and every write after it is lost, as when the machine stops in
// the middle of a write: the engine is told nothing, just as a process that
// died would never be told.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/file_system.h"

namespace cairn::testing {

class TTornFileSystem : public TFileSystem {
 public:
  // Installs itself as the engine's file system until destroyed.
  explicit TTornFileSystem(int64_t budget);
  ~TTornFileSystem() override;

  // Whether the budget ran out: the writes since then are lost.
  bool Torn() const { return torn_; }
  int64_t Written() const { return written_; }
  // Takes `count` bytes of the budget; returns how many of them may be written.
  size_t Spend(size_t count);

  std::string ResolveName(const std::string& path) override;
  bool Exists(const std::string& path) override;
  TFileStatus ReadOnlyAttribute(const std::string& path, bool* read_only) override;
  TFileStatus Open(const std::string& path, const TOpenOptions& options,
                   std::unique_ptr<TOsFile>* file) override;
  TFileStatus Remove(const std::string& path) override;
  TFileStatus Rename(const std::string& from, const std::string& to) override;

 private:
  TFileSystem& real_;
  int64_t budget_;
  int64_t written_ = 0;
  bool torn_ = false;
};

}  // namespace cairn::testing
