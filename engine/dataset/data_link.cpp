/*
 * Connects a consumer to a data set through a data source. TDataLink follows the source's state
 * and events and keeps a range of buffer_count_ rows over the data set's record window, while
 * TFieldDataLink narrows that to one named field and reports changes through its callbacks. first_
 * holds an absolute position, the window origin plus the row, so FirstRow stays right when the
 * origin moves. UpdateRange clamps that position so the active record stays visible. Events arrive
 * through DataEvent; UpdateState calls ActiveChanged and EditingChanged only when the state really
 * changes.
 */
#include "engine/dataset/data_link.h"

#include <algorithm>

#include "engine/dataset/data_set.h"
#include "engine/dataset/data_source.h"
#include "engine/dataset/field.h"

namespace cairn {

TDataLink::~TDataLink() {
  if (data_source_ != nullptr) data_source_->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* data_source) {
  if (data_source == data_source_) return;
  if (data_source_ != nullptr) {
    TDataSource* old = data_source_;
    // data_source_ is cleared before RemoveLink and UpdateState, so the link already counts as
    // detached and UpdateState reports it inactive.
    data_source_ = nullptr;
    old->RemoveLink(this);
    UpdateState();
  }
  if (data_source != nullptr) {
    data_source_ = data_source;
    data_source->AddLink(this);
    UpdateState();
  }
}

TDataSet* TDataLink::DataSet() const {
  return data_source_ != nullptr ? data_source_->DataSet() : nullptr;
}

void TDataLink::SetReadOnly(bool read_only) {
  read_only_ = read_only;
  UpdateState();
}

void TDataLink::UpdateState() {
  bool active = data_source_ != nullptr && data_source_->State() != dsInactive;
  if (active != active_) {
    active_ = active;
    if (active_) {
      first_ = DataSet()->window_.Origin();
      UpdateRange();
    }
    ActiveChanged();
  }
  bool editing = data_source_ != nullptr && IsEditMode(data_source_->State()) && !read_only_;
  if (editing != editing_) {
    editing_ = editing;
    EditingChanged();
  }
}

void TDataLink::SetBufferCount(int count) {
  count = std::max(count, 1);
  if (count == buffer_count_) return;
  buffer_count_ = count;
  if (TDataSet* data_set = DataSet()) data_set->UpdateBufferCount();
  if (active_) UpdateRange();
}

int TDataLink::FirstRow() const {
  return static_cast<int>(first_ - DataSet()->window_.Origin());
}

void TDataLink::UpdateRange() {
  const TRecordWindow& window = DataSet()->window_;
  // Rows past the last record are wasted while records before them exist.
  int first = std::min(std::max(FirstRow(), 0), std::max(0, window.Count() - buffer_count_));
  int active = window.Active();
  // Active record 9 with first row 3 and 4 rows gives first row 6, which puts the active record on
  // the last row.
  if (active > first + buffer_count_ - 1) first = active - buffer_count_ + 1;
  if (active < first) first = active;
  first_ = window.Origin() + first;
}

int TDataLink::ActiveRecord() const {
  // In dsSetKey state the link shows exactly one row, row 0.
  if (!active_ || data_source_->State() == dsSetKey) return 0;
  return DataSet()->window_.Active() - FirstRow();
}

void TDataLink::SetActiveRecord(int row) {
  if (!active_ || data_source_->State() == dsSetKey) return;
  TRecordWindow& window = DataSet()->window_;
  int index = FirstRow() + row;
  if (index >= 0 && index < window.Count()) window.SetActive(index);
}

int TDataLink::RecordCount() const {
  if (!active_) return 0;
  if (data_source_->State() == dsSetKey) return 1;
  return std::clamp(DataSet()->window_.Count() - FirstRow(), 0, buffer_count_);
}

bool TDataLink::Edit() {
  if (!read_only_ && data_source_ != nullptr) data_source_->Edit();
  return Editing();
}

void TDataLink::UpdateRecord() {
  // Change events raised while UpdateData runs are not echoed back through RecordChanged. The
  // catch clears the flag when UpdateData throws.
  updating_ = true;
  try {
    UpdateData();
  } catch (...) {
    updating_ = false;
    throw;
  }
  updating_ = false;
}

void TDataLink::DataEvent(TDataEvent event, TField* field) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!active_) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      if (!updating_) RecordChanged(field);
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
      int64_t old_first = first_;
      if (data_source_->State() != dsSetKey) UpdateRange();
      if (event == deDataSetChange) DataSetChanged();
      // The scroll distance is in rows: how far first_ moved.
      if (event == deDataSetScroll) DataSetScrolled(static_cast<int>(first_ - old_first));
      if (event == deLayoutChange) LayoutChanged();
      break;
    }
    case deUpdateRecord:
      UpdateRecord();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    default:
      break;
  }
}

// ------------------------------------------------------------ TFieldDataLink

void TFieldDataLink::SetFieldName(std::string field_name) {
  if (field_name == field_name_) return;
  field_name_ = std::move(field_name);
  UpdateField();
}

bool TFieldDataLink::CanModify() const {
  return !ReadOnly() && field_ != nullptr && field_->CanModify();
}

bool TFieldDataLink::Edit() {
  if (CanModify()) TDataLink::Edit();
  return field_editing_;
}

void TFieldDataLink::UpdateField() {
  if (Active() && !field_name_.empty()) {
    // field_ is cleared first, so SetField sees a change and reruns EditingChanged and
    // RecordChanged even when the same field is found again.
    field_ = nullptr;
    SetField(&DataSet()->FieldByName(field_name_));
  } else {
    SetField(nullptr);
  }
}

void TFieldDataLink::SetField(TField* field) {
  if (field == field_) return;
  field_ = field;
  EditingChanged();
  RecordChanged(nullptr);
}

void TFieldDataLink::SetFieldEditing(bool editing) {
  if (editing == field_editing_) return;
  field_editing_ = editing;
  // modified_ is reset on every switch of editing.
  modified_ = false;
  if (OnEditingChange) OnEditingChange(*this);
}

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange(*this);
}

void TFieldDataLink::EditingChanged() {
  SetFieldEditing(TDataLink::Editing() && CanModify());
}

void TFieldDataLink::RecordChanged(TField* field) {
  // A change of another field is ignored; nullptr stands for the whole record.
  if (field != nullptr && field != field_) return;
  if (OnDataChange) OnDataChange(*this);
  modified_ = false;
}

void TFieldDataLink::LayoutChanged() {
  UpdateField();
}

void TFieldDataLink::UpdateData() {
  // OnUpdateData runs only for modified data with a bound field, and modified_ is cleared either
  // way.
  if (!modified_) return;
  if (field_ != nullptr && OnUpdateData) OnUpdateData(*this);
  modified_ = false;
}

}  // namespace cairn
