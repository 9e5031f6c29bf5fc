// A read-only view of an open file through one shared mapping, so that a read
// of bytes the file holds is a memory copy instead of a system call.
//
// Only files on local file systems are mapped. There the mapping shows the
// very pages that pread reads and that every process's pwrite fills, so a
// change another process made under the table's locks is seen by the next
// read exactly as through pread. Network file systems are left out: their
// clients may keep mapped pages after another machine changed the file, where
// pread would ask the server again.
//
// Bytes are copied from the mapping only below the file's size as last known
// here, so a read past the end still goes to pread and comes back short. The
// known size follows this handle's own writes and truncations, and is asked
// for again whenever a read reaches beyond it (another process appended).
//
// The engine shortens a file only while it holds it exclusively, but another
// program may cut a file that is mapped here. Touching a mapped page wholly
// past the new end then raises SIGBUS; the copy is guarded, so that such a
// read falls back to pread and reports the short file as an error instead of
// ending the process. Bytes cut off within the file's last page read as
// zeros until a read faults or reaches past the size known here. The guard
// is a SIGBUS handler installed once per process; a fault outside a guarded
// copy goes on to the handler installed before it, or ends the process as it
// would have without it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cairn {

class TReadMap {
 public:
  // Maps the file open as `fd` when its file system is local. The caller
  // keeps `fd` open for as long as the map lives.
  explicit TReadMap(int fd);
  ~TReadMap();
  TReadMap(const TReadMap&) = delete;
  TReadMap& operator=(const TReadMap&) = delete;

  // Copies `count` bytes at `offset` and returns true when they lie within
  // the file; false leaves the read to the caller.
  bool Copy(uint64_t offset, void* data, size_t count);
  // This handle wrote up to `end`, or cut the file to `size`.
  void Wrote(uint64_t end);
  void Truncated(uint64_t size);

 private:
  bool Covers(uint64_t offset, size_t count) const;
  // Takes the file's size from the file system; false when it cannot.
  bool AskSize();
  // Makes the view reach `end`, mapping the file anew when it is shorter.
  bool Reaches(uint64_t end);
  void Unmap();

  int fd_;
  const char* base_ = nullptr;
  uint64_t length_ = 0;  // of the view at base_
  uint64_t size_ = 0;    // of the file, as last known
};

}  // namespace cairn
