#include "engine/files/record_layout.h"

#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/core/text.h"
#include "engine/core/utf8.h"
#include "engine/files/record_header.h"

namespace cairn {

namespace {

// Whether the open value a negative reference names has any bytes. The most
// negative value names no handle (and cannot be negated).
bool OpenBlobHasData(int32_t reference, const TOpenBlobLengths* blobs) {
  return reference != INT32_MIN && blobs != nullptr && blobs->OpenBlobLength(-reference) > 0;
}

}  // namespace

TRecordLayout::TRecordLayout(std::vector<TFieldDescriptor> fields, int record_size)
    : fields_(std::move(fields)), record_size_(record_size) {
  for (int i = 1; i <= FieldCount(); ++i) {
    // A computed field stores nothing, so it has no chain either.
    if (Field(i).FieldType == TypeBlob && Field(i).HasStorage()) blob_fields_.push_back(i);
  }
}

int TRecordLayout::FindField(std::string_view name) const {
  for (int i = 1; i <= FieldCount(); ++i) {
    if (EqualsIgnoreCase(Field(i).FieldName, name)) return i;
  }
  return 0;
}

const uint8_t* TRecordLayout::ValueBytes(const uint8_t* record, const TFieldDescriptor& field) {
  return field.IsAutoInc() ? record + kRecordIdOffset : record + field.Offset + 1;
}

bool TRecordLayout::HasValue(const uint8_t* record, int field_no,
                             const TOpenBlobLengths* blobs) const {
  const TFieldDescriptor& field = Field(field_no);
  if (field.IsAutoInc()) return true;
  if (field.IsComputed()) return false;
  if (field.FieldType == TypeBlob) {
    int32_t reference = LoadI32(record + field.Offset + 1);
    if (reference < 0) return OpenBlobHasData(reference, blobs);
  }
  return record[field.Offset] != 0;
}

bool TRecordLayout::GetField(const uint8_t* record, int field_no, uint8_t* value,
                             const TOpenBlobLengths* blobs) const {
  const TFieldDescriptor& field = Field(field_no);
  if (field.IsComputed()) {
    std::memset(value, 0, field.PhysSize);
    return false;
  }
  if (field.IsAutoInc()) {
    std::memcpy(value, record + kRecordIdOffset, 4);
    return true;
  }
  // An open BLOB's negated handle is handed out even when its value is empty,
  // so that the caller can still reach the open value.
  bool has_value = HasValue(record, field_no, blobs);
  bool open_blob = field.FieldType == TypeBlob && LoadI32(record + field.Offset + 1) < 0;
  if (has_value || open_blob) {
    std::memcpy(value, record + field.Offset + 1, field.PhysSize);
  } else {
    std::memset(value, 0, field.PhysSize);
  }
  return has_value;
}

void TRecordLayout::SetField(uint8_t* record, int field_no, const uint8_t* value,
                             const TOpenBlobLengths* blobs) const {
  const TFieldDescriptor& field = Field(field_no);
  if (field.IsComputed()) return;
  if (field.IsAutoInc()) {
    if (value != nullptr) std::memcpy(record + kRecordIdOffset, value, 4);
    return;
  }
  uint8_t* flag = record + field.Offset;
  uint8_t* data = flag + 1;
  std::memset(data, 0, field.PhysSize);
  if (value == nullptr) {
    *flag = 0;
    return;
  }
  switch (field.FieldType) {
    case TypeString: {
      // Up to the first zero byte and at most PhysSize - 1 bytes, without
      // trailing blanks; nothing left stores null. A value that fills the
      // field keeps no character whose last bytes did not fit (of UTF-8, or
      // of the locale's code page).
      size_t length = 0;
      while (length + 1 < field.PhysSize && value[length] != 0)
        ++length;
      if (length + 1 == field.PhysSize) {
        std::string_view text(reinterpret_cast<const char*>(value), length);
        length = locale_ ? locale_->CutLength(text, length) : Utf8CompleteLength(text);
      }
      while (length > 0 && value[length - 1] == ' ')
        --length;
      std::memcpy(data, value, length);
      *flag = length > 0 ? 1 : 0;
      break;
    }
    case TypeBoolean: {
      uint16_t b = LoadU16(value);
      StoreU16(data, b == 0 ? 0 : 1);
      *flag = 1;
      break;
    }
    case TypeBlob: {
      int32_t reference = LoadI32(value);
      StoreI32(data, reference);
      if (reference < 0) {
        *flag = OpenBlobHasData(reference, blobs) ? 1 : 0;
      } else {
        *flag = reference != 0 ? 1 : 0;
      }
      break;
    }
    default:
      std::memcpy(data, value, field.PhysSize);
      *flag = 1;
      break;
  }
}

}  // namespace cairn
