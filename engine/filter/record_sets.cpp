/*
 * Computes and maintains one cursor's bitmaps: the live records, the records in its key range,
 * each active filter's passing records, and their intersection as the visible set. ComputeAll
 * builds them all from the indexes and the records. While valid_ holds, FilterActivated,
 * FilterDeactivated, RecordStored and RecordDeleted update them in place; SetOrder and Invalidate
 * force a full rebuild at the next use. ComputeNode walks a filter's tree: conditions an index
 * serves become key ranges through IndexRangeForNode and KeyRange, and the rest are read through
 * ScanRecords. Sets may keep bits for deleted records, which RebuildVisible drops by intersecting
 * with live_ and range_.
 */
#include "engine/filter/record_sets.h"

#include <algorithm>
#include <optional>

#include "engine/files/data_file.h"
#include "engine/files/field_types.h"
#include "engine/files/index_key.h"
#include "engine/files/record_header.h"
#include "engine/filter/compiled_filter.h"
#include "engine/filter/filter_eval.h"

namespace cairn {
namespace {

constexpr uint8_t kLowFill = 0x00;
constexpr uint8_t kHighFill = 0xFF;

// Steps the bytes to the next (or previous) value in byte order, carrying
// into earlier bytes; a key already at the end stays as it is.
void Step(std::vector<uint8_t>& bytes, size_t length, bool up) {
  // The original is kept so that a key already at the end of the order (all 0xFF going up, all
  // 0x00 going down) comes back unchanged.
  std::vector<uint8_t> original(bytes.begin(), bytes.begin() + static_cast<long>(length));
  // This works like adding or subtracting one from a big-endian number: {0x01, 0xFF} up gives
  // {0x02, 0x00}, and {0x02, 0x00} down gives {0x01, 0xFF}.
  for (size_t i = length; i-- > 0;) {
    if (up ? bytes[i] != kHighFill : bytes[i] != kLowFill) {
      bytes[i] = static_cast<uint8_t>(up ? bytes[i] + 1 : bytes[i] - 1);
      return;
    }
    bytes[i] = up ? kLowFill : kHighFill;
  }
  std::copy(original.begin(), original.end(), bytes.begin());
}

bool IsStringField(const TFilterNode& field) {
  return field.Type == TypeString;
}

}  // namespace

TRecordSets::TRecordSets(TDataFile& file) : file_(file) {}

void TRecordSets::SetOrder(int index, const std::vector<uint8_t>* low,
                           const std::vector<uint8_t>* high) {
  index_ = index;
  // A range needs both bounds, so one null pointer means no range. The bounds are copied, so the
  // caller's vectors need not outlive this call.
  has_range_ = low != nullptr && high != nullptr;
  range_low_ = has_range_ ? *low : std::vector<uint8_t>();
  range_high_ = has_range_ ? *high : std::vector<uint8_t>();
  Invalidate();
}

int TRecordSets::ChooseIndex(int field_no, TIndexCaseRule rule) const {
  TIndexFile& indexes = file_.Indexes();
  if (!indexes.HasPrimaryIndex()) return -1;
  const TIndexHeader& header = indexes.Header();
  // The first index whose first key field is field_no and whose tree exists is taken. Indexes that
  // lead with another field never serve, and kSysDeletedIndex and beyond are never considered.
  for (int i = 0; i <= header.SecondaryIndexCount && i < kSysDeletedIndex; ++i) {
    const TIndexDescriptor& d = header.Indexes[i];
    if (d.KeyFieldCount < 1 || d.KeyFields[0] != field_no || !indexes.HasTree(i)) continue;
    // A first field stored inverted (a descending field of an ascending
    // index) would need its bounds inverted too; such an index is not used.
    if (d.FieldDescending[0] != 0 && d.Descending == 0) continue;
    bool string =
        file_.Layout().HasField(field_no) && file_.Layout().Field(field_no).FieldType == TypeString;
    // The keys of a table with a locale hold mapped strings (half-width,
    // capitals) in collation order, which the filter's comparison of the
    // stored strings need not follow range by range: such tests read the
    // records.
    if (string && file_.Layout().Locale() != nullptr) return -1;
    // A case-sensitive condition needs a case-sensitive index, and the reverse; kAny accepts
    // either. Non-string fields ignore the rule.
    if (string && rule == TIndexCaseRule::kCaseSensitive && d.CaseInsensitive != 0) continue;
    if (string && rule == TIndexCaseRule::kCaseInsensitive && d.CaseInsensitive == 0) continue;
    return i;
  }
  return -1;
}

TIndexFinder TRecordSets::Finder() const {
  // The lambda holds `this`, so the finder must not be called after this object is destroyed.
  return [this](int field_no, TIndexCaseRule rule) { return ChooseIndex(field_no, rule) >= 0; };
}

void TRecordSets::Grow() {
  int32_t n = file_.PhysicalRecordCount();
  for (TRecordSet* set : {&live_, &range_, &visible_}) {
    // Sets only grow here: a set that is already large enough is left alone, and new records start
    // clear.
    if (set->Records() < n) set->Resize(n);
  }
  for (auto& entry : filter_sets_) {
    if (entry.second.Records() < n) entry.second.Resize(n);
  }
}

TRecordSet TRecordSets::KeyRange(int index, const std::vector<uint8_t>& low,
                                 const std::vector<uint8_t>& high) {
  TIndexTree& tree = file_.Indexes().Tree(index);
  int32_t n = file_.PhysicalRecordCount();
  // A descending index holds the keys in the reverse of their byte order.
  bool descending = tree.Descriptor().Descending != 0;
  // A descending tree lists high keys first, so its search starts at `high` and ends at `low`.
  const std::vector<uint8_t>& first_key = descending ? high : low;
  const std::vector<uint8_t>& last_key = descending ? low : high;
  int32_t first = tree.FindNearest(first_key.data());
  int32_t last = tree.LastAtMost(last_key.data());
  // first and last are positions in the tree; an empty range, where last < first, counts as 0.
  int32_t count = std::max(0, last - first + 1);
  int32_t entries = tree.EntryCount();
  TRecordSet set(n);
  auto collect = [&](int32_t from, int32_t to) {
    if (from > to) return;
    tree.ScanPositions(from, to, [&](const uint8_t*, int32_t record_no) {
      set.Set(record_no);
      ++stats_.keys_scanned;
      return true;
    });
  };
  // The counting rule: when the range holds more than half of the keys, the
  // keys outside it are collected and the set complemented.
  if (count > file_.LiveRecordCount() - count) {
    collect(1, first - 1);
    collect(last + 1, entries);
    set.Complement();
  } else {
    collect(first, last);
  }
  return set;
}

void TRecordSets::ComputeLive() {
  int32_t n = file_.PhysicalRecordCount();
  if (!file_.Indexes().HasPrimaryIndex()) {
    // Such a table keeps no deleted-records index: its deleted records are
    // found by reading, so that no view ever shows them.
    live_ = TRecordSet(n);
    file_.ScanRecords(
        1, n, [](int32_t) { return true; },
        [&](int32_t r, const uint8_t* record) {
          ++stats_.records_read;
          if (!RecordIsDeleted(record)) live_.Set(r);
        });
    return;
  }
  // Low and high keep the key's first byte and span every value of the rest, so [first, last]
  // covers every key sharing that first byte.
  std::vector<uint8_t> low = TIndexFile::SysDeletedKey(true, 0);
  std::vector<uint8_t> high = low;
  std::fill(low.begin() + 1, low.end(), kLowFill);
  std::fill(high.begin() + 1, high.end(), kHighFill);
  TIndexTree& tree = file_.Indexes().Tree(kSysDeletedIndex);
  int32_t first = tree.FindNearest(low.data());
  int32_t last = tree.LastAtMost(high.data());
  int32_t deleted = std::max(0, last - first + 1);
  live_ = TRecordSet(n);
  auto collect = [&](int32_t from, int32_t to) {
    if (from > to) return;
    tree.ScanPositions(from, to, [&](const uint8_t*, int32_t record_no) {
      live_.Set(record_no);
      ++stats_.keys_scanned;
      return true;
    });
  };
  // Whichever side is smaller is scanned. With many deleted records, the live keys before `first`
  // are set directly; otherwise the deleted records are set and the set is complemented.
  if (deleted > file_.LiveRecordCount() - deleted) {
    collect(1, first - 1);  // the live records' keys (flag 0) sort first
  } else {
    collect(first, last);
    live_.Complement();
  }
}

void TRecordSets::ComputeRange() {
  if (!has_range_ || !file_.Indexes().HasTree(index_)) {
    // Without a range, or without the tree of its index, every record counts as in range.
    range_ = TRecordSet(file_.PhysicalRecordCount(), true);
    return;
  }
  range_ = KeyRange(index_, range_low_, range_high_);
}

TRecordSet TRecordSets::Candidates() const {
  TRecordSet s = live_;
  if (has_range_) s.IntersectWith(range_);
  return s;
}

void TRecordSets::ScanRecords(const TFilterNode* node, TFilter& filter, TRecordSet& s,
                              bool restricted) {
  std::optional<TCompiledFilter> compiled;
  // A node is compiled against the layout. Without a node (a callback filter, or no expression),
  // each record goes through filter.Test with its record number.
  if (node != nullptr) compiled.emplace(*node, file_.Layout());
  auto test = [&](int32_t r, const uint8_t* record) {
    ++stats_.records_read;
    bool passes = compiled ? compiled->Test(record) : filter.Test(record, r);
    if (!passes) s.Clear(r);
  };
  int32_t n = file_.PhysicalRecordCount();
  if (restricted) {
    // Only the records of S are read; the set is copied, as its bits change.
    TRecordSet candidates = s;
    file_.ScanRecords(
        1, n, [&](int32_t r) { return candidates.Test(r); }, test);
    return;
  }
  // Deleted records keep their bits; the live set removes them at the end.
  s.Fill(true);
  file_.ScanRecords(
      1, n, [&](int32_t r) { return live_.Test(r); }, test);
}

void TRecordSets::IndexRangeForNode(const TFilterNode& node, TRecordSet& s) {
  const TFilterNode& field = *node.Left;
  const TFilterNode* constant = node.Right.get();
  bool blank_test = node.NodeClass == TFilterNodeClass::kUnary;
  TIndexCaseRule rule = TIndexCaseRule::kAny;
  // Only a string comparison chooses an index by case: a case-insensitive compare node needs a
  // case-insensitive index, and any other string test a case-sensitive one.
  if (!blank_test && IsStringField(field)) {
    bool insensitive = node.NodeClass == TFilterNodeClass::kCompare && node.CaseInsensitive;
    rule = insensitive ? TIndexCaseRule::kCaseInsensitive : TIndexCaseRule::kCaseSensitive;
  }
  // The result is used as an index number without a check, so the node must be one for which
  // ChooseIndex finds an index under this same rule.
  int index = ChooseIndex(field.FieldNo, rule);
  const TIndexDescriptor& d = file_.Indexes().Header().Indexes[index];
  const TFieldDescriptor& descriptor = file_.Layout().Field(field.FieldNo);
  const size_t key_length = d.KeyLength;
  // A field's part of the key is one flag byte plus the field's stored bytes. The ranges below
  // treat flag 0 as blank and flag 1 as a set value.
  const size_t part = 1 + descriptor.PhysSize;
  std::vector<uint8_t> low(key_length, kLowFill);
  std::vector<uint8_t> high(key_length, kHighFill);
  // Bounds: the field's part of the key, the rest filled with the lowest or
  // highest byte.
  auto set_part = [&](std::vector<uint8_t>& key, const std::vector<uint8_t>& bytes) {
    std::copy(bytes.begin(), bytes.begin() + static_cast<long>(part), key.begin());
  };
  auto flag_only = [&](uint8_t flag, uint8_t fill) {
    std::vector<uint8_t> bytes(part, fill);
    bytes[0] = flag;
    return bytes;
  };
  std::vector<uint8_t> constant_key(part, 0);
  bool null_constant = constant == nullptr || constant->IsNull;
  if (!null_constant) {
    // The constant is encoded the way the index stores it, ignoring case when the index does, so
    // its bytes compare the same way as the tree's keys.
    EncodeKeyField(descriptor, true, constant->Value.data(), d.CaseInsensitive != 0, false,
                   constant_key.data());
  }
  TFilterOperator op = node.Operator;
  bool complement = false;
  if (blank_test || null_constant) {
    // kIsBlank, or kEqual against null, selects the blank keys (flag 0). Any other operator in
    // this branch selects the non-blank keys (flag 1).
    bool blank = op == TFilterOperator::kIsBlank || op == TFilterOperator::kEqual;
    set_part(low, flag_only(blank ? 0 : 1, kLowFill));
    set_part(high, flag_only(blank ? 0 : 1, kHighFill));
  } else if (node.NodeClass == TFilterNodeClass::kCompare && node.PartialLength > 0) {
    // The flag byte and the first characters; the rest of the field is free.
    size_t prefix = std::min(part, size_t{1} + node.PartialLength);
    std::copy(constant_key.begin(), constant_key.begin() + static_cast<long>(prefix), low.begin());
    std::copy(constant_key.begin(), constant_key.begin() + static_cast<long>(prefix), high.begin());
    complement = op == TFilterOperator::kNotEqual;
  } else {
    switch (op) {
      case TFilterOperator::kEqual:
      case TFilterOperator::kNotEqual:
        set_part(low, constant_key);
        set_part(high, constant_key);
        complement = op == TFilterOperator::kNotEqual;
        break;
      case TFilterOperator::kGreater: {
        std::vector<uint8_t> next = constant_key;
        // "Greater than c" means "at least the key after c": a part {0x01, 0x05} becomes {0x01,
        // 0x06}.
        Step(next, part, true);
        set_part(low, next);
        // The upper bound is the last non-blank key, so blank values (flag 0) never pass an order
        // comparison.
        set_part(high, flag_only(1, kHighFill));
        break;
      }
      case TFilterOperator::kGreaterOrEqual:
        set_part(low, constant_key);
        set_part(high, flag_only(1, kHighFill));
        break;
      case TFilterOperator::kLess: {
        std::vector<uint8_t> previous = constant_key;
        Step(previous, part, false);
        // The lower bound is the first non-blank key, so blanks fall outside less-than ranges too.
        set_part(low, flag_only(1, kLowFill));
        set_part(high, previous);
        break;
      }
      default:  // less or equal
        set_part(low, flag_only(1, kLowFill));
        set_part(high, constant_key);
        break;
    }
  }
  s = KeyRange(index, low, high);
  // Not-equal is the complement of the equal range, so it also sets the bits of blank records and
  // of bits beyond the last record.
  if (complement) s.Complement();
}

void TRecordSets::ComputeNode(const TFilterNode& node, TRecordSet& s, TFilterOperator parent,
                              TFilter& filter) {
  if (node.Level == kLevelScan) {
    // An AND node, or a single test under an AND, reads only the records already in s. Any other
    // scan node tests every live record, because a NOT or OR above it needs its result outside s
    // too.
    bool test =
        node.NodeClass == TFilterNodeClass::kCompare ||
        (node.NodeClass == TFilterNodeClass::kUnary && node.Operator != TFilterOperator::kNot) ||
        (node.NodeClass == TFilterNodeClass::kBinary && IsRelational(node.Operator));
    bool restricted =
        node.Operator == TFilterOperator::kAnd || (test && parent == TFilterOperator::kAnd);
    ScanRecords(&node, filter, s, restricted);
    return;
  }
  switch (node.Operator) {
    case TFilterOperator::kNot: {
      // The complement may hold records outside s; an enclosing AND's intersection, or the final
      // intersection with live_ and range_, removes them.
      TRecordSet operand = s;
      ComputeNode(*node.Left, operand, TFilterOperator::kNot, filter);
      operand.Complement();
      s = operand;
      return;
    }
    case TFilterOperator::kAnd: {
      TRecordSet a = s;
      ComputeNode(*node.Left, a, TFilterOperator::kAnd, filter);
      // The right operand reads only the records that passed the left one.
      TRecordSet b = a;
      ComputeNode(*node.Right, b, TFilterOperator::kAnd, filter);
      a.IntersectWith(b);
      s = a;
      return;
    }
    case TFilterOperator::kOr: {
      TRecordSet a = s;
      ComputeNode(*node.Left, a, TFilterOperator::kOr, filter);
      // The right side starts from every record rather than from s, since a record that fails the
      // left side can still pass the right one.
      TRecordSet b(s.Records(), true);
      ComputeNode(*node.Right, b, TFilterOperator::kOr, filter);
      a.UniteWith(b);
      s = a;
      return;
    }
    default:
      // Any other operator is a single condition that an index answers; s is replaced by its key
      // range, not narrowed by it.
      IndexRangeForNode(node, s);
      return;
  }
}

TRecordSet TRecordSets::ComputeFilterSet(TFilter& filter) {
  TRecordSet s = Candidates();
  // Callback filters and filters without an expression are tested record by record, but only on
  // the candidates.
  if (filter.IsCallback() || filter.Root() == nullptr) {
    ScanRecords(nullptr, filter, s, true);
  } else {
    // The root is computed as if under an AND, so a single test at the root reads only the
    // candidates.
    ComputeNode(*filter.Root(), s, TFilterOperator::kAnd, filter);
  }
  return s;
}

void TRecordSets::RebuildVisible() {
  ++version_;
  visible_ = live_;
  if (has_range_) visible_.IntersectWith(range_);
  for (auto& [filter, set] : filter_sets_) {
    if (filter->Active()) visible_.IntersectWith(set);
  }
  // Counting up to the physical count stops at the last record, so bits beyond it are never
  // counted.
  visible_count_ = visible_.CountUpTo(file_.PhysicalRecordCount());
}

void TRecordSets::ComputeAll(TFilterList& filters) {
  stats_ = TRecordSetStats();
  filter_sets_.clear();
  ComputeLive();
  ComputeRange();
  for (size_t i = 0; i < filters.Count(); ++i) {
    TFilter* filter = filters.At(i);
    // Only active filters get a set; inactive ones get theirs later from FilterActivated.
    if (filter->Active()) filter_sets_[filter] = ComputeFilterSet(*filter);
  }
  RebuildVisible();
  valid_ = true;
}

void TRecordSets::FilterActivated(TFilterList& filters, TFilter& filter) {
  if (!valid_) {
    ComputeAll(filters);
    return;
  }
  // Records may have been added since the last computation. Grow widens the other filters' sets,
  // while live_ and range_ are computed afresh.
  Grow();
  ComputeLive();
  ComputeRange();
  filter_sets_[&filter] = ComputeFilterSet(filter);
  RebuildVisible();
}

void TRecordSets::FilterDeactivated(const TFilter* filter) {
  filter_sets_.erase(filter);
  // When the sets are stale, the next ComputeAll rebuilds visible_ anyway.
  if (valid_) RebuildVisible();
}

void TRecordSets::RecordStored(int32_t r, const uint8_t* record, bool in_range) {
  if (!valid_) return;
  // r may lie beyond the current size after an insert, so the sets grow before its bit is
  // assigned.
  Grow();
  range_.Assign(r, in_range);
  live_.Set(r);
  for (auto& [filter, set] : filter_sets_) {
    // Each filter decides on the stored bytes, so a changed record can leave or join any filter's
    // set.
    set.Assign(r, filter->Test(record, r));
  }
  RebuildVisible();
}

void TRecordSets::RecordDeleted(int32_t r) {
  if (!valid_) return;
  // No Grow is needed here, because clearing a bit outside a set's records does nothing.
  range_.Clear(r);
  live_.Clear(r);
  for (auto& entry : filter_sets_)
    entry.second.Clear(r);
  RebuildVisible();
}

}  // namespace cairn
