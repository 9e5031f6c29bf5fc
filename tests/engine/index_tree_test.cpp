#include "engine/files/index_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/cairn_error.h"
#include "engine/core/cipher.h"
#include "engine/core/file_session.h"
#include "engine/files/index_file.h"
#include "engine/files/page_cache.h"
#include "engine/files/page_store.h"
#include "tests/engine/index_test_support.h"
#include "tests/support/failing_file_system.h"
#include "tests/support/raised.h"
#include "tests/support/temp_dir.h"

namespace cairn {
namespace {

// The pages a write-back would write now.
std::vector<TPage*> ModifiedPagesOf(TPageCache& cache) {
  std::vector<TPage*> pages;
  cache.ModifiedPages(pages);
  return pages;
}

using index_test::CreateIndexFile;
using index_test::MakeHeader;
using index_test::RawDescriptor;
using index_test::TBytes;
using index_test::TTreeChecker;
using index_test::TTreeShape;

// A k-byte key whose first four bytes are v, big-endian.
TBytes IntKey(int k, uint32_t v) {
  TBytes key(k, 0);
  StoreBigEndian(key.data(), v, 4);
  return key;
}

std::string CheckTree(TIndexTree& tree, TTreeShape* shape) {
  return TTreeChecker(tree).Check(shape);
}

using testing::ErrorOf;

class IndexTreeTest : public ::testing::Test {
 protected:
  // One primary index over raw keys of `k` bytes.
  TIndexTree& Open(int k, int compression = 0, bool descending = false) {
    CreateIndexFile(file_, "tree", MakeHeader(RawDescriptor("", k, compression, true, descending)));
    return file_.Tree(0);
  }

