// A read-only check of one index tree's pages: page types, entry counts and
// capacities, key order within and across pages, branch keys and counts
// against their children, equal leaf depth, the left-to-right links of each
// level, and the index's free page chain. Pages met twice (a loop, or a page
// shared by two trees or a tree and a free chain) are reported, never
// followed, so the walk ends on any file.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/files/index_tree.h"

namespace cairn {

struct TTreeEntry {
  std::vector<uint8_t> key;
  int32_t record_no = 0;
};

class TIndexTreeCheck {
 public:
  // `pages_met` is shared by the checks of all trees of one index file.
  // Problems are appended to `problems`, each starting with `prefix`.
  TIndexTreeCheck(TIndexTree& tree, std::unordered_set<int32_t>& pages_met,
                  std::vector<std::string>& problems, std::string prefix);

  // Walks the tree and returns its leaf entries in order. `complete` says
  // whether every page could be read and the structure holds.
  std::vector<TTreeEntry> Walk(bool* complete);
  void CheckFreeChain();

 private:
  struct TPageCopy {
    int32_t offset = 0;
    uint8_t type = 0;
    int32_t prev = 0;
    int32_t next = 0;
    bool overfull = false;
    std::vector<std::vector<uint8_t>> keys;
    std::vector<int32_t> refs;
    std::vector<int32_t> counts;
  };

  void Problem(const std::string& text);
  bool Copy(int32_t offset, TPageCopy& copy);
  // Checks the subtree under `offset`; gives its first key and leaf count.
  bool Visit(int32_t offset, int level, std::vector<uint8_t>& first_key, int64_t& leaf_count);
  void CheckLevelLinks();

  TIndexTree& tree_;
  std::unordered_set<int32_t>& pages_met_;
  std::vector<std::string>& problems_;
  std::string prefix_;
  bool sound_ = true;
  int leaf_level_ = -1;
  // Offsets with their links, per level, left to right.
  std::vector<std::vector<TPageCopy>> levels_;
  std::vector<TTreeEntry> entries_;
};

}  // namespace cairn
