// TDataSet: inserting, editing, posting, cancelling and deleting records.
#include <cstring>

#include "engine/dataset/data_set.h"
#include "engine/dataset/db_errors.h"

namespace cairn {

// Aligns the cursor with the active row and runs the operation, repeating the whole attempt while
// the error handler answers daRetry. With no handler the action stays daFail, which rethrows the
// original error; daAbort replaces it with EAbort.
void TDataSet::RunOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& on_error) {
  for (;;) {
    try {
      UpdateCursorPos();
      (this->*operation)();
      return;
    } catch (EDatabaseError& error) {
      TDataAction action = daFail;
      if (on_error) on_error(*this, error, action);
      if (action == daFail) throw;
      if (action == daAbort) throw EAbort();
      // daRetry: once more.
    }
  }
}

void TDataSet::InitRecord(TRecordBuffer buffer) {
  InternalInitRecord(buffer);
  // Zeroes the calculated-field area, which is the last calc_fields_size_ bytes of each window
  // buffer.
  std::memset(buffer + window_.BufferSize() - calc_fields_size_, 0, calc_fields_size_);
  // Flagged as not yet stored, so SetCurrentRecord positions on it through InternalSetToRecord,
  // the same way it handles a current row.
  SetBookmarkFlag(buffer, bfInserted);
}

void TDataSet::BeginInsertAppend() {
  // Any pending edit is posted or cancelled here, before the modify check and the before-events
  // run.
  CheckBrowseMode();
  CheckCanModify();
  DoEvent(BeforeInsert);
  DoBeforeScroll();
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    DoEvent(OnNewRecord);
  } catch (...) {
    UpdateCursorPos();
    SetState(dsBrowse);
    Resync(false, false);
    throw;
  }
  // Values set by OnNewRecord do not count as a change, so CheckBrowseMode cancels a new record
  // the user never touched instead of posting it.
  modified_ = false;
  DataEvent(deDataSetChange);
  DoEvent(AfterInsert);
  DoAfterScroll();
}

void TDataSet::Insert() {
  BeginInsertAppend();
  // Taken before the window shifts, so it is the bookmark of the row the new record goes in front
  // of. It is empty when no stored row is active.
  TBookmark old_current = GetBookmark();
  int count = window_.Count();
  // The spare row becomes the new active row; the rows from the active one
  // on move down, and when the window is full its last row drops out.
  window_.MoveRow(count, window_.Active());
  // An empty window has no active buffer, so row 0 receives the new record.
  TRecordBuffer buffer = ActiveBuffer() != nullptr ? ActiveBuffer() : window_.Row(0);
  InitRecord(buffer);
  // A new record in an empty view is flagged BOF, so positioning on it calls InternalFirst.
  // Otherwise it carries the bookmark of the record it precedes.
  if (count == 0) {
    SetBookmarkFlag(buffer, bfBOF);
  } else {
    SetBookmarkData(buffer, old_current);
  }
  // With buffer_count_ 5 and count 3 the count becomes 4. At count 5 it stays 5, and the displaced
  // last row has become the spare.
  if (count < buffer_count_) window_.SetCount(count + 1);
  CursorPosChanged();
  bof_ = eof_ = false;
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  // Append throws the window away and rebuilds it backward from the end. The EOF flag makes
  // positioning on the new row call InternalLast, and GetPriorRecords fills the rows above it.
  window_.Clear();
  TRecordBuffer buffer = window_.Row(0);
  InitRecord(buffer);
  SetBookmarkFlag(buffer, bfEOF);
  window_.SetCount(1);
  window_.SetActive(0);
  bof_ = eof_ = false;
  // Each GetPriorRecord shifts the origin down by one, so the origin is saved and restored around
  // the refill.
  int64_t origin = window_.Origin();
  GetPriorRecords();
  window_.SetOrigin(origin);
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Edit() {
  CheckActive();
  // Already editing or inserting means nothing to do. An empty dataset turns Edit into Insert.
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (IsEmpty()) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoEvent(BeforeEdit);
  RunOperation(&TDataSet::CallInternalEdit, OnEditError);
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange);
  DoEvent(AfterEdit);
}

void TDataSet::Post() {
  // Raises SNotEditing outside an edit mode. Otherwise it broadcasts deUpdateRecord, so pending
  // values reach the record before it is posted.
  UpdateRecord();
  if (state_ == dsSetKey) {
    PostKeyBuffer(true);
    return;
  }
  DataEvent(deCheckBrowseMode);
  DoEvent(BeforePost);
  RunOperation(&TDataSet::CallInternalPost, OnPostError);
  // Browse state is set before Resync, which rebuilds the window non-exactly around wherever the
  // post left the cursor.
  SetState(dsBrowse);
  Resync(false, false);
  DoEvent(AfterPost);
}

void TDataSet::Cancel() {
  if (state_ == dsSetKey) {
    PostKeyBuffer(false);
    return;
  }
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode);
  DoEvent(BeforeCancel);
  // Realigns the cursor with the active row so InternalCancel acts on that record.
  UpdateCursorPos();
  InternalCancel();
  SetState(dsBrowse);
  Resync(false, false);
  DoEvent(AfterCancel);
}

void TDataSet::Delete() {
  CheckActive();
  // Deleting an unposted insert or a key buffer only cancels it.
  if (state_ == dsInsert || state_ == dsSetKey) {
    Cancel();
    return;
  }
  if (IsEmpty()) DatabaseError(SDataSetEmpty);
  CheckCanModify();
  DataEvent(deCheckBrowseMode);
  DoEvent(BeforeDelete);
  DoBeforeScroll();
  RunOperation(&TDataSet::CallInternalDelete, OnDeleteError);
  // The deleted record's position no longer exists. Resync therefore reads non-exactly: the
  // current record, else the next, else the prior.
  CursorPosChanged();
  SetState(dsBrowse);
  Resync(false, false);
  DoEvent(AfterDelete);
  DoAfterScroll();
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  UpdateCursorPos();
  InternalRefresh();
  Resync(false, false);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode);
  switch (state_) {
    case dsEdit:
    case dsInsert:
      // UpdateRecord runs before modified_ is tested, so values pushed in by deUpdateRecord count
      // toward it.
      UpdateRecord();
      if (modified_) {
        Post();
      } else {
        Cancel();
      }
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

void TDataSet::UpdateRecord() {
  if (!IsEditMode(state_)) DatabaseError(SNotEditing);
  DataEvent(deUpdateRecord);
}

void TDataSet::SetFields(const std::vector<TVariant>& values) {
  // More values than fields is an error. Fewer values fill the leading fields in order and leave
  // the rest as they are: two values on three fields set fields 0 and 1.
  if (values.size() > static_cast<size_t>(fields_.Count())) DatabaseError(SFieldIndexError);
  for (size_t i = 0; i < values.size(); ++i)
    fields_[static_cast<int>(i)].SetAsVariant(values[i]);
}

void TDataSet::InsertRecord(const std::vector<TVariant>& values) {
  // If SetFields or Post throws, the record stays in insert state.
  Insert();
  SetFields(values);
  Post();
}

void TDataSet::AppendRecord(const std::vector<TVariant>& values) {
  Append();
  SetFields(values);
  Post();
}

}  // namespace cairn