  TEngineScope engine_;
  TIndexFile file_;
};

TEST_F(IndexTreeTest, FirstInsertMakesOneRootLeaf) {
  TIndexTree& tree = Open(8);
  EXPECT_EQ(tree.Height(), 0);
  tree.Insert(IntKey(8, 1).data(), 10);
  EXPECT_EQ(tree.RootPage(), kIndexPageSize);
  EXPECT_EQ(file_.Header().NextPageOffset, 2 * kIndexPageSize);
  TPageRef root = tree.FetchPage(tree.RootPage());
  EXPECT_EQ(root->PageType(), kRootLeafPage);
  EXPECT_EQ(root->EntryCount(), 1);
  EXPECT_EQ(root->Ref(0), 10);
}

TEST_F(IndexTreeTest, The128thKeySplitsAFullLeafIntoHalves) {
  // A table without a primary index and one non-unique string index of
  // Size 20: keys of 1 + 21 + 4 = 26 bytes, 127 to a leaf.
  TRecordLayout layout = index_test::MakeLayout({{TypeString, 20}});
  TIndexDescriptor by_name;
  by_name.IndexName = "ByName";
  by_name.KeyFieldCount = 1;
  by_name.KeyFields[0] = 1;
  by_name.KeyLength = 26;
  TIndexHeader header = MakeHeader(TIndexDescriptor(), {by_name});
  header.NoPrimaryIndex = 1;
  CreateIndexFile(file_, "split", header, &layout);
  TIndexTree& tree = file_.Tree(1);
  TBytes record(layout.RecordSize(), 0);
  auto insert = [&](int n) {
    std::string name = "Name " + std::to_string(1000 + n);
    layout.SetField(record.data(), 1, reinterpret_cast<const uint8_t*>(name.c_str()));
    SetRecordId(record.data(), n);
    file_.InsertRecordKeys(record.data(), n);
  };
  for (int n = 1; n <= 127; ++n)
    insert(n);
  EXPECT_EQ(tree.Height(), 1);
  EXPECT_EQ(tree.FetchPage(tree.RootPage())->EntryCount(), 127);

  insert(128);
  TPageRef root = tree.FetchPage(tree.RootPage());
  EXPECT_EQ(root->PageType(), kRootBranchPage);
  ASSERT_EQ(root->EntryCount(), 2);
  EXPECT_EQ(root->Count(0), 64);
  EXPECT_EQ(root->Count(1), 64);
  TPageRef left = tree.FetchPage(root->Ref(0));
  TPageRef right = tree.FetchPage(root->Ref(1));
  EXPECT_EQ(left->PageType(), kLeafPage);
  EXPECT_EQ(right->PageType(), kLeafPage);
  EXPECT_EQ(left->NextPage(), right->Offset());
  EXPECT_EQ(right->PrevPage(), left->Offset());
  root.Release();
  left.Release();
  right.Release();
  TTreeShape shape;
  EXPECT_EQ(CheckTree(tree, &shape), "");
  EXPECT_EQ(shape.entries.size(), 128u);
  // Neither the physical order nor "Sys Deleted" has a tree here.
  EXPECT_FALSE(file_.HasTree(0));
  EXPECT_FALSE(file_.HasTree(kSysDeletedIndex));
  EXPECT_EQ(file_.Header().Indexes[kSysDeletedIndex].RootPage, 0);
}

TEST_F(IndexTreeTest, SmallestKeyBecomesTheFirstKeyAlongTheLeftmostPath) {
  TIndexTree& tree = Open(1036);  // three entries to a page
  for (uint32_t v = 100; v < 160; ++v)
    tree.Insert(IntKey(1036, v).data(), static_cast<int32_t>(v));
  ASSERT_GE(tree.Height(), 3);
  TBytes smallest = IntKey(1036, 5);
  tree.Insert(smallest.data(), 5);
  int32_t offset = tree.RootPage();
  for (int level = 0; level < tree.Height(); ++level) {
    TPageRef page = tree.FetchPage(offset);
    EXPECT_EQ(TBytes(page->Key(0), page->Key(0) + 1036), smallest) << "level " << level;
    offset = page->Ref(0);
  }
  TTreeShape shape;
  EXPECT_EQ(CheckTree(tree, &shape), "");
}

TEST_F(IndexTreeTest, DeletingAMissingKeyFailsAndChangesNothing) {
  TIndexTree& tree = Open(8);
  for (uint32_t v = 0; v < 600; v += 2)
    tree.Insert(IntKey(8, v).data(), static_cast<int32_t>(v));
  file_.WriteBack();
  const int64_t size = file_.Size();
  TBytes before(static_cast<size_t>(size));
  file_.ReadAt(0, before.data(), before.size());

  auto [code, message] = ErrorOf([&] { tree.Delete(IntKey(8, 301).data()); });
  EXPECT_EQ(code, kErrKeyNotFound);
  EXPECT_NE(message.find("Key not found in index Primary"), std::string::npos) << message;

  // Nothing was modified: writing back writes nothing at all.
  file_.WriteBack();
  TBytes after(static_cast<size_t>(file_.Size()));
  file_.ReadAt(0, after.data(), after.size());
  EXPECT_EQ(after, before);
  EXPECT_EQ(tree.EntryCount(), 300);
}

TEST_F(IndexTreeTest, DuplicateKeysAreRejectedNamingTheIndex) {
  TIndexHeader header = MakeHeader(RawDescriptor("", 8, 0), {RawDescriptor("Codes", 8, 1)});
  CreateIndexFile(file_, "dup", header);
  struct TCase {
    int index;
    const char* name;
  };
  for (TCase c : {TCase{0, "Primary"}, TCase{1, "Codes"}}) {
    TIndexTree& tree = file_.Tree(c.index);
    for (uint32_t v = 0; v < 200; ++v)
      tree.Insert(IntKey(8, v).data(), static_cast<int32_t>(v));
    const uint64_t generation = tree.Generation();
    for (auto action : {std::function<void()>([&] { tree.CheckUnique(IntKey(8, 77).data()); }),
                        std::function<void()>([&] { tree.Insert(IntKey(8, 77).data(), 1); })}) {
      auto [code, message] = ErrorOf(action);
      EXPECT_EQ(code, kErrDuplicateKey);
      EXPECT_NE(message.find(std::string("Duplicate key found in index ") + c.name),
                std::string::npos)
          << message;
    }
    EXPECT_EQ(tree.Generation(), generation);
    EXPECT_EQ(tree.EntryCount(), 200);
    EXPECT_NO_THROW(tree.CheckUnique(IntKey(8, 200).data()));
  }
}

TEST_F(IndexTreeTest, DeletingEverythingFreesEveryPageForReuse) {
  // Keys whose tail bytes are not zero, so that compressed leaves fill too.
  auto key_of = [](uint32_t v) {
    TBytes key = IntKey(40, v);
    for (int i = 4; i < 40; ++i)
      key[i] = static_cast<uint8_t>((v * 31 + i) % 251 + 1);
    return key;
  };
  for (int compression : {0, 3}) {
    TIndexFile file;
    CreateIndexFile(file, "free" + std::to_string(compression),
                    MakeHeader(RawDescriptor("", 40, compression)));
    TIndexTree& tree = file.Tree(0);
    for (uint32_t v = 0; v < 900; ++v)
      tree.Insert(key_of(v * 7919 % 900).data(), 1);
    const int32_t grown = file.Header().NextPageOffset;
    const int pages = (grown - kIndexPageSize) / kIndexPageSize;
    ASSERT_GT(pages, 5);
    for (uint32_t v = 0; v < 900; ++v)
      tree.Delete(key_of(v * 104729 % 900).data());
    EXPECT_EQ(tree.RootPage(), 0);
    EXPECT_EQ(tree.EntryCount(), 0);
    EXPECT_EQ(static_cast<int>(TTreeChecker(tree).FreePages().size()), pages);
    // Inserting the same keys in the same order again needs as many pages,
    // and all of them come from the free chain.
    for (uint32_t v = 0; v < 900; ++v)
      tree.Insert(key_of(v * 7919 % 900).data(), 2);
    EXPECT_EQ(file.Header().NextPageOffset, grown) << compression;
    EXPECT_EQ(tree.Descriptor().FirstFreePage, 0);
    TTreeShape shape;
    EXPECT_EQ(CheckTree(tree, &shape), "");
  }
}

TEST_F(IndexTreeTest, PositionsAndEntryAtAgree) {
  TIndexTree& tree = Open(300);  // 13 entries to a leaf
  for (uint32_t v = 1; v <= 500; ++v)
    tree.Insert(IntKey(300, v * 3).data(), static_cast<int32_t>(v));
  EXPECT_EQ(tree.EntryCount(), 500);
  TIndexPosition last;
  ASSERT_TRUE(tree.Last(last));
  EXPECT_EQ(last.Position, 500);
  EXPECT_EQ(tree.PositionOf(last), tree.EntryCount());
  for (int32_t position : {1, 2, 13, 14, 250, 499, 500}) {
    TIndexPosition at;
    ASSERT_TRUE(tree.EntryAt(position, at));
    EXPECT_EQ(at.Key, IntKey(300, static_cast<uint32_t>(position * 3)));
    EXPECT_EQ(at.RecordNo, position);
    TIndexPosition found;
    ASSERT_TRUE(tree.FindExact(at.Key.data(), &found));
    EXPECT_EQ(found.Position, position);
  }
  TIndexPosition none;
  EXPECT_FALSE(tree.EntryAt(501, none));
  EXPECT_FALSE(tree.EntryAt(0, none));
  // Ten keys (3 ... 30) lie below 31; the nearest entry, 33, is the eleventh.
  EXPECT_EQ(tree.FindNearest(IntKey(300, 31).data()), 11);
  EXPECT_EQ(tree.LastAtMost(IntKey(300, 31).data()), 10);
  EXPECT_EQ(tree.FindNearest(IntKey(300, 5000).data(), &none), 501);
  EXPECT_FALSE(none.OnEntry());
}

TEST_F(IndexTreeTest, WalkingAcrossPagesInBothDirections) {
  TIndexTree& tree = Open(300);
  for (uint32_t v = 1; v <= 100; ++v)
    tree.Insert(IntKey(300, v).data(), static_cast<int32_t>(v));
  TIndexPosition at;
  std::vector<int32_t> forward;
  while (tree.Next(at))
    forward.push_back(at.RecordNo);
  ASSERT_EQ(forward.size(), 100u);
  EXPECT_TRUE(std::is_sorted(forward.begin(), forward.end()));
  EXPECT_EQ(at.RecordNo, 100);  // a failed Next leaves the position alone
  std::vector<int32_t> backward;
  at.Clear();
  while (tree.Prior(at))
    backward.push_back(at.Position);
  ASSERT_EQ(backward.size(), 100u);
  EXPECT_EQ(backward.front(), 100);
  EXPECT_EQ(backward.back(), 1);
}

TEST_F(IndexTreeTest, AWalkContinuesAfterItsKeyIsDeleted) {
  TIndexTree& tree = Open(300);
  for (uint32_t v = 1; v <= 60; ++v)
    tree.Insert(IntKey(300, v).data(), static_cast<int32_t>(v));
  TIndexPosition at;
  ASSERT_TRUE(tree.FindExact(IntKey(300, 26).data(), &at));
  TIndexPosition copy = at;
  tree.Delete(IntKey(300, 26).data());
  tree.Delete(IntKey(300, 27).data());
  ASSERT_TRUE(tree.Next(at));
  EXPECT_EQ(at.RecordNo, 28);
  EXPECT_EQ(at.Position, 26);
  ASSERT_TRUE(tree.Prior(copy));
  EXPECT_EQ(copy.RecordNo, 25);
  EXPECT_EQ(copy.Position, 25);
  // Insert before a kept position: its rank follows.
  tree.Insert(IntKey(300, 0).data(), 0);
  EXPECT_EQ(tree.PositionOf(copy), 26);
}

TEST_F(IndexTreeTest, RangesOfPartialKeys) {
  for (bool descending : {false, true}) {
    TIndexFile file;
    CreateIndexFile(file, descending ? "down" : "up",
                    MakeHeader(RawDescriptor("", 12, 1, true, descending)));
    TIndexTree& tree = file.Tree(0);
    // Four keys for each first part 0 ... 99.
    for (uint32_t v = 0; v < 100; ++v) {
      for (uint32_t w = 0; w < 4; ++w) {
        TBytes key = IntKey(12, v);
        StoreBigEndian(key.data() + 4, w, 4);
        tree.Insert(key.data(), static_cast<int32_t>(v * 4 + w));
      }
    }
    // The range "first part from 10 to 20" in index order.
    TBytes low = IntKey(12, descending ? 20 : 10);
    TBytes high = IntKey(12, descending ? 10 : 20);
    file.FillKeyBound(0, low.data(), 4, TKeyBound::kLower);
    file.FillKeyBound(0, high.data(), 4, TKeyBound::kUpper);
    EXPECT_EQ(tree.CountRange(low.data(), high.data()), 44) << descending;
    std::vector<int32_t> seen;
    tree.ScanRange(low.data(), high.data(), [&](const uint8_t*, int32_t record_no) {
      seen.push_back(record_no);
      return true;
    });
    ASSERT_EQ(seen.size(), 44u);
    EXPECT_EQ(seen.front(), descending ? 83 : 40);
    EXPECT_EQ(seen.back(), descending ? 40 : 83);
    // An empty range and open ends.
    EXPECT_EQ(tree.CountRange(high.data(), low.data()), 0);
    EXPECT_EQ(tree.CountRange(nullptr, nullptr), 400);
  }
}

TEST_F(IndexTreeTest, AFileThatCannotGrowRefusesTheInsertUnchanged) {
  TIndexTree& tree = Open(1036);
  tree.Insert(IntKey(1036, 1).data(), 1);
  tree.Delete(IntKey(1036, 1).data());  // page 4096 is free now
  file_.WriteBack();
  TIndexHeader header = file_.Header();
  header.NextPageOffset = 488281 * kIndexPageSize;  // no room for one more page
  file_.SetHeader(header);

  // The free page still serves, and the root leaf takes three keys.
  for (uint32_t v = 1; v <= 3; ++v)
    tree.Insert(IntKey(1036, v).data(), 1);
  EXPECT_EQ(tree.RootPage(), kIndexPageSize);
  auto [code, message] = ErrorOf([&] { tree.Insert(IntKey(1036, 4).data(), 1); });
  EXPECT_EQ(code, kErrFileFull);
  EXPECT_EQ(tree.EntryCount(), 3);
  EXPECT_EQ(file_.Header().NextPageOffset, 488281 * kIndexPageSize);
  TTreeShape shape;
  EXPECT_EQ(CheckTree(tree, &shape), "");
}

TEST_F(IndexTreeTest, AnEraseThatOverfillsACompressedLeafSplitsIt) {
  // With both compressions an entry can be short because its key shares
  // leading bytes with the previous key and ends in zeros. Erasing that
  // previous key makes the next entry store what it shared: the page grows.
  TIndexTree& tree = Open(300, kCompressBoth);
  TBytes lower(300, 0), zeros(300, 0), near(300, 0);
  lower[1] = 1;   // 00 01 00 ...
  zeros[0] = 1;   // 01 00 00 ... : 255 zeros are left out
  near[0] = 1;    // 01 00 ... 00 01 (byte 280) 00 ...: shares 255 bytes
  near[280] = 1;  // with `zeros`, none with `lower`
  tree.Insert(lower.data(), 1);
  tree.Insert(zeros.data(), 2);
  tree.Insert(near.data(), 3);
  for (uint8_t j = 1;; ++j) {
    TBytes filler(300, 0);
    filler[0] = 2;
    filler[1] = j;
    tree.Insert(filler.data(), 100 + j);
    if (tree.FetchPage(tree.RootPage())->UsedBytes() > kPageEntryArea - 60) break;
  }
  ASSERT_EQ(tree.Height(), 1);
  file_.WriteBack();

  // At the file's size limit the erase is refused before anything changes.
  TIndexHeader header = file_.Header();
  const int32_t size = header.NextPageOffset;
  header.NextPageOffset = 488281 * kIndexPageSize;
  file_.SetHeader(header);
  auto [code, message] = ErrorOf([&] { tree.Delete(zeros.data()); });
  EXPECT_EQ(code, kErrFileFull);
  EXPECT_TRUE(tree.FindExact(zeros.data()));
  header.NextPageOffset = size;
  file_.SetHeader(header);

  const int32_t count = tree.EntryCount();
  tree.Delete(zeros.data());
  EXPECT_EQ(tree.Height(), 2);
  EXPECT_EQ(tree.EntryCount(), count - 1);
  TTreeShape shape;
  EXPECT_EQ(CheckTree(tree, &shape), "");
  EXPECT_NO_THROW(file_.WriteBack());
}

std::vector<uint8_t> ReadWholeFile(TFileHandler& file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
  file.ReadAt(0, bytes.data(), bytes.size());
  return bytes;
}

// Records where each write lands.
class TRecordingIndexFile : public TIndexFile {
 public:
  void Write(const void* buffer, size_t count) override {
    writes.emplace_back(Seek(0, 1), count);
    TIndexFile::Write(buffer, count);
  }
  std::vector<std::pair<int64_t, size_t>> writes;
};

TEST_F(IndexTreeTest, WriteBackWritesWhatChangedOfEachPageInOffsetOrderThenOfTheHeader) {
  TRecordingIndexFile file;
  CreateIndexFile(file, "runs", MakeHeader(RawDescriptor("", 200, 0)));
  TIndexTree& tree = file.Tree(0);
  for (uint32_t v = 0; v < 400; ++v)
    tree.Insert(IntKey(200, v).data(), 1);
  file.WriteBack();
  // Change a few scattered leaves only.
  for (uint32_t v : {5u, 6u, 200u, 390u})
    tree.Delete(IntKey(200, v).data());
  size_t modified = ModifiedPagesOf(tree.Cache()).size();
  ASSERT_GE(modified, 3u);
  std::vector<uint8_t> before = ReadWholeFile(file);
  file.writes.clear();
  file.WriteBack();
  ASSERT_GE(file.writes.size(), 2u);
  // The header comes last, in page 0, and as far less than a page: its
  // counters, not its descriptors.
  size_t header_writes = 0;
  size_t header_bytes = 0;
  while (header_writes < file.writes.size() &&
         file.writes[file.writes.size() - 1 - header_writes].first < kIndexPageSize) {
    header_bytes += file.writes[file.writes.size() - 1 - header_writes].second;
    ++header_writes;
  }
  EXPECT_GE(header_writes, 1u);
  EXPECT_LT(header_bytes, size_t{kIndexPageSize} / 2);
  std::set<int64_t> pages;
  size_t bytes = 0;
  for (size_t i = 0; i + header_writes < file.writes.size(); ++i) {
    const auto [offset, count] = file.writes[i];
    // Each write stays within one page, after the writes before it.
    EXPECT_EQ(offset / kIndexPageSize, (offset + int64_t(count) - 1) / kIndexPageSize);
    if (i > 0) {
      EXPECT_GE(offset, file.writes[i - 1].first + int64_t(file.writes[i - 1].second));
    }
    pages.insert(offset / kIndexPageSize);
    bytes += count;
  }
  EXPECT_EQ(pages.size(), modified);
  // A delete moves the entries after it, not the page's whole contents.
  EXPECT_LT(bytes, modified * kIndexPageSize);
  EXPECT_TRUE(ModifiedPagesOf(tree.Cache()).empty());
  // What was not written is what the pages held: the tree reads back whole.
  std::vector<uint8_t> after = ReadWholeFile(file);
  EXPECT_NE(before, after);
  // The header as the file holds it is the whole header as held in memory.
  std::array<uint8_t, kIndexPageSize> expected;
  EncodeIndexHeader(file.Header(), expected.data());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), after.begin()));
  file.ReadHeader();
  for (uint32_t v = 0; v < 400; ++v) {
    bool deleted = v == 5 || v == 6 || v == 200 || v == 390;
    EXPECT_EQ(tree.FindExact(IntKey(200, v).data()), !deleted) << v;
  }
  TTreeShape shape;
  EXPECT_EQ(CheckTree(tree, &shape), "");
}

