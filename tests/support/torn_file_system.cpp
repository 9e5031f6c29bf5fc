#include "tests/support/torn_file_system.h"

#include <algorithm>

namespace cairn::testing {
namespace {

class TTornFile : public TOsFile {
 public:
  TTornFile(std::unique_ptr<TOsFile> real, TTornFileSystem& owner)
      : real_(std::move(real)), owner_(owner) {}

  TFileStatus ReadAt(uint64_t offset, void* data, size_t count, size_t* done) override {
    return real_->ReadAt(offset, data, count, done);
  }
  TFileStatus WriteAt(uint64_t offset, const void* data, size_t count) override {
    size_t allowed = owner_.Spend(count);
    if (allowed == 0) return {};
    return real_->WriteAt(offset, data, allowed);
  }
  TFileStatus Truncate(uint64_t size) override {
    // A cut is one more write: lost once the budget is spent.
    if (owner_.Spend(1) == 0) return {};
    return real_->Truncate(size);
  }
  TFileStatus Size(uint64_t* size) override { return real_->Size(size); }
  TFileStatus Flush() override { return real_->Flush(); }
  TFileStatus Lock(uint64_t start, uint64_t length) override { return real_->Lock(start, length); }
  TFileStatus Unlock(uint64_t start, uint64_t length) override {
    return real_->Unlock(start, length);
  }

 private:
  std::unique_ptr<TOsFile> real_;
  TTornFileSystem& owner_;
};

}  // namespace

TTornFileSystem::TTornFileSystem(int64_t budget) : real_(TFileSystem::Current()), budget_(budget) {
  TFileSystem::SetCurrent(this);
}

TTornFileSystem::~TTornFileSystem() {
  TFileSystem::SetCurrent(nullptr);
}

size_t TTornFileSystem::Spend(size_t count) {
  if (budget_ <= 0) {
    torn_ = true;
    return 0;
  }
  size_t allowed = static_cast<size_t>(std::min<int64_t>(budget_, static_cast<int64_t>(count)));
  budget_ -= static_cast<int64_t>(count);
  written_ += static_cast<int64_t>(allowed);
  if (allowed < count) torn_ = true;
  return allowed;
}

std::string TTornFileSystem::ResolveName(const std::string& path) {
  return real_.ResolveName(path);
}

bool TTornFileSystem::Exists(const std::string& path) {
  return real_.Exists(path);
}

TFileStatus TTornFileSystem::ReadOnlyAttribute(const std::string& path, bool* read_only) {
  return real_.ReadOnlyAttribute(path, read_only);
}

TFileStatus TTornFileSystem::Open(const std::string& path, const TOpenOptions& options,
                                  std::unique_ptr<TOsFile>* file) {
  std::unique_ptr<TOsFile> real;
  TFileStatus status = real_.Open(path, options, &real);
  if (status.ok()) *file = std::make_unique<TTornFile>(std::move(real), *this);
  return status;
}

TFileStatus TTornFileSystem::Remove(const std::string& path) {
  return real_.Remove(path);
}

TFileStatus TTornFileSystem::Rename(const std::string& from, const std::string& to) {
  return real_.Rename(from, to);
}

}  // namespace cairn::testing
