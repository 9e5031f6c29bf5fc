/*
 * Keeps each file as a shared TStoredFile with two copies of its bytes: the ones open files see
 * and the ones a power cut returns to, plus its locks and opener counts. Open checks the sharing
 * rules and hands out a TMemoryOsFile bound to the stored file, and that file's writes and
 * truncations first ask TakeWrite whether they are lost. PowerCut restores the durable bytes,
 * clears locks and openers and raises the generation. After that, files opened earlier fail their
 * reads, writes and locks with EIO.
 */
#include "tests/support/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/error_codes.h"

namespace cairn::testing {

// Shared by the name map and each open file, so a removed or renamed file lives on for those still
// holding it.
struct TMemoryFileSystem::TStoredFile {
  std::vector<uint8_t> bytes;    // as the processes see them
  std::vector<uint8_t> durable;  // as the medium holds them
  struct TLock {
    // Compared by address only; each lock covers the half-open range from start to end.
    const void* owner;
    uint64_t start;
    uint64_t end;
  };
  std::vector<TLock> locks;
  // An exclusive open needs no other opener, and no open succeeds while an exclusive one holds the
  // file.
  int shared_openers = 0;
  bool exclusive_opener = false;
};

namespace {

TFileStatus Errno(int error) {
  return {MapOsError(error), error};
}

class TMemoryOsFile : public TOsFile {
 public:
  TMemoryOsFile(TMemoryFileSystem& fs, std::shared_ptr<TMemoryFileSystem::TStoredFile> file,
                bool write_through, bool exclusive)
      : fs_(fs),
        file_(std::move(file)),
        write_through_(write_through),
        exclusive_(exclusive),
        generation_(fs.Generation()) {}

  ~TMemoryOsFile() override {
    // After a power cut the file forgot this opener already.
    if (Dead()) return;
    // Drops every lock this opener still holds and its place among the openers, so a later
    // exclusive open can succeed.
    auto& locks = file_->locks;
    locks.erase(std::remove_if(locks.begin(), locks.end(),
                               [this](const auto& lock) { return lock.owner == this; }),
                locks.end());
    if (exclusive_) {
      file_->exclusive_opener = false;
    } else {
      --file_->shared_openers;
    }
  }

  TFileStatus ReadAt(uint64_t offset, void* data, size_t count, size_t* done) override {
    *done = 0;
    if (Dead()) return Errno(EIO);
    const std::vector<uint8_t>& bytes = file_->bytes;
    if (offset >= bytes.size()) return {};
    *done = std::min<size_t>(count, bytes.size() - offset);
    std::memcpy(data, bytes.data() + offset, *done);
    return {};
  }

  TFileStatus WriteAt(uint64_t offset, const void* data, size_t count) override {
    if (Dead()) return Errno(EIO);
    // A lost write reports success, so the engine is not told the machine stopped.
    if (!fs_.TakeWrite()) return {};
    std::vector<uint8_t>& bytes = file_->bytes;
    const uint64_t end = offset + count;
    size_t fits = count;
    // Only bytes beyond the current end need room. With capacity 100, 90 bytes used and a 40-byte
    // file, a 20-byte write at offset 40 grows it by 20 but finds room for 10. So new_size is 50,
    // 10 bytes are stored and ENOSPC is returned.
    if (end > bytes.size() && fs_.Capacity() > 0) {
      const int64_t room = fs_.Capacity() - fs_.UsedBytes();
      const uint64_t growth = end - bytes.size();
      if (room < static_cast<int64_t>(growth)) {
        // What fits is stored, as a full disk stores it.
        const uint64_t new_size = bytes.size() + static_cast<uint64_t>(std::max<int64_t>(room, 0));
        fits = new_size > offset ? static_cast<size_t>(new_size - offset) : 0;
      }
    }
    Store(bytes, offset, data, fits);
    // Write-through files copy the same bytes to the medium at once; others wait for Flush.
    if (write_through_) Store(file_->durable, offset, data, fits);
    return fits < count ? Errno(ENOSPC) : TFileStatus{};
  }

  TFileStatus Truncate(uint64_t size) override {
    if (Dead()) return Errno(EIO);
    if (!fs_.TakeWrite()) return {};
    // Growth is checked whole, so a truncate that does not fit changes nothing; a cut never
    // touches the durable copy.
    if (size > file_->bytes.size() && fs_.Capacity() > 0 &&
        fs_.UsedBytes() + static_cast<int64_t>(size - file_->bytes.size()) > fs_.Capacity()) {
      return Errno(ENOSPC);
    }
    file_->bytes.resize(size, 0);
    return {};
  }

  TFileStatus Size(uint64_t* size) override {
    if (Dead()) return Errno(EIO);
    *size = file_->bytes.size();
    return {};
  }

  TFileStatus Flush() override {
    if (Dead()) return Errno(EIO);
    // A flush that a stopped machine never made does not reach the medium.
    if (!fs_.Stopped()) file_->durable = file_->bytes;
    return {};
  }