TEST_F(IndexTreeTest, EncryptedPagesAreEachTheirOwnStream) {
  TIndexHeader header = MakeHeader(RawDescriptor("", 8, 3));
  CreateIndexFile(file_, "secret", header, nullptr, /*encrypted=*/true);
  TIndexTree& tree = file_.Tree(0);
  for (uint32_t v = 0; v < 1000; ++v)
    tree.Insert(IntKey(8, v).data(), static_cast<int32_t>(v));
  file_.WriteBack();
  ASSERT_GT(file_.Header().NextPageOffset, 3 * kIndexPageSize);
  // Deciphering the second stored page by itself gives a well-formed page.
  TBytes bytes(kIndexPageSize);
  file_.ReadAt(2 * kIndexPageSize, bytes.data(), bytes.size());
  Cipher(bytes.data(), bytes.size(), kRecordCipher);
  TPage page(2 * kIndexPageSize, tree.Format());
  EXPECT_TRUE(page.Decode(bytes.data()));
  EXPECT_GT(page.EntryCount(), 0);

  file_.CloseFile();
  file_.OpenFile();
  TTreeShape shape;
  EXPECT_EQ(CheckTree(file_.Tree(0), &shape), "");
  EXPECT_EQ(shape.entries.size(), 1000u);
}

