/*
 * Wraps one file, kept either on disk through TFileSystem or in the current file session's
 * memory-file list, behind a single read-write position, and raises an engine error with the
 * file's name on each failure. Name, exclusive, read-only, in-memory and write-through are
 * settings changed only while closed; Open, OpenOrCreate and Create pick the store from
 * in_memory_. Read and Write move position_ and the *At helpers seek first; an optional read guard
 * runs before each Read, and an optional write guard may take a write in place of the file. The
 * Direct methods pass an explicit offset straight to the file, bypassing the position and both
 * guards.
 */
#include "engine/core/file_handler.h"

#include <algorithm>
#include <vector>

#include "engine/core/cairn_error.h"
#include "engine/core/file_session.h"

namespace cairn {
namespace {

// Copies move data in chunks of this size.
constexpr size_t kCopyChunk = 65535;

}  // namespace

TFileHandler::TFileHandler() = default;

TFileHandler::~TFileHandler() {
  // A destructor cannot raise; closing only drops the OS handle.
  file_.reset();
}

void TFileHandler::Raise(int code) const {
  RaiseError(code, file_name_);
}

void TFileHandler::RaiseStatus(const TFileStatus& status) const {
  RaiseOsError(status.code, status.os_error, file_name_);
}

void TFileHandler::RequireClosed() const {
  if (IsOpen()) Raise(kErrFileInUse);
}

// The name is compared in composed form, so setting the name the handler already holds is allowed
// while open.
void TFileHandler::SetFileName(const std::string& name) {
  std::string composed = ComposeFileName(name);
  if (composed == file_name_) return;
  RequireClosed();
  file_name_ = composed;
}

// As with every setting here, an unchanged value is a no-op and a change needs the file closed.
void TFileHandler::SetExclusive(bool exclusive) {
  if (exclusive == exclusive_) return;
  RequireClosed();
  exclusive_ = exclusive;
}

void TFileHandler::SetReadOnly(bool read_only) {
  if (read_only == read_only_) return;
  RequireClosed();
  read_only_ = read_only;
}

void TFileHandler::SetInMemory(bool in_memory) {
  if (in_memory == in_memory_) return;
  RequireClosed();
  in_memory_ = in_memory;
}

void TFileHandler::SetWriteThrough(bool write_through) {
  if (write_through == write_through_) return;
  RequireClosed();
  write_through_ = write_through;
}

// Write access is asked for when creating or when not read-only; `create` passes straight through.
TOpenOptions TFileHandler::Options(bool create) const {
  TOpenOptions options;
  options.write = create || !read_only_;
  options.exclusive = exclusive_;
  options.write_through = write_through_;
  options.create = create;
  return options;
}

void TFileHandler::OpenInMemory(bool create) {
  TMemoryFileList& files = TFileSession::Current()->MemoryFiles();
  int handle = create ? files.Create(file_name_) : files.Open(file_name_, exclusive_);
  // A negative handle carries the engine error code, negated.
  if (handle < 0) Raise(-handle);
  file_ = files.Attach(file_name_, handle);
}

void TFileHandler::Open() {
  if (IsOpen()) return;
  position_ = 0;
  if (in_memory_) {
    OpenInMemory(false);
    return;
  }
  TFileSystem& fs = TFileSystem::Current();
  // file_name_ keeps the resolved name from here on.
  file_name_ = fs.ResolveName(file_name_);
  if (!fs.Exists(file_name_)) Raise(kErrInvalidPath);
  OpenOnDisk(true, false);
}

void TFileHandler::OpenOrCreate() {
  if (IsOpen()) return;
  position_ = 0;
  if (in_memory_) {
    // A memory file is created only when the session's list lacks it; otherwise it is opened with
    // exclusive_.
    OpenInMemory(!TFileSession::Current()->MemoryFiles().Exists(file_name_));
    return;
  }
  TFileSystem& fs = TFileSystem::Current();
  file_name_ = fs.ResolveName(file_name_);
  bool exists = fs.Exists(file_name_);
  if (!exists && read_only_) Raise(kErrInvalidPath);
  // Made when missing even if it was there a moment ago: another opener may
  // have taken it away meanwhile.
  OpenOnDisk(exists, !read_only_);
}

void TFileHandler::OpenOnDisk(bool exists, bool create_missing) {
  TFileSystem& fs = TFileSystem::Current();
  TFileStatus status;
  if (exists) {
    bool by_attribute = false;
    status = fs.ReadOnlyAttribute(file_name_, &by_attribute);
    if (!status.ok()) RaiseStatus(status);
    // A file read-only by attribute forces read_only_, so writes raise kErrAccessDenied and locks
    // are skipped; Close clears only this forced flag.
    if (by_attribute) {
      read_only_ = true;
      read_only_by_attribute_ = true;
    }
  }
  TOpenOptions options = Options(false);
  // A read-only open never creates the file.
  options.create_missing = create_missing && !read_only_;
  status = fs.Open(file_name_, options, &file_);
  if (!status.ok()) {
    file_.reset();
    RaiseStatus(status);
  }
}

void TFileHandler::Close() {
  file_.reset();
  position_ = 0;
  if (read_only_by_attribute_) {
    read_only_by_attribute_ = false;
    read_only_ = false;
  }
}

void TFileHandler::Create() {
  RequireClosed();
  if (!exclusive_) Raise(kErrMustBeExclusive);
  position_ = 0;
  if (in_memory_) {
    OpenInMemory(true);
    return;
  }
  TFileSystem& fs = TFileSystem::Current();
  file_name_ = fs.ResolveName(file_name_);
  TFileStatus status = fs.Open(file_name_, Options(true), &file_);
  if (!status.ok()) {
    file_.reset();
    RaiseStatus(status);
  }
}

void TFileHandler::Delete() {
  RequireClosed();
  if (in_memory_) {
    if (TFileSession::Current()->MemoryFiles().Delete(file_name_) != 0) Raise(kErrCannotDelete);
    return;
  }
  TFileSystem& fs = TFileSystem::Current();
  TFileStatus status = fs.Remove(fs.ResolveName(file_name_));
  // A failed removal is raised as kErrCannotDelete with the OS error attached.
  if (!status.ok()) RaiseOsError(kErrCannotDelete, status.os_error, file_name_);
}

void TFileHandler::Rename(const std::string& new_name) {
  RequireClosed();
  std::string target = ComposeFileName(new_name);
  if (in_memory_) {
    if (TFileSession::Current()->MemoryFiles().Rename(file_name_, target) != 0) {
      Raise(kErrUnknownOsError);
    }
  } else {
    TFileSystem& fs = TFileSystem::Current();
    TFileStatus status = fs.Rename(fs.ResolveName(file_name_), target);
    if (!status.ok()) RaiseOsError(kErrUnknownOsError, status.os_error, file_name_);
  }
  // The handler takes the new name only after the store reports success.
  file_name_ = target;
}

void TFileHandler::Copy(const std::string& destination) {
  if (!IsOpen()) Raise(kErrInvalidHandle);
  TFileHandler target;
  target.SetInMemory(in_memory_);
  // The target lives in the same store as the source and is exclusive because Create requires it.
  target.SetExclusive(true);
  target.SetFileName(ComposeFileName(destination));
  target.Create();
  std::vector<char> chunk(kCopyChunk);
  int64_t size = Size();
  // Chunks of kCopyChunk bytes: a 150,000-byte file copies as 65,535, 65,535 and 18,930. The
  // source's position ends past the last chunk read.
  for (int64_t offset = 0; offset < size; offset += static_cast<int64_t>(kCopyChunk)) {
    size_t n = static_cast<size_t>(std::min<int64_t>(size - offset, kCopyChunk));
    ReadAt(offset, chunk.data(), n);
    target.WriteAt(offset, chunk.data(), n);
  }
  target.Close();
}

size_t TFileHandler::Read(void* buffer, size_t count, bool short_allowed) {
  if (!IsOpen()) Raise(kErrInvalidHandle);
  if (read_guard_ != nullptr) {
    // The guard may read this very file (its change counter) first.
    int64_t position = position_;
    read_guard_->BeforeRead();
    position_ = position;
  }
  size_t done = 0;
  TFileStatus status = file_->ReadAt(static_cast<uint64_t>(position_), buffer, count, &done);
  if (!status.ok()) RaiseStatus(status);
  position_ += static_cast<int64_t>(done);
  // position_ has already moved by the bytes read when a short read raises.
  if (done < count && !short_allowed) Raise(kErrReadFailed);
  return done;
}

void TFileHandler::Write(const void* buffer, size_t count) {
  // The old bytes a ReplaceAt names go with its write alone.
  const void* old = replaced_;
  replaced_ = nullptr;
  WriteOver(buffer, count, old);
}

void TFileHandler::WriteOver(const void* buffer, size_t count, const void* old) {
  if (!IsOpen()) Raise(kErrInvalidHandle);
  if (read_only_) Raise(kErrAccessDenied);
  // A guard returning true has taken the write itself; the position advances by `count` either
  // way.
  if (write_guard_ == nullptr || !write_guard_->TakeWrite(*this, position_, buffer, count, old)) {
    // A zero count truncates the file at the position; Truncate relies on this.
    TFileStatus status = count == 0
                             ? file_->Truncate(static_cast<uint64_t>(position_))
                             : file_->WriteAt(static_cast<uint64_t>(position_), buffer, count);
    if (!status.ok()) RaiseWriteStatus(status);
  }
  position_ += static_cast<int64_t>(count);
}

void TFileHandler::RaiseWriteStatus(const TFileStatus& status) const {
  // A generic OS error becomes kErrWriteFailed with the OS error kept; other codes go through
  // RaiseStatus as the file reports them.
  if (status.code == kErrUnknownOsError) RaiseOsError(kErrWriteFailed, status.os_error, file_name_);
  RaiseStatus(status);
}

// Direct reads may return fewer bytes than asked without raising.
size_t TFileHandler::ReadDirect(int64_t offset, void* buffer, size_t count) {
  if (!IsOpen()) Raise(kErrInvalidHandle);
  size_t done = 0;
  TFileStatus status = file_->ReadAt(static_cast<uint64_t>(offset), buffer, count, &done);
  if (!status.ok()) RaiseStatus(status);
  return done;
}

void TFileHandler::WriteDirect(int64_t offset, const void* buffer, size_t count) {
  if (!IsOpen()) Raise(kErrInvalidHandle);
  TFileStatus status = file_->WriteAt(static_cast<uint64_t>(offset), buffer, count);
  if (!status.ok()) RaiseWriteStatus(status);
}

void TFileHandler::TruncateDirect(int64_t size) {
  if (!IsOpen()) Raise(kErrInvalidHandle);
  TFileStatus status = file_->Truncate(static_cast<uint64_t>(size));
  if (!status.ok()) RaiseWriteStatus(status);
}

void TFileHandler::Flush() {
  if (!IsOpen()) Raise(kErrInvalidHandle);
  TFileStatus status = file_->Flush();
  if (!status.ok()) RaiseStatus(status);
}

int64_t TFileHandler::Seek(int64_t offset, int origin) {
  if (!IsOpen()) Raise(kErrInvalidHandle);
  // Origin 0 is absolute, 1 relative to position_, any other value relative to the end: Seek(-10,
  // 2) on a 100-byte file gives 90.
  switch (origin) {
    case 0:
      position_ = offset;
      break;
    case 1:
      position_ += offset;
      break;
    default:
      position_ = Size() + offset;
      break;
  }
  return position_;
}

int64_t TFileHandler::Size() {
  if (!IsOpen()) Raise(kErrInvalidHandle);
  uint64_t size = 0;
  TFileStatus status = file_->Size(&size);
  if (!status.ok()) RaiseStatus(status);
  return static_cast<int64_t>(size);
}

bool TFileHandler::Exists() {
  if (in_memory_) return TFileSession::Current()->MemoryFiles().Exists(file_name_);
  TFileSystem& fs = TFileSystem::Current();
  return fs.Exists(fs.ResolveName(file_name_));
}

bool TFileHandler::LockRange(uint32_t start, uint32_t length) {
  // Exclusive or attribute-read-only files take no OS locks: lock, unlock and UnlockEvery report
  // success at once.
  if (exclusive_ || read_only_by_attribute_) return true;
  if (!IsOpen()) Raise(kErrInvalidHandle);
  TFileStatus status = file_->Lock(start, length);
  if (status.ok()) return true;
  // A denied lock comes back as false for the caller to retry; other failures raise.
  if (status.code == kErrAccessDenied) return false;
  RaiseStatus(status);
}

bool TFileHandler::UnlockRange(uint32_t start, uint32_t length) {
  if (exclusive_ || read_only_by_attribute_) return true;
  if (!IsOpen()) Raise(kErrInvalidHandle);
  // Unlock failures come back as false and never raise.
  return file_->Unlock(start, length).ok();
}

bool TFileHandler::UnlockEvery(std::span<const TByteRange> ranges) {
  if (exclusive_ || read_only_by_attribute_) return true;
  if (!IsOpen()) Raise(kErrInvalidHandle);
  return file_->UnlockEvery(ranges).ok();
}

void TFileHandler::ReadAt(int64_t offset, void* buffer, size_t count) {
  Seek(offset, 0);
  // An exact read: fewer bytes than `count` raise kErrReadFailed, which ReadAtMost below allows.
  Read(buffer, count, false);
}

size_t TFileHandler::ReadAtMost(int64_t offset, void* buffer, size_t count) {
  Seek(offset, 0);
  return Read(buffer, count, true);
}

void TFileHandler::WillRead(int64_t offset, size_t count) {
  if (IsOpen() && offset >= 0) file_->WillRead(static_cast<uint64_t>(offset), count);
}

void TFileHandler::WriteAt(int64_t offset, const void* buffer, size_t count) {
  // Zero-length writes are skipped, since a zero count reaching WriteOver would truncate.
  if (count == 0) return;
  Seek(offset, 0);
  Write(buffer, count);
}

void TFileHandler::ReplaceAt(int64_t offset, const void* old, const void* buffer, size_t count) {
  if (count == 0) return;
  Seek(offset, 0);
  // Write takes replaced_ and clears it, so the old bytes reach the write guard with this write
  // only.
  replaced_ = old;
  Write(buffer, count);
}

void TFileHandler::Truncate(int64_t size) {
  // A zero-byte write at `size` is how the file, or the write guard, is told to truncate there.
  Seek(size, 0);
  Write(nullptr, 0);
}

}  // namespace cairn
