// TDataSet: opening and closing, states, fields and their values, and the
// notification of data sources.
#include "engine/dataset/data_set.h"

#include <algorithm>
#include <cstring>

#include "engine/dataset/data_link.h"
#include "engine/dataset/data_source.h"
#include "engine/dataset/db_errors.h"

namespace cairn {

TFilterRecordHandler& TFilterRecordHandler::operator=(TFilterRecordEvent handler) {
  handler_ = std::move(handler);
  owner_->FilterRecordHandlerChanged();
  return *this;
}

TDataSet::TDataSet() : OnFilterRecord(*this), field_defs_(this), index_defs_(this) {}

TDataSet::~TDataSet() {
  // Iterates over a copy, so the loop is unaffected if detaching a source changes data_sources_.
  std::vector<TDataSource*> sources = data_sources_;
  for (TDataSource* source : sources)
    source->SetDataSet(nullptr);
}

// ---------------------------------------------------------------- lifecycle

void TDataSet::SetActive(bool active) {
  // Opening an open dataset or closing a closed one does nothing and fires no event.
  if (active == Active()) return;
  if (active) {
    // An exception from BeforeOpen comes before the cursor opens. One from OpenCursor comes after
    // it has closed itself. Either way the dataset stays inactive.
    DoEvent(BeforeOpen);
    OpenCursor();
    // SetState sends deUpdateState to the sources, so links see browse state before AfterOpen
    // runs.
    SetState(dsBrowse);
    DoEvent(AfterOpen);
    if (!IsEmpty()) DoAfterScroll();
  } else {
    // The state goes inactive while the buffers still exist, and only then does CloseCursor free
    // them.
    DoEvent(BeforeClose);
    SetState(dsInactive);
    CloseCursor();
    DoEvent(AfterClose);
  }
}

// The order is required. Definitions come before default fields, binding comes before the
// calculated offsets, and those offsets come before AllocateBuffers, whose buffer size includes
// calc_fields_size_.
void TDataSet::OpenCursor() {
  InternalOpen();
  try {
    InitFieldDefs();
    // Default fields are made only when no persistent fields exist. default_fields_ tells
    // CloseCursor to drop them again.
    if (fields_.Count() == 0) {
      CreateDefaultFields();
      default_fields_ = true;
    }
    BindFields();
    ComputeCalcFieldOffsets();
    InternalOpenComplete();
    AllocateBuffers();
    // InternalFirst places the cursor before the first record, so GetNextRecords fills the window
    // forwards from the start.
    InternalFirst();
    GetNextRecords();
    bof_ = true;
    // Eof is set at open only when the view has no record.
    eof_ = IsEmpty();
  } catch (...) {
    CloseCursor();
    throw;
  }
}

void TDataSet::CloseCursor() {
  FreeBuffers();
  // InternalClose runs only when the cursor is open, so this also serves OpenCursor's failure
  // path.
  if (IsCursorOpen()) InternalClose();
  if (default_fields_) {
    fields_.Clear();
    default_fields_ = false;
  }
  bof_ = eof_ = found_ = false;
  modified_ = false;
}

void TDataSet::AllocateBuffers() {
  // Each buffer holds the cursor's record area plus the calculated area. For example,
  // RecordBufferSize() 40 and calc_fields_size_ 9 give 49 bytes per buffer, and the temp buffer is
  // as large.
  window_.Allocate(buffer_count_, RecordBufferSize() + calc_fields_size_);
  temp_buffer_ = std::make_unique<uint8_t[]>(window_.BufferSize());
}

void TDataSet::FreeBuffers() {
  // The cursor releases what it attached to each buffer, the temp buffer included, before the
  // memory goes.
  for (const auto& buffer : window_.Buffers())
    FreeRecordBuffer(buffer.get());
  if (temp_buffer_) FreeRecordBuffer(temp_buffer_.get());
  window_.Release();
  temp_buffer_.reset();
}

void TDataSet::ReallocateBuffers() {
  FreeBuffers();
  AllocateBuffers();
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError(SDataSetClosed);
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError(SDataSetOpen);
}

void TDataSet::CheckCanModify() const {
  if (!CanModify()) DatabaseError(SDataSetReadOnly);
}

// ------------------------------------------------------------------- states

void TDataSet::SetState(TDataSetState state) {
  // Setting the same state sends no event and keeps modified_.
  if (state_ == state) return;
  state_ = state;
  // Any real state change clears modified_ and notifies the sources.
  modified_ = false;
  DataEvent(deUpdateState);
}

// Temporary states nest. The previous buffer is pushed and the depth counted, and DataEvent sends
// nothing to sources while the depth is above zero.
TDataSetState TDataSet::SetTempState(TDataSetState state, TRecordBuffer record) {
  TDataSetState old = state_;
  saved_records_.push_back(state_record_);
  state_ = state;
  state_record_ = record;
  ++temp_state_depth_;
  return old;
}

// Must be paired with SetTempState in last-in-first-out order; TTempStateScope does this.
void TDataSet::RestoreState(TDataSetState state) {
  state_ = state;
  state_record_ = saved_records_.back();
  saved_records_.pop_back();
  --temp_state_depth_;
}

void TDataSet::BeginSetKey(TRecordBuffer key_record) {
  // state_record_ is set before SetState, so fields read the key buffer during the deUpdateState
  // notification.
  CheckBrowseMode();
  state_record_ = key_record;
  SetState(dsSetKey);
}

bool TDataSet::RunFilterRecord(TRecordBuffer record) {
  bool accept = true;
  // Without a handler every record is accepted.
  if (!OnFilterRecord) return accept;
  TTempStateScope scope(*this, dsFilter, record);
  // A failing handler is reported to the application, not raised (the
  // filter runs inside the engine's set computation), and its record is not
  // accepted: a handler that could not decide must not widen the view.
  try {
    OnFilterRecord(*this, accept);
  } catch (const std::exception& error) {
    ReportApplicationError(error);
    return false;
  }
  return accept;
}

TRecordBuffer TDataSet::FieldRecordBuffer() const {
  switch (state_) {
    case dsBrowse:
    case dsEdit:
    case dsInsert:
      return ActiveBuffer();
    case dsNewValue:
      // dsNewValue falls back to the active record when no buffer was given.
      return state_record_ != nullptr ? state_record_ : ActiveBuffer();
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsOldValue:
      return state_record_;
    case dsInactive:
      break;
  }
  // dsInactive yields nullptr, which callers treat as having no record.
  return nullptr;
}

// ------------------------------------------------------------------- fields

TField& TDataSet::CreateField(std::string name, TFieldType type, int size, TFieldKind kind) {
  CheckInactive();
  return fields_.Add(std::make_unique<TField>(*this, std::move(name), type, size, kind));
}

void TDataSet::InitFieldDefs() {
  field_defs_.Clear();
  InternalInitFieldDefs();
  field_defs_.SetUpdated(true);
}

void TDataSet::UpdateIndexDefs() {
  index_defs_.Clear();
  InternalUpdateIndexDefs();
  index_defs_.SetUpdated(true);
}

void TDataSet::CreateDefaultFields() {
  for (int i = 0; i < field_defs_.Count(); ++i) {
    const TFieldDef& def = field_defs_[i];
    // Definitions of unknown type get no field.
    if (def.DataType() == ftUnknown) continue;
    TField& field = fields_.Add(
        std::make_unique<TField>(*this, def.Name(), def.DataType(), def.Size(), fkData));
    field.SetRequired(def.Required());
  }
}

void TDataSet::BindFields() {
  for (int i = 0; i < fields_.Count(); ++i) {
    TField& field = fields_[i];
    if (field.FieldKind() == fkCalculated) {
      // Calculated fields have no definition to bind to.
      field.field_no_ = 0;
      continue;
    }
    const TFieldDef& def = field_defs_.Find(field.FieldName());
    // A persistent field whose type differs from its definition raises an error naming the field
    // and both types.
    if (def.DataType() != field.DataType()) {
      DatabaseErrorFmt(SFieldTypeMismatch, {field.FieldName(), FieldTypeName(field.DataType()),
                                            FieldTypeName(def.DataType())});
    }
    field.field_no_ = def.FieldNo();
  }
}

void TDataSet::ComputeCalcFieldOffsets() {
  size_t offset = 0;
  for (int i = 0; i < fields_.Count(); ++i) {
    TField& field = fields_[i];
    if (field.FieldKind() != fkCalculated) continue;
    field.calc_offset_ = offset;
    // Each calculated field takes one flag byte followed by its data. For example, DataSize 4 and
    // 8 give offsets 0 and 5 and a calculated area of 14 bytes.
    offset += 1 + field.DataSize();
  }
  calc_fields_size_ = offset;
}

void TDataSet::GetCalcFields(TRecordBuffer buffer) {
  if (calc_fields_size_ == 0) return;
  TTempStateScope scope(*this, dsCalcFields, buffer);
  // The calculated area sits at the end of the buffer. Zeroing it makes every calculated field
  // null until OnCalcFields writes it.
  std::memset(buffer + window_.BufferSize() - calc_fields_size_, 0, calc_fields_size_);
  DoEvent(OnCalcFields);
}

bool TDataSet::GetFieldValue(const TField& field, uint8_t* value) {
  TRecordBuffer record = FieldRecordBuffer();
  if (record == nullptr) return false;
  if (field.FieldKind() != fkCalculated) return GetFieldData(field, record, value);
  // Key buffers are only RecordBufferSize() bytes, with no calculated area.
  if (state_ == dsSetKey) return false;  // key buffers have no calculated area
  const uint8_t* slot = record + window_.BufferSize() - calc_fields_size_ + field.calc_offset_;
  // A flag byte of 0 means null. With value nullptr the call only reports non-null.
  if (slot[0] == 0) return false;
  if (value != nullptr) std::memcpy(value, slot + 1, field.DataSize());
  return true;
}

void TDataSet::CheckFieldWritable(const TField& field) const {
  if (state_ == dsOldValue) DatabaseErrorFmt(SFieldReadOnly, {field.DisplayLabel()});
  // Writes are allowed only in these states.
  switch (state_) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsNewValue:
      break;
    default:
      DatabaseError(SNotEditing);
  }
  // Calculated fields are writable in every allowed state except set-key, and their ReadOnly is
  // not consulted.
  if (field.FieldKind() == fkCalculated) {
    if (state_ == dsSetKey) DatabaseErrorFmt(SFieldReadOnly, {field.DisplayLabel()});
    return;
  }
  // Inside OnCalcFields, data fields cannot be written.
  if (state_ == dsCalcFields && field.FieldKind() == fkData) DatabaseError(SNotEditing);
  // ReadOnly does not apply to key and filter buffers.
  if (field.ReadOnly() && state_ != dsSetKey && state_ != dsFilter) {
    DatabaseErrorFmt(SFieldReadOnly, {field.DisplayLabel()});
  }
}