TEST_F(IndexTreeTest, ReadingTheHeaderAgainSeesAnotherUsersKeys) {
  CreateIndexFile(file_, "shared", MakeHeader(RawDescriptor("", 8, 0)));
  file_.CloseFile();
  file_.SetExclusive(false);
  file_.OpenFile();
  TIndexFile other;
  other.SetInMemory(true);
  other.SetFileName("shared");
  other.Attach(nullptr, false, nullptr);
  other.OpenFile();

  for (uint32_t v = 0; v < 50; ++v)
    file_.Tree(0).Insert(IntKey(8, v).data(), 1);
  file_.WriteBack();
  EXPECT_EQ(other.Tree(0).EntryCount(), 0);  // its header is from before
  ASSERT_NE(other.StoredChangeCount(), other.ChangeCount());
  other.ReadHeader();
  EXPECT_EQ(other.Tree(0).EntryCount(), 50);

  for (uint32_t v = 50; v < 900; ++v)
    file_.Tree(0).Insert(IntKey(8, v).data(), 1);
  file_.WriteBack();
  other.ReadHeader();
  TTreeShape shape;
  EXPECT_EQ(CheckTree(other.Tree(0), &shape), "");
  EXPECT_EQ(shape.entries.size(), 900u);
  other.CloseFile();
}

