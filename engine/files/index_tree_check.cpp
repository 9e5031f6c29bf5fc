/*
 * Checks one index tree read-only by a depth-first walk from its root, adding each broken rule as
 * a prefixed line to a problems list the caller owns. Visit checks one page against its level and
 * recurses into the children. It hands each subtree's first key and leaf count back up, so the
 * parent can compare them with its own entries. Leaves collect their entries in key order, and
 * every page's links are kept per level for CheckLevelLinks. The set of offsets met is shared with
 * the file's other checks, so a page used by two trees, or by a tree and the free chain, is
 * reported by whichever check meets it second.
 */
#include "engine/files/index_tree_check.h"

#include <cstring>

#include "engine/core/cairn_error.h"
#include "engine/files/index_page.h"

namespace cairn {
namespace {

std::string Page(int32_t offset) {
  return "page " + std::to_string(offset);
}

}  // namespace

TIndexTreeCheck::TIndexTreeCheck(TIndexTree& tree, std::unordered_set<int32_t>& pages_met,
                                 std::vector<std::string>& problems, std::string prefix)
    : tree_(tree), pages_met_(pages_met), problems_(problems), prefix_(std::move(prefix)) {}

// Any problem clears sound_, so Walk then reports the tree as incomplete.
void TIndexTreeCheck::Problem(const std::string& text) {
  problems_.push_back(prefix_ + text);
  sound_ = false;
}

bool TIndexTreeCheck::Copy(int32_t offset, TPageCopy& copy) {
  // The offset is claimed before the page is read, so a loop or a page with two parents is
  // reported once and never followed.
  if (!pages_met_.insert(offset).second) {
    Problem(Page(offset) + " is linked more than once");
    return false;
  }
  try {
    // Copied out so that no page stays pinned while its children are read.
    TPageRef page = tree_.FetchPage(offset);
    copy.offset = offset;
    copy.type = page->PageType();
    copy.prev = page->PrevPage();
    copy.next = page->NextPage();
    copy.overfull = page->IsOverfull();
    const size_t key_length = static_cast<size_t>(tree_.KeyLength());
    for (int i = 0; i < page->EntryCount(); ++i) {
      copy.keys.emplace_back(page->Key(i), page->Key(i) + key_length);
      copy.refs.push_back(page->Ref(i));
      // A leaf entry counts as one, so a branch entry's count can be compared directly with the
      // sum of its child's leaf counts.
      copy.counts.push_back(page->IsLeaf() ? 1 : page->Count(i));
    }
  } catch (const ECairnEngineError& e) {
    Problem(Page(offset) + " cannot be read: " + e.what());
    return false;
  }
  return true;
}

bool TIndexTreeCheck::Visit(int32_t offset, int level, std::vector<uint8_t>& first_key,
                            int64_t& leaf_count) {
  if (level >= kMaxTreeDepth) {
    Problem("the tree is deeper than any tree of the file can be");
    return false;
  }
  TPageCopy page;
  if (!Copy(offset, page)) return false;
  const bool leaf = page.type == kLeafPage || page.type == kRootLeafPage;
  const bool root_type = page.type == kRootBranchPage || page.type == kRootLeafPage;
  // A root type is allowed only at level 0, a non-root type only below it, and any type above
  // kRootLeafPage is unknown.
  if (page.type > kRootLeafPage || root_type != (level == 0)) {
    Problem(Page(offset) + " has the wrong page type " + std::to_string(page.type));
  }
  const size_t count = page.keys.size();
  // A root branch needs at least two children. An empty page has no first key to give its parent,
  // so it is not explored further.
  if (count == 0 || (page.type == kRootBranchPage && count < 2)) {
    Problem(Page(offset) + " holds too few entries");
    if (count == 0) return false;
  }
  if (page.overfull) Problem(Page(offset) + " holds more entries than it can");
  for (size_t i = 1; i < count; ++i) {
    // A result of 0 also fails, so duplicate keys are reported; only the first bad pair is named.
    if (tree_.Compare(page.keys[i - 1].data(), page.keys[i].data()) >= 0) {
      Problem("keys out of order in " + Page(offset));
      break;
    }
  }
  if (static_cast<size_t>(level) >= levels_.size()) levels_.resize(static_cast<size_t>(level) + 1);
  first_key = page.keys[0];
  leaf_count = 0;
  bool ok = true;
  if (leaf) {
    // The first leaf met fixes the leaf depth, and every later leaf is measured against it.
    if (leaf_level_ < 0) leaf_level_ = level;
    if (leaf_level_ != level) Problem("leaves at different depths, " + Page(offset));
    for (size_t i = 0; i < count; ++i)
      entries_.push_back({page.keys[i], page.refs[i]});
    leaf_count = static_cast<int64_t>(count);
  } else {
    for (size_t i = 0; i < count; ++i) {
      std::vector<uint8_t> child_key;
      int64_t child_count = 0;
      // A failed child may leave its key and count unset, so they are not compared. The failure
      // spreads up so that Walk skips its link and cross-leaf checks.
      if (!Visit(page.refs[i], level + 1, child_key, child_count)) {
        ok = false;
        continue;
      }
      if (child_key != page.keys[i]) {
        Problem("entry " + std::to_string(i + 1) + " of " + Page(offset) +
                " does not hold its child's first key");
      }
      // For example, an entry counting 7 whose child's leaves hold 6 keys in all is reported.
      if (child_count != page.counts[i]) {
        Problem("entry " + std::to_string(i + 1) + " of " + Page(offset) + " counts " +
                std::to_string(page.counts[i]) + " entries, its child holds " +
                std::to_string(child_count));
      }
      leaf_count += child_count;
    }
  }
  // The link check reads only offset, prev and next, so the keys are dropped to keep memory in
  // line with the page count.
  page.keys.clear();
  levels_[static_cast<size_t>(level)].push_back(std::move(page));
  return ok;
}

void TIndexTreeCheck::CheckLevelLinks() {
  for (const std::vector<TPageCopy>& level : levels_) {
    for (size_t k = 0; k < level.size(); ++k) {
      // Children are visited left to right, so visit order at a level is key order; the outermost
      // pages must link to 0.
      int32_t prev = k == 0 ? 0 : level[k - 1].offset;
      int32_t next = k + 1 < level.size() ? level[k + 1].offset : 0;
      if (level[k].prev != prev || level[k].next != next) {
        Problem("the links of " + Page(level[k].offset) + " to its neighbours are broken");
      }
    }
  }
}

std::vector<TTreeEntry> TIndexTreeCheck::Walk(bool* complete) {
  // Resets all walk state, so the same object can walk again.
  sound_ = true;
  entries_.clear();
  levels_.clear();
  leaf_level_ = -1;
  if (!tree_.IsEmpty()) {
    std::vector<uint8_t> first_key;
    int64_t leaf_count = 0;
    bool whole = Visit(tree_.RootPage(), 0, first_key, leaf_count);
    // With pages unread, the neighbours and the key sequence would be incomplete and give false
    // reports, so these checks need a whole walk.
    if (whole) CheckLevelLinks();
    for (size_t i = 1; whole && i < entries_.size(); ++i) {
      if (tree_.Compare(entries_[i - 1].key.data(), entries_[i].key.data()) >= 0) {
        Problem("keys out of order across leaf pages");
        break;
      }
    }
  }
  *complete = sound_;
  return std::move(entries_);
}

void TIndexTreeCheck::CheckFreeChain() {
  // The chain runs from the descriptor's first free page to offset 0. Each page is claimed in the
  // shared set, so a cycle or a page in use stops it.
  int32_t offset = tree_.Descriptor().FirstFreePage;
  while (offset != 0) {
    if (!pages_met_.insert(offset).second) {
      Problem("the free page chain meets " + Page(offset) + " again or a page in use");
      return;
    }
    try {
      TPageRef page = tree_.FetchPage(offset);
      if (page->EntryCount() != 0) Problem("free " + Page(offset) + " holds entries");
      offset = page->NextPage();
    } catch (const ECairnEngineError& e) {
      Problem("the free page chain is broken at " + Page(offset) + ": " + e.what());
      return;
    }
  }
}

}  // namespace cairn
