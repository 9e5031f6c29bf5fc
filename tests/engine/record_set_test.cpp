#include "engine/filter/record_set.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace cairn
