// The narrow interface between the engine and the operating system. Only the
// implementations of these classes call the OS; everything above goes through
// TFileHandler, which sits on top of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace cairn {

// Result of an OS-level call: 0, or an engine error code with the operating
// system's own error number (errno) that caused it.
struct TFileStatus {
  int code = 0;
  int os_error = 0;
  bool ok() const { return code == 0; }
};

// A span of bytes of a file, for locks.
struct TByteRange {
  uint64_t start = 0;
  uint64_t length = 0;
};

// One open file description. Byte-range locks belong to it: two TOsFile
// objects on one file conflict exactly as two processes do.
class TOsFile {
 public:
  virtual ~TOsFile() = default;
  // Reads up to `count` bytes at `offset`; `*done` receives the bytes read
  // (fewer at the end of the file).
  virtual TFileStatus ReadAt(uint64_t offset, void* data, size_t count, size_t* done) = 0;
  virtual TFileStatus WriteAt(uint64_t offset, const void* data, size_t count) = 0;
  // A hint that the bytes at `offset` will be read soon, so that fetching
  // them can overlap other work. It reads nothing and never fails.
  virtual void WillRead(uint64_t /*offset*/, size_t /*count*/) {}
  virtual TFileStatus Truncate(uint64_t size) = 0;
  virtual TFileStatus Size(uint64_t* size) = 0;
  virtual TFileStatus Flush() = 0;
  // Non-blocking exclusive lock on [start, start + length). A range held by
  // anyone else (another process or another TOsFile) gives code 11013.
  virtual TFileStatus Lock(uint64_t start, uint64_t length) = 0;
  virtual TFileStatus Unlock(uint64_t start, uint64_t length) = 0;
  // Releases `ranges`, which must be every lock this file holds. A system
  // that can release all of a file's locks at once does it in one call; the
  // locks left afterwards are the same either way: none.
  virtual TFileStatus UnlockEvery(std::span<const TByteRange> ranges) {
    for (const TByteRange& range : ranges) {
      TFileStatus status = Unlock(range.start, range.length);
      if (!status.ok()) return status;
    }
    return {};
  }
};

struct TOpenOptions {
  bool write = false;          // open for reading and writing
  bool exclusive = false;      // no other opener may share the file
  bool write_through = false;  // writes reach the medium before they return
  bool create = false;         // make a new empty file, replacing an existing one
  // Open the file, making it empty first when it does not exist; an
  // existing file keeps its bytes. Never with `create`.
  bool create_missing = false;
};

class TFileSystem {
 public:
  virtual ~TFileSystem() = default;

  // The name of an existing file that equals `path` ignoring the letter case
  // of its last component, or `path` itself when there is none.
  virtual std::string ResolveName(const std::string& path) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // Whether the file carries no write permission at all.
  virtual TFileStatus ReadOnlyAttribute(const std::string& path, bool* read_only) = 0;
  // Opens (or with options.create, creates) a file with the sharing rules of
  // the engine: a shared opener coexists with other shared openers, an
  // exclusive one with nobody. A conflict gives code 11013.
  virtual TFileStatus Open(const std::string& path, const TOpenOptions& options,
                           std::unique_ptr<TOsFile>* file) = 0;
  virtual TFileStatus Remove(const std::string& path) = 0;
  virtual TFileStatus Rename(const std::string& from, const std::string& to) = 0;

  // The file system disk files go through: the POSIX one unless a test has
  // installed another (for instance one that simulates torn writes).
  static TFileSystem& Current();
  static void SetCurrent(TFileSystem* file_system);
  static TFileSystem& Posix();
};

// Maps an errno value to the engine's error code for a failed file call.
int MapOsError(int os_error);

}  // namespace cairn
