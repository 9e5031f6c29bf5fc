/*
 * The table dataset over an engine data file, with a master link that keeps a detail table's range
 * on the master's current values. CreateHandle finds the session by name, takes a database from it
 * under the session lock, and opens a TDataFile set up from the table's properties; ReleaseHandle
 * gives that database back once no handle is held. The index choice is kept as a selector text
 * plus a by-fields flag, resolved to an index name on open and on each switch. Key searches and
 * master ranges both fill a record buffer through the detail's data fields in active-key order.
 */
#include "engine/table/cairn_table.h"

#include "engine/core/cairn_error.h"
#include "engine/core/text.h"
#include "engine/dataset/db_errors.h"
#include "engine/dataset/field.h"
#include "engine/dataset/index_defs.h"
#include "engine/table/cairn_database.h"
#include "engine/table/cairn_session.h"

namespace cairn {

// ---------------------------------------------------------------------------
// Master link

void TCairnMasterDataLink::SetFieldNames(const std::string& names) {
  field_names_ = names;
  // Following at once lets a new field list take effect on an active table without waiting for the
  // master to move.
  Follow();
}

void TCairnMasterDataLink::ActiveChanged() {
  Follow();
}

void TCairnMasterDataLink::RecordChanged(TField* field) {
  // A change of another master field does not move the range.
  if (field != nullptr) {
    // A null field means the whole record changed. Otherwise the range moves only when one of the
    // linked names resolves on the master to the changed field: with links X and Y, a change of Z
    // returns here.
    bool linked = false;
    for (const std::string& name : SplitFieldNames(field_names_)) {
      linked = linked || DataSet()->FindField(name) == field;
    }
    if (!linked) return;
  }
  Follow();
}

void TCairnMasterDataLink::DataSetScrolled(int /*distance*/) {
  Follow();
}

void TCairnMasterDataLink::DataSetChanged() {
  Follow();
}

void TCairnMasterDataLink::Follow() {
  // In dsSetKey the master's fields hold a search key being edited, not a record, so a range built
  // from them would be wrong.
  if (DataSet() != nullptr && DataSet()->State() == dsSetKey) return;
  // Only an active table has a cursor to put a range on.
  if (table_.Active()) table_.ApplyMasterRange();
}

// ---------------------------------------------------------------------------
// Table

TCairnTable::TCairnTable() : master_link_(*this) {}

TCairnTable::~TCairnTable() {
  // Closing releases the handle and, through ReleaseHandle, this table's use of its database.
  Close();
}

const char* TCairnTable::EngineVersion() const {
  return kEngineVersion;
}

void TCairnTable::SetTableName(const std::string& name) {
  CheckInactive();
  table_name_ = name;
  // Marking both definition lists stale makes their next Update read them from the newly named
  // table.
  FieldDefs().SetUpdated(false);
  IndexDefs().SetUpdated(false);
}

void TCairnTable::SetExclusive(bool value) {
  CheckInactive();
  exclusive_ = value;
}

bool TCairnTable::ReadOnly() const {
  // True when the owner asked for read-only or when the open file itself is read-only.
  return read_only_ || (Handle() != nullptr && Handle()->IsReadOnly());
}

void TCairnTable::SetReadOnly(bool value) {
  CheckInactive();
  read_only_ = value;
}

void TCairnTable::SetInMemory(bool value) {
  CheckInactive();
  in_memory_ = value;
}

void TCairnTable::SetStrictChangeDetection(bool value) {
  CheckInactive();
  strict_change_detection_ = value;
}

void TCairnTable::SetForceBufferFlush(bool value) {
  CheckInactive();
  force_buffer_flush_ = value;
}

void TCairnTable::SetLockRetryCount(uint8_t value) {
  lock_retry_count_ = value;
  // Unlike most settings, lock settings may change while open and reach the live file at once.
  if (Handle() != nullptr) Handle()->LockSettings().LockRetryCount = value;
}

void TCairnTable::SetLockWaitTime(uint16_t value) {
  lock_wait_time_ = value;
  if (Handle() != nullptr) Handle()->LockSettings().LockWaitTime = value;
}

std::unique_ptr<TDataFile> TCairnTable::CreateHandle() {
  if (table_name_.empty()) DatabaseError(SNoTableName);
  TCairnSession& session = TCairnSessionList::Instance().FindSession(SessionName());
  // The lock keeps the session active and its engine session current while the database and table
  // open.
  TSessionLock lock(session);
  // A database kept from an earlier open is reused; otherwise the session supplies one and raises
  // its use count.
  if (database_ == nullptr) {
    session_ = &session;
    database_ = &session.OpenDatabase(DatabaseName(), Owner());
    // Closing the database closes the datasets attached to it.
    database_->AttachDataSet(this);
  }
  std::string directory = database_->TableDirectory();
  std::string name = table_name_;
  // Directory "data" gives "data/orders", and "data/" also gives "data/orders", for table name
  // "orders".
  if (!directory.empty()) {
    char last = directory.back();
    name = directory + (last == '/' || last == '\\' ? "" : "/") + table_name_;
  }
  auto file = std::make_unique<TDataFile>();
  file->SetTableName(name);
  file->SetExclusive(exclusive_);
  file->SetReadOnly(read_only_);
  file->SetInMemory(in_memory_);
  file->SetWriteThrough(force_buffer_flush_);
  file->LockSettings().LockRetryCount = lock_retry_count_;
  file->LockSettings().LockWaitTime = lock_wait_time_;
  file->LockSettings().StrictChangeDetection = strict_change_detection_;
  // Asked only while this open runs.
  file->SetPasswordCallback([&session] { return session.AskPassword(); });
  try {
    file->OpenTable();
  } catch (...) {
    // Undoes the database use taken above so a failed open leaves no database use behind.
    ReleaseHandle();
    throw;
  }
  file->SetPasswordCallback(nullptr);
  return file;
}

void TCairnTable::ReleaseHandle() {
  // Only when no handle is held; database_ is cleared before detaching so any nested call finds
  // nothing left to release.
  if (database_ != nullptr && session_ != nullptr && Handle() == nullptr) {
    TCairnDatabase* database = database_;
    database_ = nullptr;
    database->DetachDataSet(this);
    session_->CloseDatabase(*database);
  }
}

std::string TCairnTable::ResolveIndexName(const std::string& selector, bool by_fields) {
  // A name selector is returned unchanged, as is an empty one; a field list is resolved to the
  // index covering those fields.
  if (!by_fields || selector.empty()) return selector;
  TIndexDefs& defs = IndexDefs();
  defs.Update();
  return defs.FindIndexForFields(selector).Name();
}

void TCairnTable::OpenCursorDone() {
  TDataFile& file = *Handle();
  // Whether this open may change the table is the cursor's (a file without
  // write permission makes it read-only); ReadOnly stays what the owner
  // asked for, so that the next open decides from its own file again.
  if (!index_selector_.empty()) {
    // The index list is rebuilt from this file's own indexes before the selector is resolved
    // against it.
    IndexDefs().Clear();
    FillIndexDefs(file);
    IndexDefs().SetUpdated(true);
    Cursor()->SelectIndex(ResolveIndexName(index_selector_, by_fields_));
  }
  // The filters: a bad filter text makes the open fail.
  text_filter_.reset();
  // Both filters are dropped before compiling, so a failed compile leaves none from the previous
  // open.
  callback_filter_.reset();
  text_filter_ = CompileTextFilter(Filter(), FilterOptions());
  InstallCallbackFilter();
  if (Filtered()) ActivateFilters(true);
}

void TCairnTable::CloseCursorStart() {
  // Lookup cursor and filters belong to the cursor about to close.
  DropLookupCursor();
  text_filter_.reset();
  callback_filter_.reset();
}

void TCairnTable::SwitchIndex(const std::string& selector, bool by_fields) {
  CheckBrowseMode();
  std::string name = ResolveIndexName(selector, by_fields);
  // The engine cursor carries the active record into the new order, so it
  // must stand on it: the dataset's last read may have been any row of the
  // window. A failing switch (10022) leaves everything as it was.
  int active_row = ActiveRecord();
  UpdateCursorPos();
  Cursor()->SelectIndex(name);
  ActiveIndexChanged();
  ResyncAtRow(active_row);
  // The range is built on the active key fields, which the new index changes, so it is rebuilt.
  if (MasterSource() != nullptr) ApplyMasterRange();
}

void TCairnTable::SetIndexName(const std::string& name) {
  // The index selected already, named in other letter case or with blanks
  // around, is no new selection: only the text is kept.
  bool same = !by_fields_ && EqualsIgnoreCase(Trim(name), Trim(index_selector_));
  if (Active() && !same) SwitchIndex(name, false);
  index_selector_ = name;
  by_fields_ = false;
}

void TCairnTable::SetIndexFieldNames(const std::string& names) {
  if (names.empty()) {
    // Back to selection by name, with an empty name.
    if (!by_fields_ && index_selector_.empty()) return;
    if (Active()) SwitchIndex("", false);
    index_selector_.clear();
    by_fields_ = false;
    return;
  }
  // Field lists are compared exactly, letter case included.
  if (by_fields_ && names == index_selector_) return;
  if (Active()) SwitchIndex(names, true);
  index_selector_ = names;
  by_fields_ = true;
}

void TCairnTable::GetIndexNames(std::vector<std::string>& names) {
  names.clear();
  TIndexDefs& defs = IndexDefs();
  defs.Update();
  for (int i = 0; i < defs.Count(); ++i) {
    // Unnamed indexes have no name to select by, so they are left out.
    if (!defs[i].Name().empty()) names.push_back(defs[i].Name());
  }
}

void TCairnTable::SetKey() {
  CheckActive();
  CheckBrowseMode();
  // SetKey blanks the key buffer; EditKey keeps the last key's values for changing.
  Handle()->InitRecord(KeyBuffer());
  BeginSetKey(KeyBuffer());
}

void TCairnTable::EditKey() {
  CheckActive();
  CheckBrowseMode();
  BeginSetKey(KeyBuffer());
}

bool TCairnTable::GotoKey() {
  CheckActive();
  return GotoKeyBuffer();
}

bool TCairnTable::ChangedByOthers() const {
  return Handle() != nullptr && Handle()->ChangedByOthers();
}

void TCairnTable::FollowChanges() {
  CheckBrowseMode();
  std::vector<uint8_t> bookmark;
  // An empty table has no shown record, so after the refresh the cursor goes to the first row
  // instead.
  if (!IsEmpty()) {
    TBookmark shown = GetBookmarkData(ActiveBuffer());
    bookmark.assign(shown.begin(), shown.end());
  }
  Cursor()->Refresh();
  if (bookmark.empty()) {
    Cursor()->First();
  } else {
    Cursor()->GotoNearest(bookmark);
  }
  CursorPosChanged();
  Resync(false, false);
}

bool TCairnTable::FindKey(const std::vector<TVariant>& values) {
  CheckActive();
  CheckBrowseMode();
  // Values pair with key fields in index order. With an index on A and B, values {5} search on A
  // only, as the key field count below is 1; a third value raises.
  std::vector<int> keys = ActiveKeyFields();
  if (keys.empty()) DatabaseError(SNoFieldIndexes);
  SetKey();
  try {
    for (size_t i = 0; i < values.size(); ++i) {
      if (i >= keys.size()) DatabaseError(SFieldIndexError);
      TField* field = DataFieldOf(keys[i]);
      if (field == nullptr) {
        DatabaseErrorFmt(SIndexFieldMissing, {Handle()->FieldDescriptor(keys[i]).FieldName});
      }
      field->SetAsVariant(values[i]);
    }
  } catch (...) {
    // Leaves key editing so the dataset is not left in dsSetKey after a failure.
    Cancel();
    throw;
  }
  PostKeyBuffer(true);
  SetKeyFieldCount(static_cast<int>(values.size()));
  return GotoKeyBuffer();
}

void TCairnTable::SetMasterSource(TDataSource* source) {
  // A source already linked to this table would make the two follow each other.
  if (source != nullptr && source->IsLinkedTo(this)) DatabaseError(SCircularDataLink);
  master_link_.SetDataSource(source);
}

void TCairnTable::SetMasterFields(const std::string& names) {
  master_link_.SetFieldNames(names);
}

TField* TCairnTable::DataFieldOf(int field_no) {
  for (int k = 0; k < Fields().Count(); ++k) {
    TField& field = Fields()[k];
    // Only a data field carries the stored column; calculated or lookup fields with the same
    // number are skipped.
    if (field.FieldNo() == field_no && field.FieldKind() == fkData) return &field;
  }
  return nullptr;
}

int TCairnTable::CopyMasterValues(TRecordBuffer buffer) {
  TDataSet* master = master_link_.DataSet();
  if (master == nullptr || !master->Active()) return 0;
  std::vector<std::string> names = SplitFieldNames(MasterFields());
  std::vector<int> keys = ActiveKeyFields();
  // The master's values go through the detail's fields, which convert them.
  TTempStateScope scope(*this, dsNewValue, buffer);
  int count = 0;
  // Master names pair with key fields in order and stop at the shorter list or at a key field with
  // no data field. Master field "ID" with index on CustID and Date gives 1.
  for (; static_cast<size_t>(count) < names.size() && static_cast<size_t>(count) < keys.size();
       ++count) {
    TField* detail = DataFieldOf(keys[static_cast<size_t>(count)]);
    if (detail == nullptr) break;
    detail->SetAsVariant(master->FieldByName(names[static_cast<size_t>(count)]).AsVariant());
  }
  return count;
}

void TCairnTable::InternalInitRecord(TRecordBuffer buffer) {
  TCairnDBDataSet::InternalInitRecord(buffer);
  // A new detail record gets the master's values in the linked fields.
  if (!MasterFields().empty()) CopyMasterValues(buffer);
}

void TCairnTable::ApplyMasterRange() {
  TTableCursor* cursor = Cursor();
  if (cursor == nullptr) return;
  TDataSet* master = master_link_.DataSet();
  if (master == nullptr || !master->Active() || MasterFields().empty()) {
    // With no usable link, any earlier range is dropped and the table shows all records from the
    // first.
    if (cursor->HasRange()) {
      cursor->CancelRange();
      First();
    }
    return;
  }
  DropLookupCursor();
  std::vector<uint8_t> key(static_cast<size_t>(Handle()->RecordSize()));
  Handle()->InitRecord(key.data());
  int count = CopyMasterValues(key.data());
  // Equal low and high keys over `count` fields keep exactly the records whose leading key fields
  // match the master's values.
  cursor->SetRange(key.data(), count, key.data(), count);
  First();
}

}  // namespace cairn
