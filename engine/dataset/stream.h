// A byte stream, as BLOB fields are read and written through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cairn {

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  // Copies up to `count` bytes from the position; returns how many it did.
  virtual size_t Read(void* buffer, size_t count) = 0;
  // Writes `count` bytes at the position, extending the stream as needed.
  virtual size_t Write(const void* buffer, size_t count) = 0;
  // Moves the position; returns the new position.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size() = 0;
  // Cuts the stream at the position.
  virtual void Truncate() = 0;

  int64_t Position() { return Seek(0, soCurrent); }
  // Everything from the start.
  std::string ReadAll();
  // Replaces the whole content.
  void WriteAll(const std::string& bytes);
};

}  // namespace cairn
