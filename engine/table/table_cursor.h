// TTableCursor: where an open table stands and how it moves: in the order of
// its current index (walking the index's leaves) or, for a table without a
// primary index, in physical record order. It keeps the position between
// calls, counts and numbers records, finds keys, applies a key range and
// carries out the edits of the table component at the current record.
//
// Every call is one cursor operation of the data file: reads take the read
// lock only when they must go to the files, and another user's change found
// on the way resets the caches and repeats the step from the same place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/data_file.h"
#include "engine/filter/filter_list.h"
#include "engine/filter/index_row_map.h"
#include "engine/filter/record_sets.h"

namespace cairn {

class TTableCursor {
 public:
  explicit TTableCursor(TDataFile& file);
  ~TTableCursor();
  TTableCursor(const TTableCursor&) = delete;
  TTableCursor& operator=(const TTableCursor&) = delete;

  TDataFile& File() { return file_; }

  // Order. An empty name is the primary index (the physical order in a table
  // without one); 10022 for an unknown name. The cursor stays on its record.
  void SelectIndex(const std::string& name);
  int CurrentIndex() const { return index_; }
  bool InNaturalOrder() const { return natural_; }
  int KeyLength() const;

  // Moving: before the first record, after the last; then reading the next,
  // prior or current record into `record`. Results: 0, 8705 (before the
  // first) or 8706 (after the last).
  void First();
  void Last();
  [[nodiscard]] int Next(uint8_t* record);
  [[nodiscard]] int Prior(uint8_t* record);
  [[nodiscard]] int Current(uint8_t* record);
  bool OnRecord() const { return state_ == TState::kOn; }
  // The physical number of the current record, 0 when there is none.
  int32_t CurrentRecordNo() const { return OnRecord() ? record_no_ : 0; }

  // Counting: records the cursor can visit (the range's entries, else the
  // live records) and the current record's number among them (1-based).
  int32_t RecordCount();
  int32_t RecNo();
  // Moves to the record numbered `rec_no`; false when there is none.
  [[nodiscard]] bool SetRecNo(int32_t rec_no);

  // Rows: 0-based places among the records of the view (its order, range
  // and active filters), numbered as RecordCount counts them, for a grid
  // that shows any part of a large view. None of these moves the cursor,
  // and each costs a few descents whatever the row: in physical order a
  // row is a select in the visible set; in index order a position in the
  // index (counted from the range's first entry); in index order with
  // filters a row of the index row map, built once per state of the view.
  // Reads the record at `row` into `record` (RecordSize bytes), with the
  // record number and bookmark the cursor reports on it; false when the
  // view has no such row.
  [[nodiscard]] bool ReadRow(int32_t row, uint8_t* record, int32_t* rec_no,
                             std::vector<uint8_t>* bookmark);
  // The row of the record `bookmark` names; -1 when it is not in the view.
  int32_t RowOfBookmark(const std::vector<uint8_t>& bookmark);
  // Moves to the record at `row`; false, without moving, when there is none.
  [[nodiscard]] bool SetRow(int32_t row);

