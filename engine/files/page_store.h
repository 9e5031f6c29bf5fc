// TPageStore: reads and writes the 4096-byte pages of an index file, each
// page enciphered as a stream of its own when the table is encrypted.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/file_handler.h"

namespace cairn {

class TPage;

class TPageStore {
 public:
  explicit TPageStore(TFileHandler& file) : file_(file) {}

  void SetEncrypted(bool encrypted) { encrypted_ = encrypted; }

  // Reads the stored page at `offset` into `bytes` (4096), deciphered.
  void ReadPage(int32_t offset, uint8_t* bytes);
  // Writes `pages` (all modified) in offset order, each run of consecutive
  // pages with one write, and marks them clean. Returns the pages written.
  size_t WritePages(std::vector<TPage*> pages);

  // Raises `code` about this file, or about one of its indexes.
  [[noreturn]] void Raise(int code) const { file_.Raise(code); }
  [[noreturn]] void RaiseForIndex(int code, std::string_view index_name) const;

 private:
  TFileHandler& file_;
  bool encrypted_ = false;
};

}  // namespace cairn
