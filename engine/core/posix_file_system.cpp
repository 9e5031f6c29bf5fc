// POSIX implementation of the engine's file system interface.
//
// Byte-range locks are Linux open-file-description locks (F_OFD_SETLK): they
// belong to one open() of a file, so two handles in one process exclude each
// other exactly as two processes do, and closing one descriptor never drops
// the locks of another. Classic fcntl locks would give neither.
//
// Linux has no sharing modes, so they are emulated with the same locks on a
// reserved byte far above every byte the table protocol uses (all of those
// lie below 2^31): a shared opener holds a read lock on it, an exclusive
// opener a write lock.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "engine/core/error_codes.h"
#include "engine/core/file_map.h"
#include "engine/core/file_system.h"

namespace cairn {
namespace {

constexpr off_t kShareLockOffset = off_t{1} << 32;

TFileStatus FromErrno(int os_error) {
  return TFileStatus{MapOsError(os_error), os_error};
}

TFileStatus LastError() {
  return FromErrno(errno);
}

// F_OFD_SETLK on one range; a conflict is reported as EAGAIN or EACCES.
int SetLock(int fd, short type, uint64_t start, uint64_t length) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(start);
  lock.l_len = static_cast<off_t>(length);
  lock.l_pid = 0;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

class TPosixFile final : public TOsFile {
 public:
  TPosixFile(int fd, bool writable, bool write_through)
      : fd_(fd), writable_(writable), map_(fd, writable && !write_through) {}
  ~TPosixFile() override { ::close(fd_); }

  TFileStatus ReadAt(uint64_t offset, void* data, size_t count, size_t* done) override {
    if (map_.Copy(offset, data, count)) {
      *done = count;
      return {};
    }
    auto* out = static_cast<char*>(data);
    size_t total = 0;
    while (total < count) {
      ssize_t n = ::pread(fd_, out + total, count - total, static_cast<off_t>(offset + total));
      if (n < 0) {
        if (errno == EINTR) continue;
        *done = total;
        return LastError();
      }
      if (n == 0) break;
      total += static_cast<size_t>(n);
    }
    *done = total;
    return {};
  }

  void WillRead(uint64_t offset, size_t count) override { map_.Prefetch(offset, count); }

  TFileStatus WriteAt(uint64_t offset, const void* data, size_t count) override {
    if (map_.Store(offset, data, count)) return {};
    const auto* in = static_cast<const char*>(data);
    size_t total = 0;
    while (total < count) {
      ssize_t n = ::pwrite(fd_, in + total, count - total, static_cast<off_t>(offset + total));
      if (n < 0) {
        if (errno == EINTR) continue;
        return LastError();
      }
      total += static_cast<size_t>(n);
    }
    map_.Wrote(offset + count);
    return {};
  }

  TFileStatus Truncate(uint64_t size) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return LastError();
    map_.Truncated(size);
    return {};
  }

  TFileStatus Size(uint64_t* size) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return LastError();
    *size = static_cast<uint64_t>(st.st_size);
    return {};
  }

  TFileStatus Flush() override { return ::fdatasync(fd_) == 0 ? TFileStatus{} : LastError(); }

  // A descriptor opened for reading only cannot hold a write lock; it takes a
  // read lock instead, which still excludes every writer. Such a descriptor
  // only ever takes the readers' lock bytes, where that is all that matters.
  TFileStatus Lock(uint64_t start, uint64_t length) override {
    int error = SetLock(fd_, writable_ ? F_WRLCK : F_RDLCK, start, length);
    return error == 0 ? TFileStatus{} : FromErrno(error);
  }

  TFileStatus Unlock(uint64_t start, uint64_t length) override {
    int error = SetLock(fd_, F_UNLCK, start, length);
    return error == 0 ? TFileStatus{} : FromErrno(error);
  }

  // A length of 0 unlocks to the end of the file, so (0, 0) is every lock of
  // this descriptor: one call instead of one a range, and a cheaper one,
  // since the kernel need not prepare to split a lock it releases whole.
  TFileStatus UnlockEvery(std::span<const TByteRange> ranges) override {
    if (ranges.empty()) return {};
    int error = SetLock(fd_, F_UNLCK, 0, 0);
    return error == 0 ? TFileStatus{} : FromErrno(error);
  }

