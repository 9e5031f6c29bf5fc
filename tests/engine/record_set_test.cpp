#include "engine/filter/record_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace cairn {
namespace {

TEST(RecordSetTest, BitsAndBytesFollowTheStoredLayout) {
  TRecordSet set(20);
  EXPECT_EQ(set.Bytes().size(), 20u / 8 + 1);
  set.Set(1);
  set.Set(9);
  set.Set(16);
  // Record r is bit (r - 1) mod 8 of byte (r - 1) div 8.
  EXPECT_EQ(set.Bytes()[0], 0x01);
  EXPECT_EQ(set.Bytes()[1], 0x81);
  EXPECT_FALSE(set.Test(0));
  EXPECT_FALSE(set.Test(21));
  set.Set(21);  // beyond the records: ignored
  EXPECT_EQ(set.Count(), 3);
}

TEST(RecordSetTest, WalksCountsAndCombinesLikeASetOfNumbers) {
  const int32_t n = 300;
  std::set<int32_t> model = {1, 7, 8, 9, 64, 65, 200, 299, 300};
  TRecordSet set(n);
  for (int32_t r : model)
    set.Set(r);
  std::vector<int32_t> forward;
  for (int32_t r = set.Next(0); r != 0; r = set.Next(r))
    forward.push_back(r);
  EXPECT_EQ(forward, std::vector<int32_t>(model.begin(), model.end()));
  std::vector<int32_t> backward;
  for (int32_t r = set.Prior(n + 1); r != 0; r = set.Prior(r))
    backward.push_back(r);
  EXPECT_EQ(backward, std::vector<int32_t>(model.rbegin(), model.rend()));
  for (int32_t r : {0, 8, 63, 64, 250, 300}) {
    auto expected = static_cast<int32_t>(std::distance(model.begin(), model.upper_bound(r)));
    EXPECT_EQ(set.CountUpTo(r), expected) << r;
  }
  TRecordSet other(n);
  other.Set(8);
  other.Set(100);
  TRecordSet both = set;
  both.IntersectWith(other);
  EXPECT_EQ(both.Count(), 1);
  both = set;
  both.UniteWith(other);
  EXPECT_EQ(both.Count(), 10);
  set.Complement();
  EXPECT_EQ(set.Count(), n - 9);
  EXPECT_FALSE(set.Test(64));
  EXPECT_TRUE(set.Test(2));
}

// Rank and select against a plain list of the set records, on sets that
// span many counted blocks, after every kind of change: single bits, a
// complement (which sets the bits beyond the last record too), an
// intersection, growth.
TEST(RecordSetTest, RankAndSelectAgreeWithTheSetAfterEveryKindOfChange) {
  std::mt19937 random(7);
  for (int32_t n : {1, 7, 8, 511, 512, 513, 5000}) {
    SCOPED_TRACE(n);
    TRecordSet set(n);
    auto check = [&] {
      std::vector<int32_t> members;
      for (int32_t r = 1; r <= set.Records(); ++r) {
        if (set.Test(r)) members.push_back(r);
      }
      ASSERT_EQ(set.Count(), static_cast<int32_t>(members.size()));
      for (size_t k = 0; k < members.size(); ++k) {
        ASSERT_EQ(set.Select(static_cast<int32_t>(k + 1)), members[k]) << k + 1;
        ASSERT_EQ(set.CountUpTo(members[k]), static_cast<int32_t>(k + 1));
      }
      EXPECT_EQ(set.Select(0), 0);
      EXPECT_EQ(set.Select(static_cast<int32_t>(members.size()) + 1), 0);
      for (int32_t r : {0, n / 2, n - 1, n, n + 9}) {
        auto below = std::upper_bound(members.begin(), members.end(), r) - members.begin();
        EXPECT_EQ(set.CountUpTo(r), static_cast<int32_t>(below)) << r;
      }
    };
    for (int32_t i = 0; i < n / 3 + 1; ++i)
      set.Set(1 + static_cast<int32_t>(random() % static_cast<uint32_t>(n)));
    check();
    set.Clear(set.Select(1));
    check();
    set.Complement();
    check();
    TRecordSet half(n);
    for (int32_t r = 1; r <= n; r += 2)
      half.Set(r);
    set.IntersectWith(half);
    check();
    // Growing adds clear bits, whatever the complement left beyond the end.
    int32_t before = set.Count();
    set.Resize(n + 600);
    EXPECT_EQ(set.Count(), before);
    set.Set(n + 600);
    check();
  }
}

}  // namespace
}  // namespace cairn
