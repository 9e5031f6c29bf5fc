#include "tests/support/counting_file_system.h"

namespace cairn::testing {
namespace {

class TCountingFile : public TOsFile {
 public:
  TCountingFile(std::unique_ptr<TOsFile> real, TCountingFileSystem::TCounts* counts)
      : real_(std::move(real)), counts_(counts) {}

  TFileStatus ReadAt(uint64_t offset, void* data, size_t count, size_t* done) override {
    ++counts_->reads;
    if (count > 4) ++counts_->content_reads;
    return real_->ReadAt(offset, data, count, done);
  }
  TFileStatus WriteAt(uint64_t offset, const void* data, size_t count) override {
    ++counts_->writes;
    return real_->WriteAt(offset, data, count);
  }
  TFileStatus Truncate(uint64_t size) override { return real_->Truncate(size); }
  TFileStatus Size(uint64_t* size) override { return real_->Size(size); }
  TFileStatus Flush() override { return real_->Flush(); }
  TFileStatus Lock(uint64_t start, uint64_t length) override {
    ++counts_->locks;
    return real_->Lock(start, length);
  }
  TFileStatus Unlock(uint64_t start, uint64_t length) override {
    return real_->Unlock(start, length);
  }

 private:
  std::unique_ptr<TOsFile> real_;
  TCountingFileSystem::TCounts* counts_;
};

}  // namespace

TCountingFileSystem::TCountingFileSystem() : real_(TFileSystem::Current()) {
  TFileSystem::SetCurrent(this);
}

TCountingFileSystem::~TCountingFileSystem() {
  TFileSystem::SetCurrent(nullptr);
}

TCountingFileSystem::TCounts TCountingFileSystem::CountsFor(const std::string& suffix) const {
  TCounts total;
  for (const auto& [path, counts] : counts_) {
    if (path.size() >= suffix.size() &&
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
      total.reads += counts.reads;
      total.writes += counts.writes;
      total.content_reads += counts.content_reads;
      total.locks += counts.locks;
    }
  }
  return total;
}

std::string TCountingFileSystem::ResolveName(const std::string& path) {
  return real_.ResolveName(path);
}

bool TCountingFileSystem::Exists(const std::string& path) {
  return real_.Exists(path);
}

TFileStatus TCountingFileSystem::ReadOnlyAttribute(const std::string& path, bool* read_only) {
  return real_.ReadOnlyAttribute(path, read_only);
}

TFileStatus TCountingFileSystem::Open(const std::string& path, const TOpenOptions& options,
                                      std::unique_ptr<TOsFile>* file) {
  std::unique_ptr<TOsFile> real;
  TFileStatus status = real_.Open(path, options, &real);
  if (status.ok()) *file = std::make_unique<TCountingFile>(std::move(real), &counts_[path]);
  return status;
}

TFileStatus TCountingFileSystem::Remove(const std::string& path) {
  return real_.Remove(path);
}

TFileStatus TCountingFileSystem::Rename(const std::string& from, const std::string& to) {
  return real_.Rename(from, to);
}

}  // namespace cairn::testing
