#include "engine/files/page_store.h"

#include <algorithm>

#include "engine/core/cairn_error.h"
#include "engine/core/cipher.h"
#include "engine/files/index_header.h"
#include "engine/files/index_page.h"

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
  std::vector<uint8_t> run;
  size_t first = 0;
  while (first < pages.size()) {
    size_t last = first + 1;
    while (last < pages.size() &&
           pages[last]->Offset() == pages[last - 1]->Offset() + kIndexPageSize) {
      ++last;
    }
    run.assign((last - first) * kIndexPageSize, 0);
    for (size_t i = first; i < last; ++i) {
      uint8_t* bytes = run.data() + (i - first) * kIndexPageSize;
      // A page that cannot be stored means the tree was not split in time.
      if (!pages[i]->Encode(bytes)) Raise(kErrIndexPagesCorrupt);
      if (encrypted_) Cipher(bytes, kIndexPageSize, kRecordCipher);
    }
    file_.WriteAt(pages[first]->Offset(), run.data(), run.size());
    for (size_t i = first; i < last; ++i)
      pages[i]->SetModified(false);
    first = last;
  }
  return pages.size();
}

}  // namespace cairn
