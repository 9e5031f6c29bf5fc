/*
 * Makes chosen file operations fail. Wrap gives every opened file a wrapper that holds a reference
 * to the file system and to its path, and each call asks the file system at that moment whether it
 * should fail. The file system must therefore outlive the files it wrapped.
 */
#include "tests/support/failing_file_system.h"

#include <cerrno>

#include "engine/core/error_codes.h"

namespace cairn::testing {
namespace {

class TFailingFile : public TWrappingFile {
 public:
  TFailingFile(std::unique_ptr<TOsFile> real, const TFailingFileSystem& fs, std::string path)
      : TWrappingFile(std::move(real)), fs_(fs), path_(std::move(path)) {}

  TFileStatus ReadAt(uint64_t offset, void* data, size_t count, size_t* done) override {
    // Reads of 4 bytes or fewer still pass through, so only reads larger than that fail.
    if (count > 4 && fs_.ReadFails(path_)) return {kErrReadFailed, EIO};
    return TWrappingFile::ReadAt(offset, data, count, done);
  }
  TFileStatus WriteAt(uint64_t offset, const void* data, size_t count) override {
    if (fs_.WriteFails(path_)) return {kErrWriteFailed, EIO};
    return TWrappingFile::WriteAt(offset, data, count);
  }
  TFileStatus Lock(uint64_t start, uint64_t length) override {
    // Lock failure is not tied to a path: every wrapped file fails it, with ENOLCK mapped to the
    // engine's code. Unlock is not overridden and passes through.
    if (fs_.LocksFail()) return TFailingFileSystem::LockError();
    return TWrappingFile::Lock(start, length);
  }

 private:
  const TFailingFileSystem& fs_;
  std::string path_;
};

// Whether `path` ends with `suffix`; an empty suffix matches nothing.
bool EndsWith(const std::string& path, const std::string& suffix) {
  return !suffix.empty() && path.size() >= suffix.size() &&
         path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

TFileStatus TFailingFileSystem::LockError() {
  return {MapOsError(ENOLCK), ENOLCK};
}

bool TFailingFileSystem::ReadFails(const std::string& path) const {
  return EndsWith(path, failing_reads_);
}

bool TFailingFileSystem::WriteFails(const std::string& path) const {
  return EndsWith(path, failing_writes_);
}

std::unique_ptr<TOsFile> TFailingFileSystem::Wrap(const std::string& path,
                                                  std::unique_ptr<TOsFile> real) {
  return std::make_unique<TFailingFile>(std::move(real), *this, path);
}

}  // namespace cairn::testing
