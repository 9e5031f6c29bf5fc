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
    if (count > 4 && fs_.ReadFails(path_)) return {kErrReadFailed, EIO};
    return TWrappingFile::ReadAt(offset, data, count, done);
  }
  TFileStatus Lock(uint64_t start, uint64_t length) override {
    if (fs_.LocksFail()) return TFailingFileSystem::LockError();
    return TWrappingFile::Lock(start, length);
  }

 private:
  const TFailingFileSystem& fs_;
  std::string path_;
};

}  // namespace

TFileStatus TFailingFileSystem::LockError() {
  return {MapOsError(ENOLCK), ENOLCK};
}

bool TFailingFileSystem::ReadFails(const std::string& path) const {
  return !failing_reads_.empty() && path.size() >= failing_reads_.size() &&
         path.compare(path.size() - failing_reads_.size(), failing_reads_.size(), failing_reads_) ==
             0;
}

std::unique_ptr<TOsFile> TFailingFileSystem::Wrap(const std::string& path,
                                                  std::unique_ptr<TOsFile> real) {
  return std::make_unique<TFailingFile>(std::move(real), *this, path);
}

}  // namespace cairn::testing
