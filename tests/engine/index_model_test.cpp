// Random inserts and deletes on index trees, checked against a std::map.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>

#include "engine/core/cairn_error.h"
#include "engine/core/file_session.h"
#include "engine/files/index_file.h"
#include "tests/engine/index_test_support.h"

namespace cairn {
namespace {

using index_test::CreateIndexFile;
using index_test::MakeHeader;
using index_test::RawDescriptor;
using index_test::TBytes;
using index_test::TTreeChecker;
using index_test::TTreeShape;

struct TModelConfig {
  const char* name;
  int key_length;
  int compression;
  bool suffix;  // a non-unique secondary index
  bool descending;
  int peak;  // keys held at the turning point
};

std::ostream& operator<<(std::ostream& out, const TModelConfig& c) {
  return out << c.name;
}

// Keys ordered by v, built so that every compression has work to do: a
// long run of bytes shared by all keys, v itself, a few bytes that vary in
// length, zeros up to the end (except for every seventh key) and, for a
// non-unique index, a suffix unrelated to the order.
TBytes ModelKey(const TModelConfig& c, uint32_t v) {
  const int k = c.key_length;
  const int body_end = c.suffix ? k - 4 : k;
  TBytes key(k, 0);
  key[0] = 1;
  const int shared = std::min(body_end - 6, body_end * 2 / 3);
  for (int i = 1; i <= shared; ++i)
    key[i] = 'A';
  const int at = 1 + shared;
  StoreBigEndian(key.data() + at, v, 4);
  for (uint32_t j = 0; j < v % 5 && at + 4 + static_cast<int>(j) < body_end; ++j) {
    key[at + 4 + j] = 'Z';
  }
  if (v % 7 == 0) key[body_end - 1] = 1;
  if (c.suffix) StoreBigEndian(key.data() + k - 4, v * 2654435761u, 4);
  return key;
}

class IndexModelTest : public ::testing::TestWithParam<TModelConfig> {
 protected:
  using TModel = std::map<TBytes, int32_t, std::function<bool(const TBytes&, const TBytes&)>>;

  void SetUp() override {
    const TModelConfig& c = GetParam();
    // The index under test is the primary index, or secondary index 1 when
    // its keys carry a suffix.
    number_ = c.suffix ? 1 : 0;
    TIndexDescriptor tested = RawDescriptor("Tested", c.key_length, c.compression,
                                            /*unique=*/!c.suffix, c.descending);
    TIndexHeader header =
        c.suffix ? MakeHeader(RawDescriptor("", 8, 0), {tested}) : MakeHeader(tested);
    CreateIndexFile(file_, std::string("model ") + c.name, header);
    model_ = TModel([descending = c.descending](const TBytes& a, const TBytes& b) {
      return descending ? b < a : a < b;
    });
  }

  TIndexTree& Tree() { return file_.Tree(number_); }

  // One random step; `grow` decides which of insert and delete is likelier.
  void Step(bool grow) {
    const TModelConfig& c = GetParam();
    TIndexTree& tree = Tree();
    const int32_t next_page_before = file_.Header().NextPageOffset;
    bool insert = model_.empty() || (rng_() % 4 != 0) == grow;
    if (insert) {
      uint32_t v = static_cast<uint32_t>(rng_() % (4 * c.peak));
      TBytes key = ModelKey(c, v);
      if (model_.count(key) != 0) {
        ExpectRefused(kErrDuplicateKey, [&] { tree.Insert(key.data(), 1); });
        return;
      }
      tree.Insert(key.data(), static_cast<int32_t>(v + 1));
      model_.emplace(key, static_cast<int32_t>(v + 1));
    } else {
      auto it = std::next(model_.begin(), static_cast<long>(rng_() % model_.size()));
      tree.Delete(it->first.data());
      model_.erase(it);
      if (rng_() % 8 == 0) {
        TBytes missing = ModelKey(c, 4 * c.peak + static_cast<uint32_t>(rng_() % 100));
        ExpectRefused(kErrKeyNotFound, [&] { tree.Delete(missing.data()); });
      }
    }
    // The file grows only once this index's free pages are used up.
    if (file_.Header().NextPageOffset > next_page_before) {
      ASSERT_EQ(tree.Descriptor().FirstFreePage, 0);
    }
    ASSERT_EQ(tree.EntryCount(), static_cast<int32_t>(model_.size()));
  }

  // A refused change raises `code` and leaves the tree as it was.
  template <typename F>
  void ExpectRefused(int code, F change) {
    TIndexTree& tree = Tree();
    const uint64_t generation = tree.Generation();
    try {
      change();
      ADD_FAILURE() << "no error " << code;
    } catch (const ECairnEngineError& e) {
      EXPECT_EQ(e.ErrorCode(), code);
    }
    EXPECT_EQ(tree.Generation(), generation);
  }

