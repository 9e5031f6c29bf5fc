// The base of the test file systems that watch or spoil what the engine does
// with its files: it installs itself as the engine's file system for its
// lifetime, passes every call to the one it replaced, and lets the derived
// class put its own wrapper around each file opened.
#pragma once

#include <memory>
#include <string>

#include "engine/core/file_system.h"

namespace cairn::testing {

// A file that passes every call to the real one; wrappers override the calls
// they watch.
class TWrappingFile : public TOsFile {
 public:
  explicit TWrappingFile(std::unique_ptr<TOsFile> real) : real_(std::move(real)) {}

  TFileStatus ReadAt(uint64_t offset, void* data, size_t count, size_t* done) override {
    return real_->ReadAt(offset, data, count, done);
  }
  TFileStatus WriteAt(uint64_t offset, const void* data, size_t count) override {
    return real_->WriteAt(offset, data, count);
  }
  TFileStatus Truncate(uint64_t size) override { return real_->Truncate(size); }
  TFileStatus Size(uint64_t* size) override { return real_->Size(size); }
  TFileStatus Flush() override { return real_->Flush(); }
  TFileStatus Lock(uint64_t start, uint64_t length) override { return real_->Lock(start, length); }
  TFileStatus Unlock(uint64_t start, uint64_t length) override {
    return real_->Unlock(start, length);
  }
  TFileStatus UnlockEvery(std::span<const TByteRange> ranges) override {
    return real_->UnlockEvery(ranges);
  }

 private:
  std::unique_ptr<TOsFile> real_;
};

class TWrappingFileSystem : public TFileSystem {
 public:
  TWrappingFileSystem() : real_(TFileSystem::Current()) { TFileSystem::SetCurrent(this); }
  ~TWrappingFileSystem() override { TFileSystem::SetCurrent(nullptr); }

  std::string ResolveName(const std::string& path) override { return real_.ResolveName(path); }
  bool Exists(const std::string& path) override { return real_.Exists(path); }
  TFileStatus ReadOnlyAttribute(const std::string& path, bool* read_only) override {
    return real_.ReadOnlyAttribute(path, read_only);
  }
  TFileStatus Open(const std::string& path, const TOpenOptions& options,
                   std::unique_ptr<TOsFile>* file) override {
    std::unique_ptr<TOsFile> real;
    TFileStatus status = real_.Open(path, options, &real);
    if (status.ok()) *file = Wrap(path, std::move(real));
    return status;
  }
  TFileStatus Remove(const std::string& path) override { return real_.Remove(path); }
  TFileStatus Rename(const std::string& from, const std::string& to) override {
    return real_.Rename(from, to);
  }

 protected:
  virtual std::unique_ptr<TOsFile> Wrap(const std::string& path, std::unique_ptr<TOsFile> real) = 0;

 private:
  TFileSystem& real_;
};

}  // namespace cairn::testing
