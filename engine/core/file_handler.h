// TFileHandler: one engine file, on disk or in memory. The common base of the
// data, index and BLOB files. Every failure is raised as ECairnEngineError
// with this file's full name as context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/file_system.h"

namespace cairn {

// Told before every read from a file, so that the table's read lock can be
// taken lazily: only when something has to come from the file.
class TReadGuard {
 public:
  virtual ~TReadGuard() = default;
  virtual void BeforeRead() = 0;
};

class TFileHandler;

// Offered every write to a file while it is set, so that a change can be
// kept whole (the table's journal): it may take the write over and make it
// later, through the file's direct writes.
class TWriteGuard {
 public:
  virtual ~TWriteGuard() = default;
  // `count` bytes `data` are to be written at `offset` of `file`; a count
  // of 0 cuts the file at `offset`. `old`, when not null, holds the `count`
  // bytes the file holds there now, as the writer knows them. True when the
  // guard has taken the write over.
  virtual bool TakeWrite(TFileHandler& file, int64_t offset, const void* data, size_t count,
                         const void* old) = 0;
};

class TFileHandler {
 public:
  TFileHandler();
  virtual ~TFileHandler();
  TFileHandler(const TFileHandler&) = delete;
  TFileHandler& operator=(const TFileHandler&) = delete;

  // The name of this handler's file for a given table name. The base keeps it
  // unchanged; the table files put their own extension on it.
  virtual std::string ComposeFileName(const std::string& name) const { return name; }

  virtual void Open();
  // Opens the file, making it empty first when it does not exist yet.
  void OpenOrCreate();
  virtual void Close();
  // Makes a new empty file (replacing an existing one), open for reading and
  // writing with no sharing. Needs the handler closed and exclusive set.
  virtual void Create();
  virtual void Delete();
  virtual void Rename(const std::string& new_name);
  // Copies the whole open file into a new file of the composed name.
  virtual void Copy(const std::string& destination);
  // Reads at the current position. Without `short_allowed`, fewer bytes than
  // `count` raise 9217. Returns the bytes read.
  virtual size_t Read(void* buffer, size_t count, bool short_allowed = false);
  // Writes at the current position; a count of 0 truncates the file there.
  virtual void Write(const void* buffer, size_t count);
  virtual void Flush();

  // origin 0: from the start, 1: from the current position, 2: from the end.
  int64_t Seek(int64_t offset, int origin);
  int64_t Size();
  bool Exists();
  // Non-blocking exclusive byte-range lock; false when someone holds an
  // overlapping range. Exclusive handlers and files that are read-only by
  // attribute take no locks and always succeed.
  bool LockRange(uint32_t start, uint32_t length);
  bool UnlockRange(uint32_t start, uint32_t length);
  // Releases `ranges`, which must be every lock this handler holds.
  bool UnlockEvery(std::span<const TByteRange> ranges);

  // Positioned helpers built on Seek, Read and Write.
  void ReadAt(int64_t offset, void* buffer, size_t count);
  size_t ReadAtMost(int64_t offset, void* buffer, size_t count);
  void WriteAt(int64_t offset, const void* buffer, size_t count);
  // WriteAt of bytes over `old`, which the caller knows the file to hold
  // there (a copy of what it last read or wrote).
  void ReplaceAt(int64_t offset, const void* old, const void* buffer, size_t count);
  // A hint that `count` bytes at `offset` will be read soon; see TOsFile.
  void WillRead(int64_t offset, size_t count);
  void Truncate(int64_t size);

  // Reads, writes and cuts that no guard is told of and that the read-only
  // setting does not refuse, only the operating system: the table's journal
  // reads the bytes a write overwrites and makes the writes it took over
  // with them, and puts back the bytes of an interrupted change even through
  // a cursor that only reads.
  size_t ReadDirect(int64_t offset, void* buffer, size_t count);
  void WriteDirect(int64_t offset, const void* buffer, size_t count);
  void TruncateDirect(int64_t size);

  const std::string& FileName() const { return file_name_; }
  void SetFileName(const std::string& name);
  bool IsExclusive() const { return exclusive_; }
  void SetExclusive(bool exclusive);
  bool IsReadOnly() const { return read_only_; }
  void SetReadOnly(bool read_only);
  bool IsInMemory() const { return in_memory_; }
  void SetInMemory(bool in_memory);
  bool IsWriteThrough() const { return write_through_; }
  void SetWriteThrough(bool write_through);
  bool IsReadOnlyByAttribute() const { return read_only_by_attribute_; }
  bool IsOpen() const { return file_ != nullptr; }
  void SetReadGuard(TReadGuard* guard) { read_guard_ = guard; }
  void SetWriteGuard(TWriteGuard* guard) { write_guard_ = guard; }

  // Raises `code` with this file as context.
  [[noreturn]] void Raise(int code) const;

 protected:
  // Raises a failed OS-level call, keeping the OS error number.
  [[noreturn]] void RaiseStatus(const TFileStatus& status) const;

 private:
  void RequireClosed() const;
  void OpenInMemory(bool create);
  TOpenOptions Options(bool create) const;
  // Opens the disk file, which `exists` (its attributes count then), with
  // `create_missing` making it empty first when it does not exist.
  void OpenOnDisk(bool exists, bool create_missing);
  void WriteOver(const void* buffer, size_t count, const void* old);
  // Raises a failed write: a device that took fewer bytes than asked is the
  // short write of 9218; anything else keeps its own mapping.
  [[noreturn]] void RaiseWriteStatus(const TFileStatus& status) const;

  std::string file_name_;
  std::unique_ptr<TOsFile> file_;
  TReadGuard* read_guard_ = nullptr;
  TWriteGuard* write_guard_ = nullptr;
  // The bytes a ReplaceAt writes over, for the Write it makes.
  const void* replaced_ = nullptr;
  int64_t position_ = 0;
  bool exclusive_ = false;
  bool read_only_ = false;
  bool read_only_by_attribute_ = false;
  bool in_memory_ = false;
  bool write_through_ = false;
};

}  // namespace cairn
