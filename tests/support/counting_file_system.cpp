/*
 * Counts the calls made on each file the engine opens. Wrap gives every opened file a counting
 * wrapper that points at the counts entry for its path, and each override bumps its counters
 * before passing the call through unchanged. Files opened under the same path share one entry, and
 * CountsFor adds up the entries whose path ends with a suffix.
 */
#include "tests/support/counting_file_system.h"

namespace cairn::testing {
namespace {

class TCountingFile : public TWrappingFile {
 public:
  TCountingFile(std::unique_ptr<TOsFile> real, TCountingFileSystem::TCounts* counts)
      : TWrappingFile(std::move(real)), counts_(counts) {}

  TFileStatus ReadAt(uint64_t offset, void* data, size_t count, size_t* done) override {
    ++counts_->reads;
    // Reads of at most 4 bytes count only in reads; larger ones also add the size they asked for,
    // not the bytes actually read.
    if (count > 4) {
      ++counts_->content_reads;
      counts_->content_bytes += static_cast<int64_t>(count);
    }
    return TWrappingFile::ReadAt(offset, data, count, done);
  }
  TFileStatus WriteAt(uint64_t offset, const void* data, size_t count) override {
    ++counts_->writes;
    counts_->bytes_written += static_cast<int64_t>(count);
    return TWrappingFile::WriteAt(offset, data, count);
  }
  TFileStatus Lock(uint64_t start, uint64_t length) override {
    ++counts_->locks;
    return TWrappingFile::Lock(start, length);
  }
  TFileStatus Unlock(uint64_t start, uint64_t length) override {
    ++counts_->unlocks;
    return TWrappingFile::Unlock(start, length);
  }
  TFileStatus UnlockEvery(std::span<const TByteRange> ranges) override {
    // One unlock per call, however many ranges it releases.
    ++counts_->unlocks;
    return TWrappingFile::UnlockEvery(ranges);
  }

 private:
  TCountingFileSystem::TCounts* counts_;
};

}  // namespace

TCountingFileSystem::TCounts TCountingFileSystem::CountsFor(const std::string& suffix) const {
  TCounts total;
  for (const auto& [path, counts] : counts_) {
    // An empty suffix matches every path.
    if (path.size() >= suffix.size() &&
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
      total.reads += counts.reads;
      total.writes += counts.writes;
      total.content_reads += counts.content_reads;
      total.locks += counts.locks;
      total.unlocks += counts.unlocks;
      total.content_bytes += counts.content_bytes;
      total.bytes_written += counts.bytes_written;
    }
  }
  return total;
}

std::unique_ptr<TOsFile> TCountingFileSystem::Wrap(const std::string& path,
                                                   std::unique_ptr<TOsFile> real) {
  // std::map keeps element addresses stable as entries are added, so this pointer stays valid
  // while the file system lives.
  return std::make_unique<TCountingFile>(std::move(real), &counts_[path]);
}

}  // namespace cairn::testing
