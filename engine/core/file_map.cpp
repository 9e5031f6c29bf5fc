#include "engine/core/file_map.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <mutex>

namespace cairn {
namespace {

// Every offset of a table's files lies below 2^31 (the lock bytes start
// there), so no mapping is longer. A mapping is twice the file's size, at
// least 1 MB, so that a growing file is mapped anew only now and then, and
// the address space taken stays in proportion to the file. Mapping past the
// end of a file is allowed; only touching a page past it faults, which
// Covers() avoids and the copy's guard catches when the file was cut behind
// this handle's back.
constexpr uint64_t kMaxMapLength = uint64_t{1} << 31;
constexpr uint64_t kMinMapLength = uint64_t{1} << 20;

uint64_t MapLengthFor(uint64_t end) {
  return std::min(kMaxMapLength, std::bit_ceil(std::max(end, kMinMapLength)) * 2);
}

// File systems whose mapped pages are the pages every process reads and
// writes through. Anything else, in particular NFS, SMB and FUSE mounts,
// is read and written through pread and pwrite.
bool IsLocalFileSystem(int fd) {
  struct statfs info;
  if (::fstatfs(fd, &info) != 0) return false;
  switch (static_cast<uint64_t>(info.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // XFS
    case 0x9123683E:  // Btrfs
    case 0x01021994:  // tmpfs
    case 0xF2F52010:  // F2FS
      return true;
    default:
      return false;
  }
}

// Where a guarded copy of this thread jumps back to when the page it touches
// is gone; null outside a copy.
thread_local sigjmp_buf* t_copy_guard = nullptr;
struct sigaction previous_bus_action;

void OnBusError(int signal, siginfo_t* info, void* context) {
  if (t_copy_guard != nullptr) siglongjmp(*t_copy_guard, 1);
  // Not a copy of ours: the fault belongs to whoever handled it before.
  if (previous_bus_action.sa_flags & SA_SIGINFO) {
    previous_bus_action.sa_sigaction(signal, info, context);
  } else if (previous_bus_action.sa_handler != SIG_DFL &&
             previous_bus_action.sa_handler != SIG_IGN) {
    previous_bus_action.sa_handler(signal);
  } else {
    // Back to the default action; the faulting access repeats and ends the
    // process as it would have without us.
    ::signal(SIGBUS, SIG_DFL);
  }
}

void GuardBusErrors() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previous_bus_action);
  });
}

// Copies to or from the mapping with a guard against a page cut off the file
// or one the file system cannot store; false when the copy faulted.
bool GuardedCopy(void* to, const void* from, size_t count) {
  sigjmp_buf jump;
  if (sigsetjmp(jump, 0) != 0) {
    t_copy_guard = nullptr;
    return false;
  }
  // The fences keep the compiler from moving the guard's stores across the
  // copy: it cannot know that a signal handler reads them.
  t_copy_guard = &jump;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to, from, count);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  t_copy_guard = nullptr;
  return true;
}

}  // namespace

TFileMap::TFileMap(int fd, bool writes) : fd_(fd), writes_(writes) {
  if (!IsLocalFileSystem(fd) || !AskSize()) return;
  GuardBusErrors();
  uint64_t length = MapLengthFor(size_);
  void* base = ::mmap(nullptr, length, PROT_READ | (writes ? PROT_WRITE : 0), MAP_SHARED, fd, 0);
  if (base == MAP_FAILED) return;
  base_ = static_cast<char*>(base);
  length_ = length;
}

TFileMap::~TFileMap() {
  Unmap();
}

void TFileMap::Unmap() {
  if (base_ != nullptr) ::munmap(base_, length_);
  base_ = nullptr;
  length_ = 0;
}

bool TFileMap::Reaches(uint64_t end) {
  if (end <= length_) return true;
  uint64_t length = MapLengthFor(end);
  void* base = ::mremap(base_, length_, length, MREMAP_MAYMOVE);
  if (base == MAP_FAILED) {
    // No room for a longer view: the file is read and written with system
    // calls from now on.
    Unmap();
    return false;
  }
  base_ = static_cast<char*>(base);
  length_ = length;
  return true;
}

bool TFileMap::Covers(uint64_t offset, size_t count) const {
  return offset <= size_ && count <= size_ - offset;
}

bool TFileMap::Mappable(uint64_t offset, size_t count) const {
  return base_ != nullptr && offset <= kMaxMapLength && count <= kMaxMapLength - offset;
}

bool TFileMap::Copy(uint64_t offset, void* data, size_t count) {
  if (!Mappable(offset, count)) return false;
  if (!Covers(offset, count) && (!AskSize() || !Covers(offset, count))) return false;
  if (!Reaches(offset + count)) return false;
  if (GuardedCopy(data, base_ + offset, count)) return true;
  // The file was cut behind our back: learn its size, and let pread report.
  AskSize();
  return false;
}

void TFileMap::Prefetch(uint64_t offset, size_t count) const {
  if (!Mappable(offset, count) || !Covers(offset, count) || offset + count > length_) return;
  constexpr uint64_t kLine = 64;
  for (uint64_t line = offset & ~(kLine - 1); line < offset + count; line += kLine)
    __builtin_prefetch(base_ + line);
}

bool TFileMap::Store(uint64_t offset, const void* data, size_t count) {
  if (!writes_ || !Mappable(offset, count)) return false;
  // Unlike a read, a write past the known size does not ask the size again:
  // it is nearly always an append, which only pwrite can make.
  if (!Covers(offset, count) || !Reaches(offset + count)) return false;
  if (GuardedCopy(base_ + offset, data, count)) return true;
  // Cut behind our back, or no room on the disk: pwrite writes it all again
  // and reports what went wrong.
  AskSize();
  return false;
}

bool TFileMap::AskSize() {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return false;
  size_ = static_cast<uint64_t>(st.st_size);
  return true;
}

void TFileMap::Wrote(uint64_t end) {
  if (end > size_) size_ = end;
}

void TFileMap::Truncated(uint64_t size) {
  size_ = size;
}

}  // namespace cairn
