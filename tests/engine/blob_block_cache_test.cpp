/*
 * Tests TBlockCache on a cache reset to three blocks of 64 bytes, which SetUp fills at offsets
 * 512, 576 and 640. The tests check that MakeRoom evicts the least recently used block and never a
 * pinned or modified one. They also check that one block takes at most kMaxBlockPins pins, and
 * that ModifiedBlocks lists blocks by offset.
 */
#include "engine/files/blob_block_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace cairn {
namespace {

constexpr int kSize = 64;

// A full cache of three blocks at 512, 576 and 640, added in that order.
class BlockCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cache_.Reset(3, kSize);
    for (int32_t offset : {512, 576, 640}) {
      // Room is made before each Add; while the cache is not yet full, MakeRoom succeeds without
      // evicting anything.
      ASSERT_TRUE(cache_.MakeRoom());
      cache_.Add(offset);
    }
  }
  TBlockCache cache_;
};

TEST_F(BlockCacheTest, EvictsTheLeastRecentlyUsedBlock) {
  cache_.Find(512);  // 576 is now the least recently used
  ASSERT_TRUE(cache_.MakeRoom());
  EXPECT_EQ(cache_.Count(), 2);
  EXPECT_FALSE(cache_.Contains(576));
  EXPECT_TRUE(cache_.Contains(512));
  EXPECT_TRUE(cache_.Contains(640));
}

TEST_F(BlockCacheTest, NeverEvictsPinnedOrModifiedBlocks) {
  TBlock* first = cache_.Find(512);
  TBlock* second = cache_.Find(576);
  ASSERT_TRUE(first->Pin());
  // TBlockPin takes over a pin that Pin already counted and gives it back when destroyed, as the
  // reset below shows by the count falling to 0.
  TBlockPin first_pin(first);
  ASSERT_TRUE(second->Pin());
  auto second_pin = std::make_unique<TBlockPin>(second);
  cache_.MarkModified(cache_.Find(640));
  EXPECT_FALSE(cache_.MakeRoom());
  EXPECT_EQ(cache_.Count(), 3);

  // A pin lasts as long as its holder.
  second_pin.reset();
  EXPECT_EQ(second->PinCount(), 0);
  ASSERT_TRUE(cache_.MakeRoom());
  EXPECT_FALSE(cache_.Contains(576));

  // Once written back (clean), the modified block may go too.
  ASSERT_TRUE(cache_.Add(576)->Pin());
  EXPECT_FALSE(cache_.MakeRoom());
  cache_.MarkAllClean();
  EXPECT_TRUE(cache_.MakeRoom());
  EXPECT_FALSE(cache_.Contains(640));
  EXPECT_TRUE(cache_.Contains(512));
}

TEST_F(BlockCacheTest, ABlockTakesAtMostSixtyFourPins) {
  TBlock* block = cache_.Find(512);
  for (int i = 0; i < kMaxBlockPins; ++i)
    ASSERT_TRUE(block->Pin());
  EXPECT_FALSE(block->Pin());
  EXPECT_EQ(block->PinCount(), kMaxBlockPins);
}

TEST_F(BlockCacheTest, ListsModifiedBlocksByOffset) {
  cache_.MarkModified(cache_.Find(640));
  cache_.MarkModified(cache_.Find(512));
  std::vector<int32_t> offsets;
  for (TBlock* block : cache_.ModifiedBlocks())
    offsets.push_back(block->Offset());
  // 640 was marked first, yet 512 is listed first: the order is by offset, not by marking.
  EXPECT_EQ(offsets, (std::vector<int32_t>{512, 640}));
}

}  // namespace
}  // namespace cairn
