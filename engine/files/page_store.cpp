#include "engine/files/page_store.h"

#include <algorithm>

#include "engine/core/cairn_error.h"
#include "engine/core/cipher.h"
#include "engine/files/index_header.h"
#include "engine/files/index_page.h"
#include "engine/files/run_writer.h"

namespace cairn {

void TPageStore::RaiseForIndex(int code, std::string_view index_name) const {
  RaiseError(code, file_.FileName(), {}, index_name);
}

void TPageStore::ReadPage(int32_t offset, uint8_t* bytes) {
  file_.ReadAt(offset, bytes, kIndexPageSize);
  if (encrypted_) Cipher(bytes, kIndexPageSize, kRecordCipher);
}

size_t TPageStore::WritePages(std::vector<TPage*> pages) {
  std::sort(pages.begin(), pages.end(),
            [](const TPage* a, const TPage* b) { return a->Offset() < b->Offset(); });
  // In offset order: runs of whole pages, each with one write, and pages
  // whose only change is a count (a branch on the path of an insert or a
  // delete) as those bytes alone. An enciphered page is one cipher stream
  // and is always written whole.
  std::vector<TPage*> whole;
  auto write_whole = [&] {
    WriteInRuns(
        file_, whole, kIndexPageSize, [](const TPage* page) { return page->Offset(); },
        [this](const TPage* page, uint8_t* bytes) {
          // A page that cannot be stored means the tree was not split in time.
          if (!page->Encode(bytes)) Raise(kErrIndexPagesCorrupt);
          if (encrypted_) Cipher(bytes, kIndexPageSize, kRecordCipher);
        });
    whole.clear();
  };
  for (TPage* page : pages) {
    if (!page->CountsOnly() || encrypted_) {
      whole.push_back(page);
      continue;
    }
    write_whole();
    uint8_t counts[kIndexPageSize];
    page->EncodeCounts(counts);
    file_.WriteAt(int64_t{page->Offset()} + page->DirtyBegin(), counts,
                  static_cast<size_t>(page->DirtyEnd() - page->DirtyBegin()));
  }
  write_whole();
  for (TPage* page : pages)
    page->SetModified(false);
  return pages.size();
}

}  // namespace cairn
