// TPageStore: reads and writes the 4096-byte pages of an index file, each
// page enciphered as a stream of its own when the table is encrypted.
//
// It keeps copies of pages as the file holds them (deciphered, see
// TPageCopies), so that a page the trees' small caches let go is decoded
// again from memory instead of read again. Every write of a page goes
// through this store and refreshes its copy, so a copy is never older than
// the file as this user left it; when another user changes the file, the
// owner drops the copies (DropCopies) together with its trees' pages.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/file_handler.h"
#include "engine/files/index_header.h"
#include "engine/files/page_copies.h"

namespace cairn {

class TPage;

class TPageStore {
 public:
  explicit TPageStore(TFileHandler& file);

  void SetEncrypted(bool encrypted);

  // The stored page at `offset` (4096 bytes), deciphered: its copy, read
  // from the file first when there is none. The bytes stay valid until the
  // next call of this store.
  const uint8_t* Page(int32_t offset);
  // Writes `pages` (all modified) in offset order, each run of consecutive
  // pages with one write, and marks them clean. Returns the pages written;
  // `pages` is left sorted by offset.
  size_t WritePages(std::vector<TPage*>& pages);
  // Forgets every copy: the file may have changed under them.
  void DropCopies() { copies_.Clear(); }
  const TPageCopies& Copies() const { return copies_; }

  // Raises `code` about this file, or about one of its indexes.
  [[noreturn]] void Raise(int code) const { file_.Raise(code); }
  [[noreturn]] void RaiseForIndex(int code, std::string_view index_name) const;

 private:
  // The bytes of the copy of the page at `offset`; a new copy, to be
  // filled, when there is none.
  uint8_t* CopyOf(int32_t offset);
  void EncodeOrRaise(const TPage& page, uint8_t* bytes, int* changed_from = nullptr) const;
  // Writes a page whose `copy` holds the bytes the file holds over that
  // copy, and brings the copy up to date: its counts only (a page may have
  // no copy then), or what may have changed of it.
  void WriteCounts(const TPage& page, uint8_t* copy);
  void WriteOverCopy(const TPage& page, uint8_t* copy);

  TFileHandler& file_;
  bool encrypted_ = false;
  TPageCopies copies_;
  std::vector<TPage*> run_;  // the pages of one write, kept for its memory
};

}  // namespace cairn
