#include "engine/files/mru_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace cairn {
namespace {

struct TItem {
  explicit TItem(int32_t item_key) : key(item_key) {}
  int32_t Key() const { return key; }
  bool IsPinned() const { return pinned; }
  bool IsModified() const { return modified; }
  void SetModified(bool m) { modified = m; }

  int32_t key;
  bool pinned = false;
  bool modified = false;
};

// What the cache must do, kept as plainly as possible: keys in
// most-recently-used order, with each key's flags.
struct TModel {
  struct TEntry {
    int32_t key;
    bool pinned;
    bool modified;
  };
  std::list<TEntry> entries;  // most recently used first
  size_t capacity;

  std::list<TEntry>::iterator Locate(int32_t key) {
    return std::find_if(entries.begin(), entries.end(),
                        [&](const TEntry& e) { return e.key == key; });
  }
  bool Find(int32_t key) {
    auto it = Locate(key);
    if (it == entries.end()) return false;
    entries.splice(entries.begin(), entries, it);
    return true;
  }
  // The key evicted, 0 when there was room, -1 when nothing could go.
  int32_t MakeRoom() {
    if (entries.size() < capacity) return 0;
    for (auto it = entries.end(); it != entries.begin();) {
      --it;
      if (!it->pinned && !it->modified) {
        int32_t key = it->key;
        entries.erase(it);
        return key;
      }
    }
    return -1;
  }
};

// Random work on a small cache, with keys that crowd into few places of the
// key table (multiples of a block size, and a narrow range), checked step by
// step against the model: which key each eviction takes, what is held, and
// that every held key is found and every other is not.
TEST(MruCacheTest, BehavesAsAnOrderedListUnderRandomWork) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    TMruCache<TItem> cache;
    cache.SetCapacity(24);
    TModel model{{}, 24};
    std::map<int32_t, TItem*> live;  // the cached items, reached without using them
    std::vector<int32_t> keys;
    for (int i = 1; i <= 40; ++i)
      keys.push_back(i * 512);
    for (int i = 1; i <= 20; ++i)
      keys.push_back(i);

    for (int step = 0; step < 20000; ++step) {
      int32_t key = keys[static_cast<size_t>(pick(static_cast<int>(keys.size())))];
      switch (pick(6)) {
        case 0:
        case 1: {  // use it, or bring it in
          bool found = cache.Find(key) != nullptr;
          ASSERT_EQ(found, model.Find(key));
          if (found) break;
          int32_t expected = model.MakeRoom();
          std::unique_ptr<TItem> evicted;
          ASSERT_EQ(cache.MakeRoom(&evicted), expected >= 0);
          if (expected > 0) {
            ASSERT_NE(evicted, nullptr);
            ASSERT_EQ(evicted->Key(), expected);
            live.erase(expected);
          }
          if (expected < 0) break;
          live[key] = cache.Insert(std::make_unique<TItem>(key));
          model.entries.push_front({key, false, false});
          break;
        }
        case 2:
          cache.Remove(key);
          live.erase(key);
          if (auto it = model.Locate(key); it != model.entries.end()) model.entries.erase(it);
          break;
        case 3: {  // pin or unpin, which leaves the order as it is
          auto it = model.Locate(key);
          if (it == model.entries.end()) break;
          it->pinned = !it->pinned;
          live[key]->pinned = it->pinned;
          break;
        }
        case 4: {
          auto it = model.Locate(key);
          if (it == model.entries.end()) break;
          it->modified = true;
          cache.MarkModified(live[key]);
          break;
        }
        default:
          cache.MarkAllClean();
          for (auto& e : model.entries)
            e.modified = false;
          break;
      }
      ASSERT_EQ(cache.Count(), model.entries.size());
    }
    for (int32_t key : keys) {
      EXPECT_EQ(cache.Contains(key), model.Locate(key) != model.entries.end()) << key;
    }
  }
}

}  // namespace
}  // namespace cairn