  int fd() const { return fd_; }
  bool writable() const { return writable_; }

 private:
  int fd_;
  bool writable_;
  TFileMap map_;  // after fd_, which it reads the size of
};

std::string ParentDirectory(const std::string& path, std::string* base) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    *base = path;
    return ".";
  }
  *base = path.substr(slash + 1);
  return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFolderOf(const std::string& path) {
  std::string base;
  int folder = ::open(ParentDirectory(path, &base).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  ::fsync(folder);
  ::close(folder);
}

class TPosixFileSystem final : public TFileSystem {
 public:
  std::string ResolveName(const std::string& path) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) return path;
    std::string base;
    std::string dir = ParentDirectory(path, &base);
    if (base.empty()) return path;
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr) return path;
    std::string found;
    while (dirent* entry = ::readdir(listing)) {
      if (::strcasecmp(entry->d_name, base.c_str()) == 0) {
        found = entry->d_name;
        break;
      }
    }
    ::closedir(listing);
    if (found.empty()) return path;
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? found : path.substr(0, slash + 1) + found;
  }

  bool Exists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  TFileStatus ReadOnlyAttribute(const std::string& path, bool* read_only) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return LastError();
    // The mode bits, not access(): as root every file is writable.
    *read_only = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return {};
  }

  TFileStatus Open(const std::string& path, const TOpenOptions& options,
                   std::unique_ptr<TOsFile>* file) override {
    int flags = O_CLOEXEC | (options.write_through ? O_DSYNC : 0);
    int fd = -1;
    bool writable = true;
    bool made = false;
    if (options.create) {
      // Not O_TRUNC: the old content may only go once the sharing lock shows
      // that nobody else has the file open.
      fd = ::open(path.c_str(), flags | O_RDWR | O_CREAT, 0666);
    } else if (options.create_missing) {
      fd = ::open(path.c_str(), flags | O_RDWR);
      if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), flags | O_RDWR | O_CREAT | O_EXCL, 0666);
        made = fd >= 0;
        // Another opener made it in between: open theirs.
        if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), flags | O_RDWR);
      }
    } else {
      fd = ::open(path.c_str(), flags | O_RDWR);
      // A reader still wants a writable descriptor, because the table's lock
      // bytes are exclusive locks; without write permission it reads only.
      if (fd < 0 && !options.write && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        fd = ::open(path.c_str(), flags | O_RDONLY);
        writable = false;
      }
    }
    if (fd < 0) return LastError();

    short share_type = (options.exclusive && writable) ? F_WRLCK : F_RDLCK;
    int error = SetLock(fd, share_type, kShareLockOffset, 1);
    if (error != 0) {
      ::close(fd);
      return FromErrno(error);
    }
    if (options.create && ::ftruncate(fd, 0) != 0) {
      TFileStatus status = LastError();
      ::close(fd);
      return status;
    }
    // A file made for writes that must reach the medium must itself still be
    // there after a power cut: its folder's entry is flushed too.
    if (made && options.write_through) SyncFolderOf(path);
    *file = std::make_unique<TPosixFile>(fd, writable, options.write_through);
    return {};
  }

  TFileStatus Remove(const std::string& path) override {
    return ::unlink(path.c_str()) == 0 ? TFileStatus{} : LastError();
  }

  TFileStatus Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? TFileStatus{} : LastError();
  }
};

TFileSystem* current_file_system = nullptr;

}  // namespace

int MapOsError(int os_error) {
  switch (os_error) {
    case ENOENT:
    case ENOTDIR:
      return kErrInvalidPath;
    case EMFILE:
    case ENFILE:
      return kErrTooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EAGAIN:
      return kErrAccessDenied;
    case EBADF:
      return kErrInvalidHandle;
    case ENOMEM:
      return kErrOutOfMemory;
    case EXDEV:
      return kErrFileMoved;
    default:
      return kErrUnknownOsError;
  }
}

TFileSystem& TFileSystem::Posix() {
  static TPosixFileSystem file_system;
  return file_system;
}

TFileSystem& TFileSystem::Current() {
  return current_file_system ? *current_file_system : Posix();
}

void TFileSystem::SetCurrent(TFileSystem* file_system) {
  current_file_system = file_system;
}

}  // namespace cairn
