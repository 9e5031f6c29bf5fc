// TRecordSets: the record sets of one cursor with active filters, or moving
// in physical order: the live records, the records in the cursor's range,
// each active filter's passing records, and the visible records (all of
// them intersected). A filter's set is computed for the whole table at once:
// conditions an index can answer come from key ranges of that index, and
// records are read and tested only for the others. Changes the cursor makes
// itself correct the sets for that one record; any other change means a
// recomputation.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/filter/filter.h"
#include "engine/filter/filter_level.h"
#include "engine/filter/filter_list.h"
#include "engine/filter/record_set.h"

namespace cairn {

class TDataFile;

// What computing the sets cost: records read from the data file and index
// keys scanned.
struct TRecordSetStats {
  int64_t records_read = 0;
  int64_t keys_scanned = 0;
};

class TRecordSets {
 public:
  explicit TRecordSets(TDataFile& file);

  // The cursor's order and range (keys of `index`, nullptr when no range).
  // Changing them makes every set stale.
  void SetOrder(int index, const std::vector<uint8_t>* low, const std::vector<uint8_t>* high);
  // Every set is computed again at the next use (refresh, another user's
  // change).
  void Invalidate() {
    valid_ = false;
    ++version_;
  }
  bool Valid() const { return valid_; }
  // Goes up whenever the visible set may have changed, so that what was
  // derived from it can tell that it is stale.
  uint64_t Version() const { return version_; }

  // The index that serves a condition on `field_no` with `rule`: the primary
  // index first, then the secondary ones; -1 when none (always in a table
  // without a primary index).
  int ChooseIndex(int field_no, TIndexCaseRule rule) const;
  TIndexFinder Finder() const;

  // Computes every set: live, range, each active filter's, visible.
  void ComputeAll(TFilterList& filters);
  // A filter was activated: only its set is computed (from fresh live and
  // range sets) when the others are known.
  void FilterActivated(TFilterList& filters, TFilter& filter);
  // A filter was deactivated or dropped: the visible set without it.
  void FilterDeactivated(const TFilter* filter);

  // The cursor inserted or changed record r (`record` its stored bytes,
  // `in_range` whether its key lies in the range).
  void RecordStored(int32_t r, const uint8_t* record, bool in_range);
  // The cursor deleted record r.
  void RecordDeleted(int32_t r);

  const TRecordSet& Visible() const { return visible_; }
  int32_t VisibleCount() const { return visible_count_; }
  const TRecordSetStats& Stats() const { return stats_; }

 private:
  // The candidates of a filter: live ∩ range.
  TRecordSet Candidates() const;
  void ComputeLive();
  void ComputeRange();
  TRecordSet ComputeFilterSet(TFilter& filter);
  // The node's set on `s`, under a parent with operator `parent`.
  void ComputeNode(const TFilterNode& node, TRecordSet& s, TFilterOperator parent, TFilter& filter);
  void ScanRecords(const TFilterNode* node, TFilter& filter, TRecordSet& s, bool restricted);
  // The records whose keys of `index` lie in [low, high] (whole keys), by the
  // counting rule: the smaller side is collected.
  TRecordSet KeyRange(int index, const std::vector<uint8_t>& low, const std::vector<uint8_t>& high);
  void IndexRangeForNode(const TFilterNode& node, TRecordSet& s);
  void RebuildVisible();
  void Grow();

  TDataFile& file_;
  int index_ = 0;
  bool has_range_ = false;
  std::vector<uint8_t> range_low_;
  std::vector<uint8_t> range_high_;
  bool valid_ = false;
  TRecordSet live_;
  TRecordSet range_;
  std::map<const TFilter*, TRecordSet> filter_sets_;
  TRecordSet visible_;
  int32_t visible_count_ = 0;
  uint64_t version_ = 0;
  TRecordSetStats stats_;
};

}  // namespace cairn
