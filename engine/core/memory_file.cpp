/*
 * Keeps a session's memory files as named byte buffers, found by trimmed, case-insensitive name,
 * each with its own handle numbers, exclusivity and byte-range locks. Create and Open hand out a
 * handle number, and Attach wraps a name and handle in an OS-file view. That view looks the file
 * up on every call and closes the handle when destroyed. Every step runs under one recursive lock,
 * and sizes and offsets are limited to 32 bits.
 */
#include "engine/core/memory_file.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/core/error_codes.h"
#include "engine/core/file_session.h"
#include "engine/core/file_system.h"
#include "engine/core/text.h"

namespace cairn {
namespace {

// A recursive lock, because list methods such as Create and Delete call Find, which takes the same
// lock again while it is already held.
std::unique_lock<std::recursive_mutex> Guard() {
  return std::unique_lock<std::recursive_mutex>(TEngine::MemoryFileLock());
}

// The name without its folder and extension; a memory file needs one.
std::string BareName(const std::string& name) {
  // Example: " C:\tables\orders.db " gives "orders"; "dir/.db" gives an empty name, which Create
  // refuses.
  std::string trimmed = Trim(name);
  size_t slash = trimmed.find_last_of("/\\");
  std::string base = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  if (dot != std::string::npos) base.resize(dot);
  return Trim(base);
}

// One handle of a memory file, seen through the OS-file interface.
class TMemoryFileHandle final : public TOsFile {
 public:
  // The list must outlive the handle, since the destructor closes the handle through it.
  TMemoryFileHandle(TMemoryFileList* list, std::string name, int handle)
      : list_(list), name_(std::move(name)), handle_(handle) {}
  ~TMemoryFileHandle() override { list_->Close(name_, handle_); }

  // Offsets beyond 32 bits read nothing; a read past the end returns fewer bytes than asked, and
  // the status is success either way.
  TFileStatus ReadAt(uint64_t offset, void* data, size_t count, size_t* done) override {
    auto guard = Guard();
    *done = offset > UINT32_MAX ? 0 : File()->Read(static_cast<uint32_t>(offset), data, count);
    return {};
  }

  TFileStatus WriteAt(uint64_t offset, const void* data, size_t count) override {
    auto guard = Guard();
    // The end of the write must fit in 32 bits; otherwise the file counts as full and nothing is
    // written.
    if (offset + count > UINT32_MAX) return TFileStatus{kErrFileFull, 0};
    File()->Write(static_cast<uint32_t>(offset), data, count);
    return {};
  }

  TFileStatus Truncate(uint64_t size) override {
    auto guard = Guard();
    if (size > UINT32_MAX) return TFileStatus{kErrFileFull, 0};
    File()->Resize(static_cast<uint32_t>(size));
    return {};
  }

  TFileStatus Size(uint64_t* size) override {
    auto guard = Guard();
    *size = File()->Size();
    return {};
  }

  TFileStatus Flush() override { return {}; }

  TFileStatus Lock(uint64_t start, uint64_t length) override {
    auto guard = Guard();
    bool locked = File()->Lock(static_cast<uint32_t>(start), static_cast<uint32_t>(length));
    return locked ? TFileStatus{} : TFileStatus{kErrAccessDenied, 0};
  }

  TFileStatus Unlock(uint64_t start, uint64_t length) override {
    auto guard = Guard();
    bool unlocked = File()->Unlock(static_cast<uint32_t>(start), static_cast<uint32_t>(length));
    return unlocked ? TFileStatus{} : TFileStatus{kErrAccessDenied, 0};
  }

 private:
  // Looked up on every call: a handle keeps its file alive, since an open
  // file can be neither deleted nor renamed.
  TMemoryFile* File() { return list_->Find(name_); }