// --- The page cache --------------------------------------------------------

class PageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_.SetInMemory(true);
    file_.SetExclusive(true);
    file_.SetFileName("cache");
    file_.Create();
    // Empty leaves at pages 1 ... kCapacity + 9.
    TBytes bytes(kIndexPageSize, 0);
    for (int i = 0; i <= TPageCache::kCapacity + 9; ++i) {
      bytes[0] = kLeafPage;
      file_.WriteAt(int64_t{i} * kIndexPageSize, bytes.data(), bytes.size());
    }
    format_.KeyLength = 8;
  }

  TEngineScope engine_;
  TFileHandler file_;
  TPageStore store_{file_};
  TPageFormat format_;
};

TEST_F(PageCacheTest, HoldsItsCapacityAndNeverEvictsAPinnedPage) {
  constexpr int kFull = TPageCache::kCapacity;
  TPageCache cache(store_, format_);
  std::vector<TPageRef> pinned;
  for (int i = 1; i <= kFull; ++i)
    pinned.push_back(cache.Fetch(i * kIndexPageSize));
  EXPECT_EQ(cache.Size(), kFull);
  EXPECT_EQ(ErrorOf([&] { cache.Fetch((kFull + 1) * kIndexPageSize); }).first,
            kErrIndexPagesCorrupt);
  pinned[5].Release();
  TPageRef page = cache.Fetch((kFull + 1) * kIndexPageSize);
  EXPECT_EQ(cache.Size(), kFull);
  EXPECT_FALSE(cache.Contains(6 * kIndexPageSize));
  EXPECT_TRUE(cache.Contains(5 * kIndexPageSize));
}