  // Everything the tree must agree on with the model.
  void CheckAll() {
    const TModelConfig& c = GetParam();
    TIndexTree& tree = Tree();
    TTreeChecker checker(tree);
    TTreeShape shape;
    ASSERT_EQ(checker.Check(&shape), "");
    ASSERT_EQ(shape.entries.size(), model_.size());
    size_t i = 0;
    for (const auto& [key, record_no] : model_) {
      ASSERT_EQ(shape.entries[i].first, key) << "entry " << i;
      ASSERT_EQ(shape.entries[i].second, record_no) << "entry " << i;
      ++i;
    }
    // Every page of the file is in the tree or on its free chain.
    std::vector<int32_t> free_pages = checker.FreePages();
    for (int32_t page : free_pages)
      ASSERT_EQ(shape.pages.count(page), 0u);
    ASSERT_EQ(
        shape.pages.size() + free_pages.size(),
        static_cast<size_t>((file_.Header().NextPageOffset - kIndexPageSize) / kIndexPageSize));

    // Walking both ways gives the model's order and ranks.
    TIndexPosition at;
    int32_t rank = 0;
    auto it = model_.begin();
    while (tree.Next(at)) {
      ++rank;
      ASSERT_NE(it, model_.end());
      ASSERT_EQ(at.Key, it->first);
      ASSERT_EQ(at.Position, rank);
      ++it;
    }
    ASSERT_EQ(rank, static_cast<int32_t>(model_.size()));
    at.Clear();
    auto back = model_.rbegin();
    while (tree.Prior(at)) {
      ASSERT_EQ(at.Key, back->first);
      ASSERT_EQ(at.Position, rank--);
      ++back;
    }
    ASSERT_EQ(rank, 0);

    // Positions, entries at positions, nearest keys and ranges of keys that
    // may or may not be present.
    std::vector<TBytes> keys;
    for (const auto& entry : model_)
      keys.push_back(entry.first);
    for (int probe = 0; probe < 20; ++probe) {
      if (!keys.empty()) {
        int32_t position = static_cast<int32_t>(rng_() % keys.size()) + 1;
        TIndexPosition entry;
        ASSERT_TRUE(tree.EntryAt(position, entry));
        ASSERT_EQ(entry.Key, keys[position - 1]);
        ASSERT_EQ(tree.PositionOf(entry), position);
      }
      TBytes low = ModelKey(c, static_cast<uint32_t>(rng_() % (4 * c.peak)));
      TBytes high = ModelKey(c, static_cast<uint32_t>(rng_() % (4 * c.peak)));
      if (model_.key_comp()(high, low)) std::swap(low, high);
      auto first = model_.lower_bound(low);
      auto past = model_.upper_bound(high);
      int32_t rank_low = static_cast<int32_t>(std::distance(model_.begin(), first)) + 1;
      ASSERT_EQ(tree.FindNearest(low.data()), rank_low);
      ASSERT_EQ(tree.CountRange(low.data(), high.data()),
                static_cast<int32_t>(std::distance(first, past)));
    }
  }

  TEngineScope engine_;
  TIndexFile file_;
  int number_ = 0;
  TModel model_;
  std::mt19937 rng_{20260101};
};

TEST_P(IndexModelTest, RandomInsertsAndDeletesMatchAMap) {
  const TModelConfig& c = GetParam();
  const int check_every = std::max(40, c.peak / 8);
  int steps = 0;
  while (static_cast<int>(model_.size()) < c.peak) {
    ASSERT_NO_FATAL_FAILURE(Step(true));
    if (++steps % check_every == 0) {
      ASSERT_NO_FATAL_FAILURE(CheckAll());
    }
  }
  ASSERT_GE(Tree().Height(), c.key_length > 500 ? 3 : 2);
  ASSERT_NO_FATAL_FAILURE(CheckAll());

  // What was written back reads back the same from a reopened file.
  file_.WriteBack();
  file_.CloseFile();
  file_.OpenFile();
  ASSERT_NO_FATAL_FAILURE(CheckAll());

  while (!model_.empty()) {
    ASSERT_NO_FATAL_FAILURE(Step(false));
    if (++steps % check_every == 0) {
      ASSERT_NO_FATAL_FAILURE(CheckAll());
    }
    if (steps % 500 == 0) file_.WriteBack();
  }
  ASSERT_NO_FATAL_FAILURE(CheckAll());
  EXPECT_EQ(Tree().RootPage(), 0);

  // Growing again reuses the freed pages before the file grows.
  const int32_t size = file_.Header().NextPageOffset;
  for (int i = 0; i < c.peak / 2; ++i)
    ASSERT_NO_FATAL_FAILURE(Step(true));
  EXPECT_EQ(file_.Header().NextPageOffset, size);
  file_.WriteBack();
  file_.CloseFile();
  file_.OpenFile();
  ASSERT_NO_FATAL_FAILURE(CheckAll());
}

INSTANTIATE_TEST_SUITE_P(
    Configs, IndexModelTest,
    ::testing::Values(TModelConfig{"uncompressed_k8", 8, 0, false, false, 1500},
                      TModelConfig{"uncompressed_k26_suffix", 26, 0, true, false, 1200},
                      TModelConfig{"uncompressed_k100_descending", 100, 0, false, true, 700},
                      TModelConfig{"uncompressed_k1036", 1036, 0, false, false, 250},
                      TModelConfig{"leading_k40", 40, 1, false, false, 1500},
                      TModelConfig{"leading_k300_suffix", 300, 1, true, false, 700},
                      TModelConfig{"trailing_k40_suffix", 40, 2, true, false, 1200},
                      TModelConfig{"trailing_k600_descending", 600, 2, false, true, 500},
                      TModelConfig{"both_k26_suffix", 26, 3, true, false, 1500},
                      TModelConfig{"both_k1036_suffix", 1036, 3, true, false, 400}),
    [](const ::testing::TestParamInfo<TModelConfig>& config) { return config.param.name; });

}  // namespace
}  // namespace cairn
