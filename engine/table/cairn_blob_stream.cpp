/*
 * Streams one BLOB field of a record buffer through the table's blob file. The constructor either
 * reuses a value already open in the buffer or opens one; the buffer then holds the negated handle
 * after the field's first byte. Read, Write, Seek and Truncate work on that handle at position_.
 * The destructor either reports a change to the dataset or closes a value that this stream opened
 * and left unchanged.
 */
#include "engine/table/cairn_blob_stream.h"

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/dataset/db_errors.h"
#include "engine/dataset/field.h"
#include "engine/files/record_header.h"
#include "engine/table/cairn_dataset.h"

namespace cairn {

TCairnBlobStream::TCairnBlobStream(TCairnDataSet& data_set, TField& field, TRecordBuffer record,
                                   TBlobStreamMode mode)
    : data_set_(data_set),
      field_(field),
      record_(record),
      blobs_(data_set.Handle()->Blobs()),
      field_no_(field.FieldNo()) {
  if (blobs_ == nullptr || record_ == nullptr)
    DatabaseErrorFmt(SNoBlobSupport, {field.FieldName()});
  const TFieldDescriptor& descriptor = data_set.Handle()->FieldDescriptor(field_no_);
  int32_t reference = LoadI32(record_ + descriptor.Offset + 1);
  // A negative reference other than INT32_MIN that names an open handle means an earlier stream
  // opened the value. This stream shares it and, because opened_here_ stays false, never closes
  // it.
  if (reference < 0 && reference != INT32_MIN && blobs_->IsOpenHandle(-reference)) {
    // Written to before: the value is still open in this buffer.
    handle_ = -reference;
    return;
  }
  if (mode != bmRead) {
    if (field.ReadOnly()) DatabaseErrorFmt(SFieldReadOnly, {field.FieldName()});
    TDataSetState state = data_set.State();
    // Writing requires a writable field and a dataset in edit or insert state; reading has no such
    // check.
    if (state != dsEdit && state != dsInsert) DatabaseError(SNotEditing);
  }
  Check(data_set.Handle()->OpenBlobValue(record_, RecordNumberOf(record_), field_no_,
                                         mode == bmRead ? kBlobRead : kBlobWrite));
  opened_here_ = true;
  handle_ = -LoadI32(record_ + descriptor.Offset + 1);
  // Write mode starts from an empty value, which counts as modified even if nothing is written.
  if (mode == bmWrite) {
    Check(blobs_->SetLength(handle_, 0));
    modified_ = true;
  }
}

TCairnBlobStream::~TCairnBlobStream() {
  try {
    if (modified_) {
      // A modified value stays open for the post to save; only an unchanged value opened here is
      // closed.
      data_set_.NotifyFieldChange(field_);
    } else if (opened_here_) {
      Check(blobs_->CloseValue(record_, field_no_));
    }
  } catch (const std::exception& e) {
    // Errors are reported rather than thrown, so no exception leaves the destructor.
    ReportApplicationError(e);
  }
}

size_t TCairnBlobStream::Read(void* buffer, size_t count) {
  int64_t done = 0;
  int status = blobs_->ReadBlob(handle_, position_, static_cast<int64_t>(count), buffer, &done);
  // 8711: the value ended before `count` bytes; 9998: reading past its end.
  if (status == kErrInvalidBlobOffset) return 0;
  if (status != 0 && status != kErrEndOfBlob) Check(status);
  // position_ advances by the bytes actually read, which is fewer than count near the value's end.
  position_ += done;
  return static_cast<size_t>(done);
}

size_t TCairnBlobStream::Write(const void* buffer, size_t count) {
  Check(blobs_->WriteBlob(handle_, position_, static_cast<int64_t>(count), buffer));
  position_ += static_cast<int64_t>(count);
  modified_ = true;
  return count;
}

int64_t TCairnBlobStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case soBeginning:
      position_ = offset;
      break;
    case soCurrent:
      position_ += offset;
      break;
    case soEnd:
      // The result is not checked against the value's length.
      position_ = Size() + offset;
      break;
  }
  return position_;
}

int64_t TCairnBlobStream::Size() {
  return blobs_->Length(handle_);
}

void TCairnBlobStream::Truncate() {
  // This cuts the value at the current position, so a Seek first chooses the new length.
  Check(blobs_->SetLength(handle_, position_));
  modified_ = true;
}

}  // namespace cairn
