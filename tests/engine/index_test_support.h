// Helpers shared by the index tests: in-memory index files, record layouts,
// and a checker that walks a whole tree and verifies its invariants.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/byte_order.h"
#include "engine/core/cipher.h"
#include "engine/files/index_file.h"
#include "engine/files/index_header.h"
#include "engine/files/index_page.h"
#include "engine/files/index_tree.h"
#include "engine/files/record_header.h"
#include "engine/files/record_layout.h"
#include "tests/support/layout_builder.h"

namespace cairn::index_test {

using TBytes = std::vector<uint8_t>;

inline TBytes Bytes(std::initializer_list<int> values) {
  TBytes bytes;
  for (int v : values)
    bytes.push_back(static_cast<uint8_t>(v));
  return bytes;
}

inline std::string Hex(const uint8_t* bytes, size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) text += ' ';
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}
inline std::string Hex(const TBytes& bytes) {
  return Hex(bytes.data(), bytes.size());
}

// A record layout with dense offsets from 9, fields named F1, F2, ...
struct TTestField {
  uint8_t type;
  int size = 0;
  uint8_t sub_type = 0;
};

inline TRecordLayout MakeLayout(const std::vector<TTestField>& test_fields) {
  std::vector<TTableFieldDef> fields;
  for (size_t i = 0; i < test_fields.size(); ++i) {
    fields.push_back(MakeFieldDef("F" + std::to_string(i + 1), test_fields[i].type,
                                  test_fields[i].size, test_fields[i].sub_type));
  }
  return testing::MakeDenseLayout(fields);
}

// A descriptor over raw keys (no key fields), for trees tested without a
// record layout.
inline TIndexDescriptor RawDescriptor(const std::string& name, int key_length, int compression,
                                      bool unique = true, bool descending = false) {
  TIndexDescriptor d;
  d.IndexName = name;
  d.KeyLength = static_cast<uint16_t>(key_length);
  d.Compression = static_cast<uint8_t>(compression);
  d.Unique = unique ? 1 : 0;
  d.Descending = descending ? 1 : 0;
  return d;
}

// A header with a primary index and `secondary` indexes, descriptor 31 the
// fixed "Sys Deleted" one.
inline TIndexHeader MakeHeader(const TIndexDescriptor& primary,
                               const std::vector<TIndexDescriptor>& secondary = {}) {
  TIndexHeader h;
  h.Indexes[0] = primary;
  h.SecondaryIndexCount = static_cast<uint8_t>(secondary.size());
  for (size_t i = 0; i < secondary.size(); ++i)
    h.Indexes[i + 1] = secondary[i];
  h.Indexes[kSysDeletedIndex] = SysDeletedDescriptor();
  return h;
}

// Creates the in-memory index file `name` holding `header` (a TEngineScope
// must be alive) and opens it through `file`.
inline void CreateIndexFile(TIndexFile& file, const std::string& name, const TIndexHeader& header,
                            const TRecordLayout* layout = nullptr, bool encrypted = false) {
  file.SetInMemory(true);
  file.SetExclusive(true);
  file.SetFileName(name);
  file.Create();
  TBytes bytes(kIndexPageSize);
  EncodeIndexHeader(header, bytes.data());
  if (encrypted) Cipher(bytes.data(), bytes.size(), kRecordCipher);
  file.WriteAt(0, bytes.data(), bytes.size());
  file.Close();
  file.Attach(layout, encrypted, nullptr);
  file.OpenFile();
}

// Everything the checker learns about a tree.
struct TTreeShape {
  std::vector<std::pair<TBytes, int32_t>> entries;  // leaf entries in order
  std::set<int32_t> pages;                          // pages of the tree
  std::vector<int> level_sizes;                     // pages per level, root first
};

class TTreeChecker {
 public:
  explicit TTreeChecker(TIndexTree& tree) : tree_(tree) {}

  // Walks the tree from the root; returns "" when every invariant holds.
  std::string Check(TTreeShape* shape) {
    error_.str("");
    levels_.clear();
    *shape = TTreeShape();
    shape_ = shape;
    if (tree_.RootPage() != 0) {
      TBytes smallest;
      int32_t leaf_count = 0;
      Visit(tree_.RootPage(), 0, &smallest, &leaf_count);
      CheckLinks();
      if (leaf_count != static_cast<int32_t>(shape->entries.size())) {
        error_ << "root leaf count " << leaf_count << " for " << shape->entries.size()
               << " entries; ";
      }
    }
    for (const auto& level : levels_)
      shape->level_sizes.push_back(static_cast<int>(level.size()));
    return error_.str();
  }