void TDataSet::SetFieldValue(TField& field, const uint8_t* value) {
  CheckFieldWritable(field);
  TRecordBuffer record = FieldRecordBuffer();
  if (record == nullptr) DatabaseError(SNotEditing);
  if (field.FieldKind() == fkCalculated) {
    uint8_t* slot = record + window_.BufferSize() - calc_fields_size_ + field.calc_offset_;
    // The flag byte records whether the value is non-null; writing null also zeroes the data
    // bytes.
    slot[0] = value != nullptr ? 1 : 0;
    if (value != nullptr) {
      std::memcpy(slot + 1, value, field.DataSize());
    } else {
      std::memset(slot + 1, 0, field.DataSize());
    }
  } else {
    SetFieldData(field, record, value);
  }
  // Writes in temporary states and in dsNewValue are not signalled. Other writes send
  // deFieldChange, which sets modified_ and may recompute calculated fields.
  if (state_ != dsCalcFields && state_ != dsFilter && state_ != dsNewValue) {
    DataEvent(deFieldChange, &field);
  }
}

std::unique_ptr<TStream> TDataSet::CreateFieldBlobStream(TField& field, TBlobStreamMode mode) {
  if (mode != bmRead) CheckFieldWritable(field);
  if (FieldRecordBuffer() == nullptr) DatabaseError(SDataSetEmpty);
  return CreateBlobStream(field, mode);
}

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField& field, TBlobStreamMode) {
  DatabaseErrorFmt(SNoBlobSupport, {field.DisplayLabel()});
}

