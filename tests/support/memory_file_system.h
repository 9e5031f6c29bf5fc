// A file system held in memory, for tests of what a machine's failures do
// to a table:
//   - a disk of limited size: a write that would take more room than is left
//     stores what fits and fails with ENOSPC, as a full disk does;
//   - a power cut: every file goes back to what last reached the medium. A
//     write reaches it when its file was opened write-through, or at the
//     file's next flush; a cut of a file's length reaches it at its next
//     flush only. Files, once made, stay.
//   - a machine that stops: after a given number of writes (cuts count as
//     writes) every later one is lost without a word, as a process that died
//     would never know.
// Byte-range locks belong to each open file, as the engine's POSIX files'
// do, and the engine's sharing rules hold between openers. It installs
// itself as the engine's file system for its lifetime.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/file_system.h"

namespace cairn::testing {

class TMemoryFileSystem : public TFileSystem {
 public:
  struct TStoredFile;

  TMemoryFileSystem();
  ~TMemoryFileSystem() override;
  TMemoryFileSystem(const TMemoryFileSystem&) = delete;
  TMemoryFileSystem& operator=(const TMemoryFileSystem&) = delete;

  // The disk's size: the bytes of all files together (0: no limit).
  void SetCapacity(int64_t bytes) { capacity_ = bytes; }
  int64_t UsedBytes() const;
  // From now on, writes after the next `count` are lost (-1: none is).
  void StopAfterWrites(int64_t count) { writes_left_ = count; }
  bool Stopped() const { return writes_left_ == 0; }
  int64_t Writes() const { return writes_; }
  // Everything written so far reaches the medium.
  void FlushAll();
  // The power goes: every file holds what reached the medium, writes are no
  // longer lost, and files opened before keep failing (their process died).
  void PowerCut();

  // The bytes of a file as the processes see it (empty when there is none).
  std::vector<uint8_t> Bytes(const std::string& path) const;
  std::vector<std::string> FileNames() const;

  std::string ResolveName(const std::string& path) override { return path; }
  bool Exists(const std::string& path) override;
  TFileStatus ReadOnlyAttribute(const std::string& path, bool* read_only) override;
  TFileStatus Open(const std::string& path, const TOpenOptions& options,
                   std::unique_ptr<TOsFile>* file) override;
  TFileStatus Remove(const std::string& path) override;
  TFileStatus Rename(const std::string& from, const std::string& to) override;

  // For the files: takes a write or cut; false when it is lost.
  bool TakeWrite();
  int64_t Capacity() const { return capacity_; }
  int Generation() const { return generation_; }

 private:
  std::map<std::string, std::shared_ptr<TStoredFile>> files_;
  int64_t capacity_ = 0;
  int64_t writes_left_ = -1;
  int64_t writes_ = 0;
  int generation_ = 0;  // grows at every power cut
};

}  // namespace cairn::testing