  // Pages on the index's free chain (each must be empty).
  std::vector<int32_t> FreePages() {
    std::vector<int32_t> pages;
    int32_t offset = tree_.Descriptor().FirstFreePage;
    while (offset != 0 && pages.size() < 1000000) {
      pages.push_back(offset);
      TPageRef page = tree_.FetchPage(offset);
      if (page->EntryCount() != 0) error_ << "free page " << offset << " holds entries; ";
      offset = page->NextPage();
    }
    return pages;
  }

 private:
  void Visit(int32_t offset, int level, TBytes* smallest, int32_t* leaf_count) {
    if (levels_.size() <= static_cast<size_t>(level)) levels_.emplace_back();
    levels_[level].push_back(offset);
    if (!shape_->pages.insert(offset).second) {
      error_ << "page " << offset << " reached twice; ";
      return;
    }
    TPageRef page = tree_.FetchPage(offset);
    const int k = tree_.KeyLength();
    const bool root = level == 0;
    if (page->IsRoot() != root)
      error_ << "page " << offset << " type " << int{page->PageType()} << "; ";
    if (page->EntryCount() == 0) {
      error_ << "page " << offset << " empty; ";
      return;
    }
    if (page->IsOverfull()) error_ << "page " << offset << " overfull; ";
    for (int i = 1; i < page->EntryCount(); ++i) {
      if (tree_.Compare(page->Key(i - 1), page->Key(i)) >= 0) {
        error_ << "page " << offset << " out of order at " << i << "; ";
      }
    }
    CheckRoundTrip(*page);
    smallest->assign(page->Key(0), page->Key(0) + k);
    if (page->IsLeaf()) {
      if (leaf_depth_ < 0 || root) leaf_depth_ = level;
      if (level != leaf_depth_) error_ << "leaf " << offset << " at depth " << level << "; ";
      for (int i = 0; i < page->EntryCount(); ++i) {
        shape_->entries.emplace_back(TBytes(page->Key(i), page->Key(i) + k), page->Ref(i));
      }
      *leaf_count = page->EntryCount();
      return;
    }
    // Children are copied out so that no more than one page per level stays
    // pinned while the subtree is walked.
    std::vector<std::tuple<TBytes, int32_t, int32_t>> children;
    for (int i = 0; i < page->EntryCount(); ++i) {
      children.emplace_back(TBytes(page->Key(i), page->Key(i) + k), page->Ref(i), page->Count(i));
    }
    page.Release();
    *leaf_count = 0;
    for (const auto& [key, child, count] : children) {
      TBytes child_smallest;
      int32_t child_count = 0;
      Visit(child, level + 1, &child_smallest, &child_count);
      if (child_smallest != key) {
        error_ << "branch " << offset << " key for child " << child << " is not its smallest; ";
      }
      if (child_count != count) {
        error_ << "branch " << offset << " count " << count << " for child " << child << " with "
               << child_count << "; ";
      }
      *leaf_count += child_count;
    }
  }

  // Encoding the page and decoding the bytes gives the same page, and the
  // decoded page encodes to the same bytes.
  void CheckRoundTrip(const TPage& page) {
    TBytes bytes(kIndexPageSize);
    if (!page.Encode(bytes.data())) {
      error_ << "page " << page.Offset() << " does not encode; ";
      return;
    }
    TPage copy(page.Offset(), page.Format());
    if (!copy.Decode(bytes.data())) {
      error_ << "page " << page.Offset() << " does not decode; ";
      return;
    }
    const int k = page.Format().KeyLength;
    bool same = copy.EntryCount() == page.EntryCount() && copy.PageType() == page.PageType() &&
                copy.PrevPage() == page.PrevPage() && copy.NextPage() == page.NextPage() &&
                copy.UsedBytes() == page.UsedBytes();
    for (int i = 0; same && i < page.EntryCount(); ++i) {
      same = std::memcmp(copy.Key(i), page.Key(i), k) == 0 && copy.Ref(i) == page.Ref(i) &&
             (page.IsLeaf() || copy.Count(i) == page.Count(i));
    }
    TBytes again(kIndexPageSize);
    copy.Encode(again.data());
    if (!same || again != bytes) error_ << "page " << page.Offset() << " round trip differs; ";
  }

  void CheckLinks() {
    for (size_t level = 0; level < levels_.size(); ++level) {
      const auto& pages = levels_[level];
      for (size_t i = 0; i < pages.size(); ++i) {
        TPageRef page = tree_.FetchPage(pages[i]);
        int32_t prev = i > 0 ? pages[i - 1] : 0;
        int32_t next = i + 1 < pages.size() ? pages[i + 1] : 0;
        if (page->PrevPage() != prev || page->NextPage() != next) {
          error_ << "links of page " << pages[i] << " on level " << level << "; ";
        }
      }
    }
  }

  TIndexTree& tree_;
  TTreeShape* shape_ = nullptr;
  std::vector<std::vector<int32_t>> levels_;
  int leaf_depth_ = -1;
  std::ostringstream error_;
};

}  // namespace cairn::index_test
