/*
 * Wraps each opened file so that every write and truncation first asks the owning TTornFileSystem
 * how many bytes may go through; Spend tracks the budget and marks the tear.
 */
#include "tests/support/torn_file_system.h"

#include <algorithm>

namespace cairn::testing {
namespace {

class TTornFile : public TWrappingFile {
 public:
  TTornFile(std::unique_ptr<TOsFile> real, TTornFileSystem& owner)
      : TWrappingFile(std::move(real)), owner_(owner) {}

  TFileStatus WriteAt(uint64_t offset, const void* data, size_t count) override {
    size_t allowed = owner_.Spend(count);
    // Zero allowed reports success, so the engine never learns the write was lost.
    if (allowed == 0) return {};
    return TWrappingFile::WriteAt(offset, data, allowed);
  }
  TFileStatus Truncate(uint64_t size) override {
    // A cut is one more write: lost once the budget is spent.
    if (owner_.Spend(1) == 0) return {};
    return TWrappingFile::Truncate(size);
  }

 private:
  TTornFileSystem& owner_;
};

}  // namespace

size_t TTornFileSystem::Spend(size_t count) {
  if (budget_ <= 0) {
    torn_ = true;
    return 0;
  }
  size_t allowed = static_cast<size_t>(std::min<int64_t>(budget_, static_cast<int64_t>(count)));
  // The whole count is charged even when less is allowed, so the budget ends at or below 0 and
  // every later call returns 0. For example, with a budget of 10, a 16-byte write stores 10 bytes
  // and sets torn. A write that spends the budget exactly is whole, and torn is set only at the
  // next call.
  budget_ -= static_cast<int64_t>(count);
  written_ += static_cast<int64_t>(allowed);
  if (allowed < count) torn_ = true;
  return allowed;
}

std::unique_ptr<TOsFile> TTornFileSystem::Wrap(const std::string& /*path*/,
                                               std::unique_ptr<TOsFile> real) {
  return std::make_unique<TTornFile>(std::move(real), *this);
}

}  // namespace cairn::testing