bool TDataSet::ReadWholeBlob(TField&, std::string*) {
  return false;
}

std::string TDataSet::ReadFieldBlob(TField& field) {
  std::string value;
  // ReadWholeBlob is tried first. The stream path raises SDataSetEmpty when there is no record.
  if (FieldRecordBuffer() != nullptr && ReadWholeBlob(field, &value)) return value;
  return CreateFieldBlobStream(field, bmRead)->ReadAll();
}

TVariant TDataSet::OldFieldValue(const TField& field) {
  // An insert has no old value, so the result is an empty variant. Outside edit state the old
  // value is the current one.
  if (state_ == dsInsert) return {};
  if (state_ != dsEdit) return field.AsVariant();
  // The cursor goes back to the active record and reads its stored values into the temp buffer.
  // Fields then read them under dsOldValue; if the read fails, the result is an empty variant.
  UpdateCursorPos();
  TRecordBuffer buffer = TempBuffer();
  if (GetRecord(buffer, gmCurrent, true) != grOK) return {};
  GetCalcFields(buffer);
  TTempStateScope scope(*this, dsOldValue, buffer);
  return field.AsVariant();
}

void TDataSet::NotifyFieldChange(TField& field) {
  DataEvent(deFieldChange, &field);
}

// ---------------------------------------------------------- notifications

