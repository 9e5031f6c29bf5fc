#include "engine/files/page_store.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "engine/core/cairn_error.h"
#include "engine/core/cipher.h"
#include "engine/files/index_page.h"
#include "engine/files/run_writer.h"

namespace cairn {
namespace {

// Changed bytes of a page closer than this are written with one write: a
// write costs more than copying this many bytes the file holds already.
constexpr int kWriteRunGap = 512;

}  // namespace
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
  // In offset order. A page whose copy holds what the file holds is written
  // over that copy, only from its first changed entry on (every byte written
  // is one the table's journal must keep), and the copy spares the journal
  // reading what it overwrites; pages whose only change is a count (a branch
  // on the path of an insert or a delete) as those bytes alone. Pages without a copy go in
  // runs of whole pages, each run with one write. An enciphered page is one
  // cipher stream and is always written whole. The copies take the new
  // bytes as they are encoded; should a write fail, the file no longer
  // matches them, and they all go.
  std::vector<TPage*>& whole = run_;
  whole.clear();
  auto write_whole = [&] {
    WriteInRuns(
        file_, whole, kIndexPageSize, [](const TPage* page) { return page->Offset(); },
        [this](const TPage* page, uint8_t* bytes) {
          EncodeOrRaise(*page, bytes);
          std::memcpy(CopyOf(page->Offset()), bytes, kIndexPageSize);
          if (encrypted_) Cipher(bytes, kIndexPageSize, kRecordCipher);
        });
    whole.clear();
  };
  try {
    for (TPage* page : pages) {
      uint8_t* copy = encrypted_ ? nullptr : copies_.Find(page->Offset());
      if (encrypted_ || (copy == nullptr && !page->CountsOnly())) {
        whole.push_back(page);
        continue;
      }
      write_whole();
      if (page->CountsOnly()) {
        WriteCounts(*page, copy);
      } else {
        WriteOverCopy(*page, copy);
      }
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

void TPageStore::EncodeOrRaise(const TPage& page, uint8_t* bytes, int* changed_from) const {
  // A page that cannot be stored means the tree was not split in time.
  if (!page.Encode(bytes, changed_from)) Raise(kErrIndexPagesCorrupt);
}

void TPageStore::WriteCounts(const TPage& page, uint8_t* copy) {
  uint8_t counts[kIndexPageSize];
  page.EncodeCounts(counts);
  const auto length = static_cast<size_t>(page.DirtyEnd() - page.DirtyBegin());
  const int64_t offset = int64_t{page.Offset()} + page.DirtyBegin();
  if (copy == nullptr) {
    file_.WriteAt(offset, counts, length);
    return;
  }
  file_.ReplaceAt(offset, copy + page.DirtyBegin(), counts, length);
  std::memcpy(copy + page.DirtyBegin(), counts, length);
}

void TPageStore::WriteOverCopy(const TPage& page, uint8_t* copy) {
  uint8_t bytes[kIndexPageSize];
  int from = kPageHeaderSize;
  EncodeOrRaise(page, bytes, &from);
  // The header, and the entries from the first one changed to the end of
  // the longer of the old and the new list: an insert or a delete moves the
  // entries after it, and no more.
  const int end = std::max(page.StoredEnd(), kPageHeaderSize + page.UsedBytes());
  assert(std::memcmp(copy + kPageHeaderSize, bytes + kPageHeaderSize,
                     size_t(from - kPageHeaderSize)) == 0 &&
         "a page's entries before its first change are stored as they are");
  assert(std::memcmp(copy + end, bytes + end, size_t(kIndexPageSize - end)) == 0 &&
         "a page is stored as zeros after its entries");
  const int64_t offset = page.Offset();
  if (from - kPageHeaderSize < kWriteRunGap) {
    file_.ReplaceAt(offset, copy, bytes, size_t(std::max(end, kPageHeaderSize)));
  } else {
    file_.ReplaceAt(offset, copy, bytes, kPageHeaderSize);
    if (end > from) file_.ReplaceAt(offset + from, copy + from, bytes + from, size_t(end - from));
  }
  std::memcpy(copy, bytes, kPageHeaderSize);
  if (end > from) std::memcpy(copy + from, bytes + from, size_t(end - from));
}

}  // namespace cairn
