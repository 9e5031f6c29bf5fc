// TCairnTable: the table component. The program sets TableName to the full
// path of a table's .dat file and opens it; the table then shows its records
// in the order of one index at a time (IndexName or IndexFieldNames), finds
// keys, follows a master dataset's records as a range, and carries the lock
// settings of its cursor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/table_locks.h"
#include "engine/dataset/data_link.h"
#include "engine/dataset/data_source.h"
#include "engine/filter/filter_list.h"
#include "engine/table/cairn_dataset.h"

namespace cairn {

class TCairnTable;

// Follows the master dataset of a detail table: when the master's record or
// the linked fields change, the detail shows the range of its active index
// whose leading fields hold the master's values.
class TCairnMasterDataLink : public TDataLink {
 public:
  explicit TCairnMasterDataLink(TCairnTable& table) : table_(table) {}
  const std::string& FieldNames() const { return field_names_; }
  void SetFieldNames(const std::string& names);

 protected:
  void ActiveChanged() override;
  void RecordChanged(TField* field) override;
  void DataSetScrolled(int distance) override;
  void DataSetChanged() override;

 private:
  void Follow();
  TCairnTable& table_;
  std::string field_names_;
};

using TRepairProgressEvent =
    std::function<void(TCairnTable& sender, int current_record, uint16_t percent_done)>;
using TRepairLogEvent = std::function<void(TCairnTable& sender, const std::string& message)>;

class TCairnTable : public TCairnDBDataSet {
 public:
  TCairnTable();
  ~TCairnTable() override;

  const char* EngineVersion() const;

  const std::string& TableName() const { return table_name_; }
  void SetTableName(const std::string& name);
  bool Exclusive() const { return exclusive_; }
  void SetExclusive(bool value);
  // What the owner asked for, or, while the table is open, also whether
  // this open cannot change it (a file without write permission).
  bool ReadOnly() const;
  void SetReadOnly(bool value);
  bool InMemory() const { return in_memory_; }
  void SetInMemory(bool value);
  bool StrictChangeDetection() const { return strict_change_detection_; }
  void SetStrictChangeDetection(bool value);
  bool ForceBufferFlush() const { return force_buffer_flush_; }
  void SetForceBufferFlush(bool value);
  // These two take effect on the open cursor at once.
  uint8_t LockRetryCount() const { return lock_retry_count_; }
  void SetLockRetryCount(uint8_t value);
  uint16_t LockWaitTime() const { return lock_wait_time_; }
  void SetLockWaitTime(uint16_t value);

  // Index selection: by name, or by the fields an index is made of.
  std::string IndexName() const { return by_fields_ ? std::string() : index_selector_; }
  void SetIndexName(const std::string& name);
  std::string IndexFieldNames() const { return by_fields_ ? index_selector_ : std::string(); }
  void SetIndexFieldNames(const std::string& names);
  // Names of every index with a name, in index order.
  void GetIndexNames(std::vector<std::string>& names);

  // Key search on the active index: the lookup key set to `values` (in key
  // field order; fewer values search on the leading fields).
  bool FindKey(const std::vector<TVariant>& values);
  // Set-key state for the lookup key, and the search with it.
  void SetKey();
  void EditKey();
  bool GotoKey();

  // Master/detail.
  TDataSource* MasterSource() const { return master_link_.DataSource(); }
  void SetMasterSource(TDataSource* source);
  const std::string& MasterFields() const { return master_link_.FieldNames(); }
  void SetMasterFields(const std::string& names);
  TDataSource* GetDataSource() const override { return MasterSource(); }

  // Whether another user changed the open table since this one last looked
  // (TDataFile::ChangedByOthers): cheap enough for a timer of a view that
  // follows the table, which then calls Refresh.
  bool ChangedByOthers() const;
  // Brings the view up to the table as it now is (change detection, then
  // the rows again), in browse mode: the current record stays current, or,
  // when another user deleted it or it left the view, the record that took
  // its place (the one after it; the last one past the end). Unlike Refresh
  // it never fails because the current record is gone.
  void FollowChanges();