  // Bookmarks: the record's key in the current index as the index stores it,
  // or its physical number (4 bytes) in physical order.
  int BookmarkSize() const;
  std::vector<uint8_t> Bookmark() const;
  // The current bookmark into `size` bytes at `out`, cut or padded with
  // zeros; all zeros off a record. Allocates nothing, for every step of a walk.
  void StoreBookmark(uint8_t* out, size_t size) const;
  [[nodiscard]] bool GotoBookmark(const std::vector<uint8_t>& bookmark);
  // The bookmarked record, or where it stood when it is gone: the next read
  // of the current record then finds the record that took its place (the
  // one after it, or none past the last).
  void GotoNearest(const std::vector<uint8_t>& bookmark);
  int CompareBookmarks(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const;

  // Keys: the first record whose first `field_count` key fields equal those
  // of `key_record` (a record buffer holding the key values). The cursor
  // stays where it was when there is none.
  // With `partial_length`, the last key field (a string) compares only its
  // first `partial_length` characters.
  [[nodiscard]] bool GotoKey(const uint8_t* key_record, int field_count, int partial_length = 0);
  // A range of the current index between two partial keys (record buffers
  // and key field counts); the cursor goes before its first record.
  void SetRange(const uint8_t* low_record, int low_fields, const uint8_t* high_record,
                int high_fields);
  void CancelRange();
  bool HasRange() const { return has_range_; }

  // Edits at the current record, with the record locks they need.
  void Edit(uint8_t* record);        // locks the record and reads it again
  void CancelEdit();                 // releases the lock
  void PostEdit(uint8_t* record);    // writes the record, then releases
  void PostInsert(uint8_t* record);  // inserts; the cursor stands on it
  // Deletes the current record, which `record` shows (8710 when another user
  // deleted it meanwhile); the cursor then stands before the next one.
  void Delete(const uint8_t* record);

  // The read lock and change detection now; true when the table had changed.
  // The record sets are computed again.
  bool Refresh();

  // Filters (at most 128). A filter is made from an expression buffer or a
  // callback, inactive; the view holds the records that pass every active
  // filter. Status results: 0, 10050 (unknown handle), 10051 (neither
  // buffer nor callback).
  [[nodiscard]] int AddFilter(const uint8_t* buffer, size_t size, const TFilterCallback& callback,
                              TFilterHandle* handle);
  // Another cursor's filter, copied (inactive).
  TFilterHandle AddFilterCopy(const TFilter& source);
  [[nodiscard]] int ActivateFilter(TFilterHandle handle);
  [[nodiscard]] int DeactivateFilter(TFilterHandle handle);
  [[nodiscard]] int DropFilter(TFilterHandle handle);
  bool Filtered() const { return filters_->AnyActive(); }
  TFilterList& Filters() { return *filters_; }
  // What computing the record sets cost, and the level of a filter's root.
  const TRecordSetStats& SetStats() const { return sets_.Stats(); }
  // Whether record r is in the view (the sets must be in use).
  bool IsVisible(int32_t r);

 private:
  enum class TState { kBeforeFirst, kOn, kAfterLast };

  TIndexTree& Tree();
  // Where row `row` is: its physical number and, in index order, its entry
  // and the number the cursor gives it. Inside an operation.
  bool FindRow(int32_t row, int32_t* record_no, TIndexPosition* at, int32_t* rec_no);
  std::vector<uint8_t> BookmarkOf(const TIndexPosition& at, int32_t record_no) const;
  // The bookmark of `at` (index order) or `record_no` (physical order) into
  // at most `size` bytes at `out`.
  void WriteBookmark(const TIndexPosition& at, int32_t record_no, uint8_t* out, size_t size) const;
  // First and last range positions (1 ... entry count), or the whole index.
  void RangeBounds(int32_t* first, int32_t* last);
  // The position of the range's first entry (1 without a range).
  int32_t RangeFirst();
  bool InRange(const uint8_t* key);
  [[nodiscard]] int Move(bool forward, uint8_t* record);
  [[nodiscard]] int MoveNatural(bool forward, uint8_t* record);
  [[nodiscard]] int MoveIndexed(bool forward, uint8_t* record);
  // Puts the cursor on stored record `record` (physical number `record_no`)
  // in the current order; false, before the first record, when its key is
  // not in the index.
  [[nodiscard]] bool StandOnRecord(const uint8_t* record, int32_t record_no);
  // The same for a record this cursor has just written: 8710 when it is not
  // found.
  void StandOnStoredRecord(const uint8_t* record, int32_t record_no);
  // The cursor stored `record` as record n: its bits in the record sets.
  void RecordStored(const uint8_t* record, int32_t n);
  void RequireRecord(int status) const;
  // Reads the record of the entry after the one just deleted, under the
  // delete's write lock.
  void ReadAheadFollowing();
  // Record sets are kept while a filter is active or the cursor moves in
  // physical order (for its record numbers).
  bool SetsInUse() const { return natural_ || filters_->AnyActive(); }
  void EnsureSets();
  void OrderChanged();
  void ForgetPosition();

  TDataFile& file_;
  int index_ = 0;
  bool natural_ = false;
  TState state_ = TState::kBeforeFirst;
  TIndexPosition at_;  // index order
  // Where a step started, to start again from after another user's change;
  // a member so that its key's memory serves every step.
  TIndexPosition step_from_;
  int32_t record_no_ = 0;  // the current record's physical number
  bool has_range_ = false;
  std::vector<uint8_t> range_low_;
  std::vector<uint8_t> range_high_;
  std::unique_ptr<TFilterList> filters_;
  TRecordSets sets_;
  TIndexRowMap rows_;
};

}  // namespace cairn