  TFileStatus Lock(uint64_t start, uint64_t length) override {
    if (Dead()) return Errno(EIO);
    // Only another opener's overlapping range refuses; the same opener may lock a range again and
    // gets a second entry.
    for (const auto& lock : file_->locks) {
      if (lock.owner != this && start < lock.end && lock.start < start + length) {
        return Errno(EAGAIN);
      }
    }
    file_->locks.push_back({this, start, start + length});
    return {};
  }

  TFileStatus Unlock(uint64_t start, uint64_t length) override {
    auto& locks = file_->locks;
    // The range must match one entry exactly, so unlocking a part or a union of locked ranges
    // fails with EINVAL.
    auto held = std::find_if(locks.begin(), locks.end(), [&](const auto& lock) {
      return lock.owner == this && lock.start == start && lock.end == start + length;
    });
    if (held == locks.end()) return Errno(EINVAL);
    locks.erase(held);
    return {};
  }

 private:
  static void Store(std::vector<uint8_t>& bytes, uint64_t offset, const void* data, size_t count) {
    if (count == 0) return;
    if (bytes.size() < offset + count) bytes.resize(offset + count, 0);
    std::memcpy(bytes.data() + offset, data, count);
  }
  // Any power cut since this file was opened makes it dead.
  bool Dead() const { return generation_ != fs_.Generation(); }

  TMemoryFileSystem& fs_;
  std::shared_ptr<TMemoryFileSystem::TStoredFile> file_;
  bool write_through_;
  bool exclusive_;
  int generation_;
};

}  // namespace

TMemoryFileSystem::TMemoryFileSystem() {
  TFileSystem::SetCurrent(this);
}

TMemoryFileSystem::~TMemoryFileSystem() {
  TFileSystem::SetCurrent(nullptr);
}

int64_t TMemoryFileSystem::UsedBytes() const {
  int64_t used = 0;
  for (const auto& [name, file] : files_)
    used += static_cast<int64_t>(file->bytes.size());
  return used;
}

// A writes_left_ of -1 means no limit; once it reaches 0 it stays there and every later write is
// lost, and writes_ counts only the writes taken.
bool TMemoryFileSystem::TakeWrite() {
  if (writes_left_ == 0) return false;
  if (writes_left_ > 0) --writes_left_;
  ++writes_;
  return true;
}

void TMemoryFileSystem::FlushAll() {
  for (auto& [name, file] : files_)
    file->durable = file->bytes;
}

void TMemoryFileSystem::PowerCut() {
  for (auto& [name, file] : files_) {
    file->bytes = file->durable;
    file->locks.clear();
    file->shared_openers = 0;
    file->exclusive_opener = false;
  }
  writes_left_ = -1;
  ++generation_;
}

std::vector<uint8_t> TMemoryFileSystem::Bytes(const std::string& path) const {
  auto found = files_.find(path);
  return found == files_.end() ? std::vector<uint8_t>() : found->second->bytes;
}

std::vector<std::string> TMemoryFileSystem::FileNames() const {
  std::vector<std::string> names;
  for (const auto& [name, file] : files_)
    names.push_back(name);
  return names;
}

bool TMemoryFileSystem::Exists(const std::string& path) {
  return files_.contains(path);
}

TFileStatus TMemoryFileSystem::ReadOnlyAttribute(const std::string& path, bool* read_only) {
  if (!files_.contains(path)) return Errno(ENOENT);
  *read_only = false;
  return {};
}

TFileStatus TMemoryFileSystem::Open(const std::string& path, const TOpenOptions& options,
                                    std::unique_ptr<TOsFile>* file) {
  auto found = files_.find(path);
  if (found == files_.end()) {
    if (!options.create && !options.create_missing) return Errno(ENOENT);
    found = files_.emplace(path, std::make_shared<TStoredFile>()).first;
  }
  TStoredFile& stored = *found->second;
  if (stored.exclusive_opener || (options.exclusive && stored.shared_openers > 0)) {
    return Errno(EAGAIN);
  }
  if (options.create) {
    // Only the visible bytes are emptied; the medium keeps the old contents until the next flush.
    stored.bytes.clear();
  }
  if (options.exclusive) {
    stored.exclusive_opener = true;
  } else {
    ++stored.shared_openers;
  }
  *file = std::make_unique<TMemoryOsFile>(*this, found->second, options.write_through,
                                          options.exclusive);
  return {};
}

TFileStatus TMemoryFileSystem::Remove(const std::string& path) {
  // Erasing the name frees nothing still open, since each opener keeps its shared stored file.
  if (files_.erase(path) == 0) return Errno(ENOENT);
  return {};
}

TFileStatus TMemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  auto found = files_.find(from);
  if (found == files_.end()) return Errno(ENOENT);
  files_[to] = found->second;
  files_.erase(found);
  return {};
}

}  // namespace cairn::testing
