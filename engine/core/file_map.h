// A view of an open file through one shared mapping, so that reading bytes
// the file holds, or overwriting them, is a memory copy instead of a system
// call.
//
// Only files on local file systems are mapped. There the mapping shows the
// very pages that pread and pwrite of every process read and fill, so a
// change made through it is seen by every other process at its next read,
// and a change another process made under the table's locks is seen here,
// exactly as through the system calls. The page cache holds what was stored
// whether or not this process lives on, so a change that returned survives
// the process being killed, as after pwrite; Flush writes the pages stored
// through the mapping as well. Network file systems are left out: their
// clients may keep mapped pages after another machine changed the file, where
// pread would ask the server again.
//
// Bytes are copied only below the file's size as last known here, so a read
// past the end still goes to pread and comes back short, and a write that
// extends the file goes to pwrite. The known size follows this handle's own
// writes and truncations, and is asked for again whenever a read reaches
// beyond it (another process appended). Writes are stored through the
// mapping only when the handle may write and need not reach the medium
// before returning (write-through handles keep pwrite with O_DSYNC).
//
// The engine shortens a file only while it holds it exclusively, but another
// program may cut a file that is mapped here. Touching a mapped page wholly
// past the new end then raises SIGBUS, as does storing into a page the file
// system has no room for; the copy is guarded, so that the read or write
// falls back to the system call, which reports the short file or the full
// disk as an error instead of ending the process. Bytes cut off within the
// file's last page read as zeros until a read faults or reaches past the
// size known here, and a write there lands past the file's end, where the
// file does not keep it; such a cut has broken the table already. The guard
// is a SIGBUS handler installed once per process; a fault outside a guarded
// copy goes on to the handler installed before it, or ends the process as it
// would have without it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cairn {

class TFileMap {
 public:
  // Maps the file open as `fd` when its file system is local, for writing
  // too when `writes`. The caller keeps `fd` open for as long as the map
  // lives.
  TFileMap(int fd, bool writes);
  ~TFileMap();
  TFileMap(const TFileMap&) = delete;
  TFileMap& operator=(const TFileMap&) = delete;

  // Copies `count` bytes at `offset` and returns true when they lie within
  // the file; false leaves the read to the caller.
  bool Copy(uint64_t offset, void* data, size_t count);
  // Asks the processor to bring the mapped bytes at `offset` into its caches
  // when they lie within the view and the file as last known. Prefetches
  // never fault, so a file cut behind our back does no harm here.
  void Prefetch(uint64_t offset, size_t count) const;
  // Stores `count` bytes at `offset` and returns true when they overwrite
  // bytes the file holds; false leaves the write to the caller.
  bool Store(uint64_t offset, const void* data, size_t count);
  // This handle wrote up to `end`, or cut the file to `size`.
  void Wrote(uint64_t end);
  void Truncated(uint64_t size);

 private:
  // The file is mapped, and the bytes lie within the longest view it may get.
  bool Mappable(uint64_t offset, size_t count) const;
  bool Covers(uint64_t offset, size_t count) const;
  // Takes the file's size from the file system; false when it cannot.
  bool AskSize();
  // Makes the view reach `end`, mapping the file anew when it is shorter.
  bool Reaches(uint64_t end);
  void Unmap();

  int fd_;
  bool writes_;  // the view may be stored into
  char* base_ = nullptr;
  uint64_t length_ = 0;  // of the view at base_
  uint64_t size_ = 0;    // of the file, as last known
};

}  // namespace cairn