void TDataSet::DataEvent(TDataEvent event, TField* field) {
  // Only changes to non-calculated fields mark the record modified. In edit and insert states they
  // trigger recomputing the calculated fields when auto_calc_fields_ is set.
  if (event == deFieldChange && field != nullptr && field->FieldKind() != fkCalculated) {
    modified_ = true;
    if (auto_calc_fields_ && (state_ == dsEdit || state_ == dsInsert)) {
      GetCalcFields(ActiveBuffer());
    }
  }
  // Sources hear events only while controls are enabled and no temporary state is active.
  if (disable_count_ == 0 && temp_state_depth_ == 0) {
    std::vector<TDataSource*> sources = data_sources_;
    for (TDataSource* source : sources)
      source->DataEvent(event, field);
  } else if ((event == deUpdateState && state_ == dsInactive) || event == deLayoutChange) {
    enable_event_ = deLayoutChange;
  }
  // The field's OnChange runs even while controls are disabled.
  if (event == deFieldChange && field != nullptr && field->OnChange) field->OnChange(*field);
}

void TDataSet::DisableControls() {
  // Only the outermost DisableControls records the state and resets the pending event.
  if (disable_count_ == 0) {
    disable_state_ = state_;
    enable_event_ = deDataSetChange;
  }
  ++disable_count_;
}

void TDataSet::EnableControls() {
  // An unmatched EnableControls is ignored.
  if (disable_count_ == 0) return;
  if (--disable_count_ > 0) return;
  // If the state changed meanwhile, links first hear deUpdateState. The pending event follows
  // unless the dataset was or is inactive.
  if (disable_state_ != state_) DataEvent(deUpdateState);
  if (disable_state_ != dsInactive && state_ != dsInactive) DataEvent(enable_event_);
}

void TDataSet::UpdateBufferCount() {
  // The count is the largest BufferCount() of all links, and at least 1. For example, a grid of 20
  // and an edit of 1 give 20.
  int count = 1;
  for (TDataSource* source : data_sources_) {
    for (TDataLink* link : source->links_)
      count = std::max(count, link->BufferCount());
  }
  SetBufferCount(count);
}

void TDataSet::SetBufferCount(int count) {
  if (count == buffer_count_) return;
  // Before allocation the count is only recorded, for AllocateBuffers to use at open.
  if (!window_.Allocated()) {
    buffer_count_ = count;
    return;
  }
  // Growing reads further records after the active one, then before it. Shrinking hands each
  // dropped buffer to FreeRecordBuffer.
  if (count > buffer_count_) {
    window_.Grow(count);
    buffer_count_ = count;
    GetNextRecords();
    GetPriorRecords();
  } else {
    auto dropped = window_.Shrink(count);
    for (const auto& buffer : dropped)
      FreeRecordBuffer(buffer.get());
    buffer_count_ = count;
  }
}

void TDataSet::DoBeforeScroll() {
  DoEvent(BeforeScroll);
}

void TDataSet::DoAfterScroll() {
  DoEvent(AfterScroll);
}

}  // namespace cairn
