// In-memory files: tables that live only as long as their engine session.
// Every operation runs under the engine's process-wide memory-file lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cairn {

class TOsFile;

// Memory files grow in steps of this many bytes.
inline constexpr uint32_t kMemoryFileGrowth = 65535;

class TMemoryFile {
 public:
  struct TLockRange {
    uint32_t start;
    uint32_t end;  // start + length - 1
    uint32_t length;
  };

  explicit TMemoryFile(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  bool Exclusive() const { return exclusive_; }
  uint32_t Size() const { return size_; }
  uint32_t Capacity() const { return static_cast<uint32_t>(data_.size()); }
  size_t OpenHandleCount() const { return handles_.size(); }

  // Handles: each open of the file gets a number unique among its open handles.
  int AddHandle(bool exclusive);
  void RemoveHandle(int handle);

  size_t Read(uint32_t position, void* data, size_t count) const;
  void Write(uint32_t position, const void* data, size_t count);
  // Sets the size; 0 frees the buffer. Capacity is the size rounded up to a
  // multiple of kMemoryFileGrowth.
  void Resize(uint32_t size);

  // A range overlapping any held range (of any handle, the same one included)
  // cannot be locked. Unlock needs the exact start and length of a held range.
  bool Lock(uint32_t start, uint32_t length);
  bool Unlock(uint32_t start, uint32_t length);

 private:
  std::string name_;
  bool exclusive_ = false;
  uint32_t size_ = 0;
  std::vector<char> data_;
  std::vector<TLockRange> locks_;
  std::vector<int> handles_;
};

// The memory files of one engine session. Operations that can fail return an
// engine error code as a negative number; handles are positive.
class TMemoryFileList {
 public:
  TMemoryFileList();
  ~TMemoryFileList();

  [[nodiscard]] int Create(const std::string& name);
  [[nodiscard]] int Open(const std::string& name, bool exclusive);
  void Close(const std::string& name, int handle);
  // 0, or the negative code of the refusal (rename 11047, delete 9220).
  [[nodiscard]] int Rename(const std::string& old_name, const std::string& new_name);
  [[nodiscard]] int Delete(const std::string& name);
  bool Exists(const std::string& name);
  TMemoryFile* Find(const std::string& name);

  // An OS-file view of an open memory-file handle, so that the file handler
  // treats memory and disk files alike.
  std::unique_ptr<TOsFile> Attach(const std::string& name, int handle);

 private:
  std::vector<std::unique_ptr<TMemoryFile>> files_;
};

}  // namespace cairn
