// TPageStore: reads and writes the 4096-byte pages of an index file, each
// page enciphered as a stream of its own when the table is encrypted.
//
// It keeps copies of up to kStoredPageCopies pages as the file holds them
// (deciphered), most recently used first, so that a page the trees' small
// caches let go is decoded again from memory instead of read again: a long
// index range or a scan over lookups by key reads each page from the file
// once. Every write of a page goes through this store and refreshes its
// copy, so a copy is never older than the file as this user left it; when
// another user changes the file, the owner drops the copies (DropCopies)
// together with its trees' pages.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/file_handler.h"
#include "engine/files/index_header.h"
#include "engine/files/mru_cache.h"

namespace cairn {

class TPage;

// One page as stored, by its offset in the index file.
struct TStoredPage {
  int32_t offset = 0;
  std::array<uint8_t, kIndexPageSize> bytes{};

  int32_t Key() const { return offset; }
  bool IsPinned() const { return false; }
  bool IsModified() const { return false; }
  void SetModified(bool) {}
};

class TPageStore {
 public:
  // 2,048 pages: 8 MB at most per open index file.
  static constexpr size_t kStoredPageCopies = 2048;

  explicit TPageStore(TFileHandler& file);

  void SetEncrypted(bool encrypted);

  // The stored page at `offset` (4096 bytes), deciphered: its copy, read
  // from the file first when there is none. The bytes stay valid until the
  // next call of this store.
  const uint8_t* Page(int32_t offset);
  // Writes `pages` (all modified) in offset order, each run of consecutive
  // pages with one write, and marks them clean. Returns the pages written.
  size_t WritePages(std::vector<TPage*> pages);
  // Forgets every copy: the file may have changed under them.
  void DropCopies() { copies_.Clear(); }
  size_t CopyCount() const { return copies_.Count(); }

  // Raises `code` about this file, or about one of its indexes.
  [[noreturn]] void Raise(int code) const { file_.Raise(code); }
  [[noreturn]] void RaiseForIndex(int code, std::string_view index_name) const;

 private:
  // The copy of the page at `offset`, made the most recently used; a new
  // one (its bytes to be filled) when there is none.
  TStoredPage& CopyOf(int32_t offset);

  TFileHandler& file_;
  bool encrypted_ = false;
  TMruCache<TStoredPage> copies_;
  std::unique_ptr<TStoredPage> spare_;
};

}  // namespace cairn
