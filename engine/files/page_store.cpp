#include "engine/files/page_store.h"

#include <algorithm>
#include <cstring>

#include "engine/core/cairn_error.h"
#include "engine/core/cipher.h"
#include "engine/files/index_page.h"
#include "engine/files/run_writer.h"

namespace cairn {

TPageStore::TPageStore(TFileHandler& file) : file_(file) {}

void TPageStore::SetEncrypted(bool encrypted) {
  encrypted_ = encrypted;
  DropCopies();
}

void TPageStore::RaiseForIndex(int code, std::string_view index_name) const {
  RaiseError(code, file_.FileName(), {}, index_name);
}

uint8_t* TPageStore::CopyOf(int32_t offset) {
  uint8_t* copy = copies_.Find(offset);
  return copy != nullptr ? copy : copies_.Add(offset);
}

const uint8_t* TPageStore::Page(int32_t offset) {
  if (const uint8_t* copy = copies_.Find(offset)) return copy;
  uint8_t* copy = copies_.Add(offset);
  try {
    file_.ReadAt(offset, copy, kIndexPageSize);
  } catch (...) {
    copies_.Remove(offset);
    throw;
  }
  if (encrypted_) Cipher(copy, kIndexPageSize, kRecordCipher);
  return copy;
}

size_t TPageStore::WritePages(std::vector<TPage*>& pages) {
  std::sort(pages.begin(), pages.end(),
            [](const TPage* a, const TPage* b) { return a->Offset() < b->Offset(); });
  // In offset order: runs of whole pages, each with one write, and pages
  // whose only change is a count (a branch on the path of an insert or a
  // delete) as those bytes alone. An enciphered page is one cipher stream
  // and is always written whole. The copies take the new bytes as they are
  // encoded; should a write fail, the file no longer matches them, and they
  // all go.
  std::vector<TPage*>& whole = run_;
  whole.clear();
  auto write_whole = [&] {
    WriteInRuns(
        file_, whole, kIndexPageSize, [](const TPage* page) { return page->Offset(); },
        [this](const TPage* page, uint8_t* bytes) {
          // A page that cannot be stored means the tree was not split in time.
          if (!page->Encode(bytes)) Raise(kErrIndexPagesCorrupt);
          std::memcpy(CopyOf(page->Offset()), bytes, kIndexPageSize);
          if (encrypted_) Cipher(bytes, kIndexPageSize, kRecordCipher);
        });
    whole.clear();
  };
  try {
    for (TPage* page : pages) {
      if (!page->CountsOnly() || encrypted_) {
        whole.push_back(page);
        continue;
      }
      write_whole();
      uint8_t counts[kIndexPageSize];
      page->EncodeCounts(counts);
      const auto length = static_cast<size_t>(page->DirtyEnd() - page->DirtyBegin());
      if (uint8_t* copy = copies_.Find(page->Offset())) {
        std::memcpy(copy + page->DirtyBegin(), counts, length);
      }
      file_.WriteAt(int64_t{page->Offset()} + page->DirtyBegin(), counts, length);
    }
    write_whole();
  } catch (...) {
    DropCopies();
    throw;
  }
  for (TPage* page : pages)
    page->SetModified(false);
  return pages.size();
}

}  // namespace cairn