TEST_F(PageCacheTest, ThePageUsedLeastRecentlyGoesFirst) {
  constexpr int kFull = TPageCache::kCapacity;
  TPageCache cache(store_, format_);
  for (int i = 1; i <= kFull; ++i)
    cache.Fetch(i * kIndexPageSize);
  // Pages 1 and 3 are used again: 2, then 4, are now the least recent.
  cache.Fetch(1 * kIndexPageSize);
  cache.Fetch(3 * kIndexPageSize);
  cache.Fetch((kFull + 1) * kIndexPageSize);
  cache.Fetch((kFull + 2) * kIndexPageSize);
  EXPECT_EQ(cache.Size(), kFull);
  for (int gone : {2, 4})
    EXPECT_FALSE(cache.Contains(gone * kIndexPageSize)) << gone;
  for (int kept : {1, 3, 5, kFull, kFull + 1, kFull + 2})
    EXPECT_TRUE(cache.Contains(kept * kIndexPageSize)) << kept;
}

TEST_F(PageCacheTest, EveryModifiedPageIsFoundForWriteBack) {
  TPageCache cache(store_, format_);
  auto modified = [&] {
    std::vector<int32_t> offsets;
    for (TPage* page : ModifiedPagesOf(cache))
      offsets.push_back(page->Offset() / kIndexPageSize);
    std::sort(offsets.begin(), offsets.end());
    return offsets;
  };
  auto change = [&](TPage& page) { page.Insert(0, IntKey(8, 7).data(), 7); };
  for (int i = 1; i <= 5; ++i)
    cache.Fetch(i * kIndexPageSize);
  change(*cache.Fetch(2 * kIndexPageSize));
  EXPECT_EQ(modified(), (std::vector<int32_t>{2}));
  EXPECT_EQ(cache.WriteBack(), 1u);
  EXPECT_EQ(modified(), std::vector<int32_t>{});

  // A page held across a write-back, changed only afterwards, and a page
  // left alone since long before, changed through a new fetch.
  TPageRef held = cache.Fetch(3 * kIndexPageSize);
  EXPECT_EQ(modified(), std::vector<int32_t>{});
  change(*held);
  held.Release();
  change(*cache.Fetch(1 * kIndexPageSize));
  EXPECT_EQ(modified(), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(cache.WriteBack(), 2u);
  EXPECT_EQ(modified(), std::vector<int32_t>{});
}

TEST_F(PageCacheTest, APageMayBePinnedSixtyFourTimes) {
  TPageCache cache(store_, format_);
  std::vector<TPageRef> pins;
  for (int i = 0; i < TPageCache::kMaxPins; ++i)
    pins.push_back(cache.Fetch(kIndexPageSize));
  EXPECT_EQ(pins[0]->PinCount(), 64);
  EXPECT_EQ(ErrorOf([&] { cache.Fetch(kIndexPageSize); }).first, kErrIndexPagesCorrupt);
}

TEST_F(PageCacheTest, ModifiedPagesAreWrittenBackBeforeTheyAreReplaced) {
  TPageCache cache(store_, format_);
  for (int i = 1; i <= TPageCache::kCapacity; ++i) {
    TPageRef page = cache.Fetch(i * kIndexPageSize);
    page->Insert(0, IntKey(8, static_cast<uint32_t>(i)).data(), i);
  }
  // The least recently used page is evicted, the others are written too.
  TPageRef page = cache.Fetch((TPageCache::kCapacity + 4) * kIndexPageSize);
  EXPECT_EQ(cache.Size(), TPageCache::kCapacity);
  EXPECT_FALSE(cache.Contains(kIndexPageSize));
  EXPECT_TRUE(ModifiedPagesOf(cache).empty());
  TBytes bytes(kIndexPageSize);
  file_.ReadAt(kIndexPageSize, bytes.data(), bytes.size());
  TPage stored(kIndexPageSize, format_);
  ASSERT_TRUE(stored.Decode(bytes.data()));
  ASSERT_EQ(stored.EntryCount(), 1);
  EXPECT_EQ(stored.Ref(0), 1);
}

TEST_F(PageCacheTest, AMalformedStoredPageIsReported) {
  TBytes bytes(kIndexPageSize, 0);
  bytes[0] = 9;
  file_.WriteAt(3 * kIndexPageSize, bytes.data(), bytes.size());
  TPageCache cache(store_, format_);
  EXPECT_EQ(ErrorOf([&] { cache.Fetch(3 * kIndexPageSize); }).first, kErrIndexPagesCorrupt);
  EXPECT_EQ(cache.Size(), 0);
}

// A long scan passes through the short trial list and leaves the kept pages
// alone; a range read twice is held, and read a third time from memory.
TEST(PageCopiesTest, KeepsWhatIsReadAgainAndLetsAScanPass) {
  TPageCopies copies;
  // No offset stands for an empty slot, not even the header's (a damaged
  // tree may point there).
  EXPECT_EQ(copies.Find(0), nullptr);
  copies.Add(0)[0] = 0x5A;
  EXPECT_EQ(copies.Find(0)[0], 0x5A);
  copies.Remove(0);
  EXPECT_EQ(copies.Find(0), nullptr);
  auto read = [&](int32_t page) {
    if (copies.Find(page * kIndexPageSize) == nullptr) copies.Add(page * kIndexPageSize);
  };
  auto held = [&](int32_t first, int32_t last) {
    for (int32_t page = first; page <= last; ++page) {
      if (copies.Find(page * kIndexPageSize) == nullptr) return false;
    }
    return true;
  };
  const auto range = static_cast<int32_t>(TPageCopies::kKept / 2);
  // Past the first pass, only the pages still on trial are held.
  const auto on_trial = static_cast<int32_t>(TPageCopies::kOnTrial);
  for (int pass = 1; pass <= 3; ++pass) {
    for (int32_t page = 1; page <= range; ++page)
      read(page);
    EXPECT_EQ(held(1, range - on_trial), pass >= 2) << "after pass " << pass;
    EXPECT_TRUE(held(range - on_trial + 1, range));
  }
  EXPECT_TRUE(copies.IsKept(kIndexPageSize));
  // A scan of twice the kept pages, each read once.
  const auto scan_start = range + 1;
  const auto scan_end = scan_start + static_cast<int32_t>(2 * TPageCopies::kKept);
  for (int32_t page = scan_start; page < scan_end; ++page)
    read(page);
  EXPECT_TRUE(held(1, range - on_trial));
  EXPECT_FALSE(copies.IsKept(scan_start * kIndexPageSize));
  EXPECT_LE(copies.Count(), TPageCopies::kKept + TPageCopies::kOnTrial);
  copies.Clear();
  EXPECT_EQ(copies.Count(), 0u);
  EXPECT_EQ(copies.Find(kIndexPageSize), nullptr);
}

// The store keeps copies of the pages it read and wrote. A page is read from
// the file once, until the copies are dropped (another user changed the
// file); and a write that fails leaves no copy of bytes the file lacks.
TEST(PageStoreTest, ReadsAPageOnceAndKeepsNoCopyOfAFailedWrite) {
  TEngineScope engine;
  testing::TTempDir dir;
  testing::TFailingFileSystem fs;
  TFileHandler file;
  file.SetExclusive(true);
  file.SetFileName(dir.File("pages.IDX"));
  file.Create();
  TBytes empty_leaf(kIndexPageSize, 0);
  empty_leaf[0] = kLeafPage;
  for (int i = 0; i <= 2; ++i)
    file.WriteAt(int64_t{i} * kIndexPageSize, empty_leaf.data(), empty_leaf.size());
  TPageStore store(file);
  TPageFormat format;
  format.KeyLength = 8;

  EXPECT_EQ(store.Page(kIndexPageSize)[0], kLeafPage);
  fs.FailReads(".IDX");
  EXPECT_EQ(store.Page(kIndexPageSize)[0], kLeafPage);
  store.DropCopies();
  EXPECT_EQ(ErrorOf([&] { store.Page(kIndexPageSize); }).first, kErrReadFailed);
  EXPECT_EQ(store.Copies().Count(), 0u);
  fs.FailReads("");

  for (bool write_fails : {true, false}) {
    SCOPED_TRACE(write_fails ? "the write fails" : "the write succeeds");
    {
      TPageCache cache(store, format);
      TPageRef page = cache.Fetch(2 * kIndexPageSize);
      page->Insert(page->EntryCount(), IntKey(8, 7).data(), 7);
      page.Release();
      fs.FailWrites(write_fails ? ".IDX" : "");
      if (write_fails) {
        EXPECT_EQ(ErrorOf([&] { cache.WriteBack(); }).first, kErrWriteFailed);
      } else {
        EXPECT_EQ(cache.WriteBack(), 1u);
      }
      fs.FailWrites("");
      cache.Drop();
    }
    // What a new cache decodes is what the file holds.
    TBytes stored(kIndexPageSize);
    file.ReadAt(2 * kIndexPageSize, stored.data(), stored.size());
    TPage from_file(2 * kIndexPageSize, format);
    ASSERT_TRUE(from_file.Decode(stored.data()));
    EXPECT_EQ(from_file.EntryCount(), write_fails ? 0 : 1);
    TPageCache cache(store, format);
    EXPECT_EQ(cache.Fetch(2 * kIndexPageSize)->EntryCount(), from_file.EntryCount());
  }
}

}  // namespace
}  // namespace cairn