  TRepairProgressEvent OnRepairProgress;
  TRepairLogEvent OnRepairLog;
  // Checks the closed table's three files and fixes what it can, opened
  // exclusively; messages and progress go to OnRepairLog and
  // OnRepairProgress.
  void RepairTable();
  // Checks the closed table's three files without changing them (opened
  // shared and read-only): one line per problem, none when the table is
  // consistent. Errors that keep the table from opening at all are raised.
  std::vector<std::string> VerifyTable();

  // The master link asks for the detail range again (or drops it).
  void ApplyMasterRange();

  // Filters: a filter text with its options, and OnFilterRecord. They are
  // compiled when the table opens (a bad text makes the open fail) and each
  // time they change while it is open.
  void SetFilter(const std::string& text) override;
  void SetFiltered(bool filtered) override;
  void SetFilterOptions(TFilterOptions options) override;
  bool IsSequenced() const override { return !Filtered(); }
  // Field searches: the table's own index when it fits, else a temporary
  // filter from the first record.
  bool Locate(const std::string& key_fields, const std::vector<TVariant>& key_values,
              TLocateOptions options) override;
  std::vector<TVariant> Lookup(const std::string& key_fields,
                               const std::vector<TVariant>& key_values,
                               const std::string& result_fields) override;

 protected:
  std::unique_ptr<TDataFile> CreateHandle() override;
  void OpenCursorDone() override;
  void CloseCursorStart() override;
  void ReleaseHandle() override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  bool FindRecord(bool restart, bool go_forward) override;
  void FilterRecordHandlerChanged() override;

 private:
  // Runs `work` on the closed table's files, named through the session's
  // database as an open names them, with the table's lock and password
  // settings; the database is released on every path.
  void WithTableFiles(const std::function<void(TDataFile&)>& work);
  // Selects `index` (a name, or fields when `by_fields`) on the open cursor.
  void SwitchIndex(const std::string& selector, bool by_fields);
  std::string ResolveIndexName(const std::string& selector, bool by_fields);
  // Sets the leading key fields of `buffer` to the master's linked values;
  // returns how many were set.
  int CopyMasterValues(TRecordBuffer buffer);
  TField* DataFieldOf(int field_no);

  std::string table_name_;
  bool exclusive_ = false;
  bool read_only_ = false;
  bool in_memory_ = false;
  bool strict_change_detection_ = false;
  bool force_buffer_flush_ = false;
  uint8_t lock_retry_count_ = 15;
  uint16_t lock_wait_time_ = 100;
  std::string index_selector_;
  bool by_fields_ = false;
  TCairnMasterDataLink master_link_;
  TCairnSession* session_ = nullptr;
  TCairnDatabase* database_ = nullptr;

  // Filters of the open cursor.
  // A new, inactive filter of `text`; none for an empty text. Parser errors
  // and engine refusals are raised with nothing changed.
  std::optional<TFilterHandle> CompileTextFilter(const std::string& text, TFilterOptions options);
  // Makes `text` the text filter in force, or raises and changes nothing.
  void ReplaceTextFilter(const std::string& text, TFilterOptions options);
  void InstallCallbackFilter();
  void ActivateFilters(bool on);
  void ActivateFilter(std::optional<TFilterHandle>& handle, bool on, bool text);
  // The search of Locate and Lookup; leaves the cursor on the record found.
  bool SearchRecord(const std::vector<std::string>& names, const std::vector<TVariant>& values,
                    TLocateOptions options);
  std::optional<TFilterHandle> text_filter_;
  std::optional<TFilterHandle> callback_filter_;

  // The lookup cursor of Locate: a second cursor on the same table, on an
  // index that fits fields the table's own index does not.
  struct TLookupCursor {
    std::string fields;
    bool case_insensitive = false;
    std::unique_ptr<TDataFile> file;
    std::unique_ptr<TTableCursor> cursor;
  };
  std::unique_ptr<TLookupCursor> lookup_;
  TLookupCursor* LookupCursorFor(const std::string& fields, bool case_insensitive);
  void DropLookupCursor();
};

}  // namespace cairn
