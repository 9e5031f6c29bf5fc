// TMruCache: file pieces (records, BLOB blocks) held in memory in
// most-recently-used order, keyed by their number or offset in the file.
//
// Invariants: a key appears at most once; an item that is pinned or modified
// is never evicted (a modified item holds the only copy of its bytes until it
// is written back); every modified item is in the list that ModifiedItems
// returns, so write-back costs the number of modified items, not the size of
// the cache. The cache does no I/O: when MakeRoom finds nothing to evict, its
// owner writes the modified items back and asks again.
//
// TItem provides: int32_t Key() const; bool IsPinned() const;
// bool IsModified() const; void SetModified(bool).
#pragma once

#include <algorithm>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace cairn {

template <typename TItem>
class TMruCache {
 public:
  void SetCapacity(size_t capacity) { capacity_ = std::max<size_t>(capacity, 1); }
  size_t Capacity() const { return capacity_; }
  size_t Count() const { return index_.size(); }
  bool Contains(int32_t key) const { return index_.count(key) > 0; }

  // The cached item `key`, made the most recently used, or nullptr.
  TItem* Find(int32_t key) {
    auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    items_.splice(items_.begin(), items_, found->second);
    return found->second->get();
  }

  // Whether one more item fits. When the cache is full, the least recently
  // used item that is neither pinned nor modified is evicted; `evicted`, when
  // given, receives it so that its memory can serve again.
  bool MakeRoom(std::unique_ptr<TItem>* evicted = nullptr) {
    if (index_.size() < capacity_) return true;
    for (auto it = items_.end(); it != items_.begin();) {
      --it;
      if (!(*it)->IsPinned() && !(*it)->IsModified()) {
        // The list and map nodes are kept for the next item: a cache that
        // is full replaces items without allocating.
        spare_keys_.push_back(index_.extract((*it)->Key()));
        if (evicted != nullptr) *evicted = std::move(*it);
        it->reset();
        spare_nodes_.splice(spare_nodes_.end(), items_, it);
        return true;
      }
    }
    return false;
  }

  // Adds an item whose key is not cached yet, as the most recently used.
  TItem* Insert(std::unique_ptr<TItem> item) {
    TItem* added = item.get();
    if (spare_nodes_.empty()) {
      items_.push_front(std::move(item));
    } else {
      items_.splice(items_.begin(), spare_nodes_, spare_nodes_.begin());
      items_.front() = std::move(item);
    }
    if (spare_keys_.empty()) {
      index_[added->Key()] = items_.begin();
    } else {
      auto node = std::move(spare_keys_.back());
      spare_keys_.pop_back();
      node.key() = added->Key();
      node.mapped() = items_.begin();
      index_.insert(std::move(node));
    }
    if (added->IsModified()) modified_.push_back(added);
    return added;
  }

  void Remove(int32_t key) {
    auto found = index_.find(key);
    if (found == index_.end()) return;
    Forget(found->second->get());
    items_.erase(found->second);
    index_.erase(found);
  }

  void Clear() {
    modified_.clear();
    index_.clear();
    items_.clear();
    spare_nodes_.clear();
    spare_keys_.clear();
  }

  // Evicts unpinned clean items, least recently used first, until the cache
  // is within its capacity (or nothing more can go).
  void Trim() {
    while (index_.size() > capacity_ && MakeRoomBeyondCapacity()) {
    }
  }

  void MarkModified(TItem* item) {
    if (!item->IsModified()) {
      item->SetModified(true);
      modified_.push_back(item);
    }
  }

  bool AnyModified() const { return !modified_.empty(); }

  // The modified items in ascending key order.
  std::vector<TItem*> ModifiedItems() const {
    std::vector<TItem*> sorted = modified_;
    std::sort(sorted.begin(), sorted.end(),
              [](const TItem* a, const TItem* b) { return a->Key() < b->Key(); });
    return sorted;
  }

  // After the modified items reached the file: they are clean again.
  void MarkAllClean() {
    for (TItem* item : modified_)
      item->SetModified(false);
    modified_.clear();
  }

 private:
  using TList = std::list<std::unique_ptr<TItem>>;

  bool MakeRoomBeyondCapacity() {
    size_t capacity = capacity_;
    capacity_ = index_.size();
    bool evicted = MakeRoom();
    capacity_ = capacity;
    return evicted;
  }

  void Forget(TItem* item) {
    auto it = std::find(modified_.begin(), modified_.end(), item);
    if (it != modified_.end()) modified_.erase(it);
  }

  using TIndex = std::unordered_map<int32_t, typename TList::iterator>;

  size_t capacity_ = 1;
  TList items_;  // most recently used first
  TIndex index_;
  std::vector<TItem*> modified_;
  // Nodes of evicted items, for the next ones.
  TList spare_nodes_;
  std::vector<typename TIndex::node_type> spare_keys_;
};

}  // namespace cairn