  TMemoryFileList* list_;
  std::string name_;
  int handle_;
};

}  // namespace

// Takes the smallest positive number no open handle uses, e.g. open handles 1 and 3 give 2. Only
// the first opener decides whether the file is exclusive.
int TMemoryFile::AddHandle(bool exclusive) {
  int handle = 1;
  while (std::find(handles_.begin(), handles_.end(), handle) != handles_.end())
    ++handle;
  if (handles_.empty()) exclusive_ = exclusive;
  handles_.push_back(handle);
  return handle;
}

void TMemoryFile::RemoveHandle(int handle) {
  auto it = std::find(handles_.begin(), handles_.end(), handle);
  if (it != handles_.end()) handles_.erase(it);
}

size_t TMemoryFile::Read(uint32_t position, void* data, size_t count) const {
  // A position at or past the size reads nothing; otherwise the count is cut to the bytes left,
  // e.g. size 10, position 8, count 5 reads 2.
  if (position >= size_) return 0;
  size_t n = std::min<size_t>(count, size_ - position);
  // A read of nothing may come with no buffer at all.
  if (n > 0) std::memcpy(data, data_.data() + position, n);
  return n;
}

void TMemoryFile::Write(uint32_t position, const void* data, size_t count) {
  // A zero-length write sets the size to the position, cutting or extending the file there.
  if (count == 0) {
    Resize(position);
    return;
  }
  uint32_t end = position + static_cast<uint32_t>(count);
  if (end > size_) Resize(end);
  std::memcpy(data_.data() + position, data, count);
}

void TMemoryFile::Resize(uint32_t size) {
  if (size == 0) {
    std::vector<char>().swap(data_);
  } else {
    // Example: size 100 gives a capacity of 65535 and size 65536 gives 131070; the 64-bit sum
    // keeps the rounding from overflowing near the 32-bit limit.
    uint64_t capacity =
        (uint64_t{size} + kMemoryFileGrowth - 1) / kMemoryFileGrowth * kMemoryFileGrowth;
    // Bytes beyond the old size read as zero, whether the buffer grows or not.
    if (size > size_ && size_ < data_.size()) {
      std::fill(data_.begin() + size_, data_.begin() + std::min<size_t>(size, data_.size()), 0);
    }
    data_.resize(capacity, 0);
  }
  size_ = size;
}

bool TMemoryFile::Lock(uint32_t start, uint32_t length) {
  if (length == 0) return false;
  // Ranges are held with inclusive ends, e.g. held 10..19 and a request at 19 of length 5 (19..23)
  // overlap, so the lock is refused.
  uint32_t end = start + length - 1;
  for (const TLockRange& held : locks_) {
    if (start <= held.end && held.start <= end) return false;
  }
  locks_.push_back(TLockRange{start, end, length});
  return true;
}

bool TMemoryFile::Unlock(uint32_t start, uint32_t length) {
  auto it = std::find_if(locks_.begin(), locks_.end(), [&](const TLockRange& held) {
    return held.start == start && held.length == length;
  });
  if (it == locks_.end()) return false;
  locks_.erase(it);
  return true;
}

TMemoryFileList::TMemoryFileList() = default;
TMemoryFileList::~TMemoryFileList() = default;

TMemoryFile* TMemoryFileList::Find(const std::string& name) {
  auto guard = Guard();
  std::string key = Trim(name);
  for (auto& file : files_) {
    if (EqualsIgnoreCase(file->Name(), key)) return file.get();
  }
  return nullptr;
}

int TMemoryFileList::Create(const std::string& name) {
  auto guard = Guard();
  // An existing file that nobody has open is emptied and reused, and one still open is refused.
  // The creator's handle is always exclusive.
  if (BareName(name).empty()) return -kErrInvalidPath;
  TMemoryFile* file = Find(name);
  if (file != nullptr) {
    if (file->OpenHandleCount() > 0) return -kErrAccessDenied;
    file->Resize(0);
  } else {
    files_.push_back(std::make_unique<TMemoryFile>(Trim(name)));
    file = files_.back().get();
  }
  return file->AddHandle(true);
}

int TMemoryFileList::Open(const std::string& name, bool exclusive) {
  auto guard = Guard();
  TMemoryFile* file = Find(name);
  if (file == nullptr) return -kErrInvalidPath;
  // A second opener is refused when the file's current opener was exclusive or the new one asks to
  // be.
  if (file->OpenHandleCount() > 0 && (file->Exclusive() || exclusive)) return -kErrAccessDenied;
  return file->AddHandle(exclusive);
}

void TMemoryFileList::Close(const std::string& name, int handle) {
  auto guard = Guard();
  if (TMemoryFile* file = Find(name)) file->RemoveHandle(handle);
}

int TMemoryFileList::Rename(const std::string& old_name, const std::string& new_name) {
  auto guard = Guard();
  TMemoryFile* file = Find(old_name);
  TMemoryFile* target = Find(new_name);
  // Renaming a file to its own name in another letter case or spacing is allowed, since the target
  // found is then the file itself.
  if (file == nullptr || file->OpenHandleCount() > 0 || (target != nullptr && target != file)) {
    return -kErrUnknownOsError;
  }
  file->SetName(Trim(new_name));
  return 0;
}

int TMemoryFileList::Delete(const std::string& name) {
  auto guard = Guard();
  TMemoryFile* file = Find(name);
  if (file == nullptr || file->OpenHandleCount() > 0) return -kErrCannotDelete;
  files_.erase(std::find_if(files_.begin(), files_.end(),
                            [&](const auto& candidate) { return candidate.get() == file; }));
  return 0;
}

bool TMemoryFileList::Exists(const std::string& name) {
  return Find(name) != nullptr;
}

// The handle number comes from Create or Open; destroying the returned object closes it.
std::unique_ptr<TOsFile> TMemoryFileList::Attach(const std::string& name, int handle) {
  return std::make_unique<TMemoryFileHandle>(this, Trim(name), handle);
}

}  // namespace cairn
