// TRecordLayout: a table's field descriptors and how field values sit in a
// stored record (flag byte, then the data bytes), with the locale its strings
// are written and compared in (none: UTF-8 compared by bytes).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/table_locale.h"
#include "engine/files/field_descriptor.h"

namespace cairn {

// Lengths of BLOB values open in memory. While a value is open, its field in
// the record buffer holds the negated handle instead of a block offset.
class TOpenBlobLengths {
 public:
  virtual ~TOpenBlobLengths() = default;
  // The open value's length, or -1 when `handle` names no open value.
  virtual int64_t OpenBlobLength(int32_t handle) const = 0;
};

class TRecordLayout {
 public:
  TRecordLayout() = default;
  TRecordLayout(std::vector<TFieldDescriptor> fields, int record_size);

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  int RecordSize() const { return record_size_; }
  bool HasField(int field_no) const { return field_no >= 1 && field_no <= FieldCount(); }
  // Field `field_no` (1-based, must exist).
  const TFieldDescriptor& Field(int field_no) const { return fields_[field_no - 1]; }
  const std::vector<TFieldDescriptor>& Fields() const { return fields_; }
  // The first field whose name equals `name` ignoring case; 0 when none.
  int FindField(std::string_view name) const;
  // Numbers of the stored TypeBlob fields (not computed) in descriptor order.
  const std::vector<int>& BlobFields() const { return blob_fields_; }
  // The table's locale (it outlives the layout), or nullptr without one.
  const TTableLocale* Locale() const { return locale_; }
  void SetLocale(const TTableLocale* locale) { locale_ = locale; }

  // Copies the field's PhysSize value bytes into `value` (zero-filled when
  // null) and returns whether the field has a value. The auto-increment field
  // is the record ID and never null.
  bool GetField(const uint8_t* record, int field_no, uint8_t* value,
                const TOpenBlobLengths* blobs = nullptr) const;
  // Whether the field has a value, without copying it.
  bool HasValue(const uint8_t* record, int field_no, const TOpenBlobLengths* blobs = nullptr) const;
  // Stores PhysSize value bytes by the type's rules; `value` nullptr sets null.
  void SetField(uint8_t* record, int field_no, const uint8_t* value,
                const TOpenBlobLengths* blobs = nullptr) const;
  // Raw pointer to a field's value bytes inside a record.
  static const uint8_t* ValueBytes(const uint8_t* record, const TFieldDescriptor& field);

 private:
  std::vector<TFieldDescriptor> fields_;
  std::vector<int> blob_fields_;
  int record_size_ = 0;
  const TTableLocale* locale_ = nullptr;
};

}  // namespace cairn
