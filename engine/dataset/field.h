// TField: one column of a dataset, as the application reads and writes it.
//
// A field holds no value of its own. Its value lives in the record buffer the
// dataset's state selects (see TDataSet::FieldRecordBuffer) and crosses to the
// derived cursor in the native form of its type:
//
//   ftString                 Size characters and a terminating zero byte
//   ftSmallint               signed 16-bit        ftWord      unsigned 16-bit
//   ftInteger, ftAutoInc     signed 32-bit        ftLargeint  signed 64-bit
//   ftBoolean                16-bit, 0 or 1
//   ftFloat, ftCurrency      double
//   ftBCD                    currency: signed 64-bit in 1/10,000 units
//   ftDate                   signed 32-bit day number (1 January of year 1 is 1)
//   ftTime                   signed 32-bit milliseconds since midnight
//   ftDateTime               double: day number * 86,400,000 + milliseconds
//   ftBytes, ftVarBytes      Size raw bytes
//   BLOB types               no native form: read and written through a stream
//
// The As* accessors convert between that form and the requested one; a
// conversion a type does not have raises "Cannot access field '%s' as type
// %s", a text that cannot be read EConvertError, a number outside the type's
// range "... is not a valid value for field ...". Date-times outside the
// fields are the runtime's doubles (days since 30 December 1899).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/dataset/db_types.h"
#include "engine/dataset/variant.h"

namespace cairn {

class TDataSet;
class TStream;

class TField {
 public:
  // Size: characters of a string, bytes of a bytes field, decimals of a BCD
  // field; ignored for the other types.
  TField(TDataSet& data_set, std::string field_name, TFieldType data_type, int size = 0,
         TFieldKind kind = fkData);
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;
  virtual ~TField() = default;

  TDataSet& DataSet() const { return *data_set_; }
  const std::string& FieldName() const { return field_name_; }
  TFieldType DataType() const { return data_type_; }
  TFieldKind FieldKind() const { return kind_; }
  int Size() const { return size_; }
  // The number of the field definition it is bound to (1-based); 0 for
  // calculated fields and fields not bound yet.
  int FieldNo() const { return field_no_; }
  // Position in the dataset's field list.
  int Index() const;
  void SetIndex(int index);

  bool Required() const { return required_; }
  void SetRequired(bool v) { required_ = v; }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool v) { read_only_ = v; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  // The field name unless a label was given.
  const std::string& DisplayLabel() const;
  void SetDisplayLabel(std::string label) { display_label_ = std::move(label); }
  int DisplayWidth() const { return display_width_; }
  void SetDisplayWidth(int width) { display_width_ = width; }

  bool IsBlob() const { return IsBlobType(data_type_); }
  // Not read-only, and the dataset can be modified.
  bool CanModify() const;
  // Bytes of the native form (0 for BLOB types and types without one).
  size_t DataSize() const;

  bool IsNull() const;
  void Clear();

  std::string AsString() const;
  void SetAsString(std::string_view value);
  int64_t AsInteger() const;
  void SetAsInteger(int64_t value);
  double AsFloat() const;
  void SetAsFloat(double value);
  int64_t AsCurrency() const;
  void SetAsCurrency(int64_t units);
  double AsDateTime() const;
  void SetAsDateTime(double date_time);
  bool AsBoolean() const;
  void SetAsBoolean(bool value);
  // Null, or the value in the kind closest to the type: strings and bytes as
  // strings, integers as integers, ftFloat and ftCurrency as floats, ftBCD as
  // currency, dates and times as date-times.
  TVariant AsVariant() const;
  void SetAsVariant(const TVariant& value);
  TVariant Value() const { return AsVariant(); }
  void SetValue(const TVariant& value) { SetAsVariant(value); }
  // The stored value while the record is edited (read again from the
  // cursor), null while it is inserted, else the value.
  TVariant OldValue() const;

  // The value as shown: ftCurrency with two decimals and thousand
  // separators, BLOBs as "(Memo)" ("(MEMO)" when they hold data) and the
  // like, the others as AsString.
  std::string DisplayText() const;
  // The value as edited: ftCurrency with two decimals, the others as AsString.
  std::string Text() const;
  void SetText(std::string_view text) { SetAsString(text); }

  // The native form: `buffer` receives DataSize() bytes; nullptr only tells
  // whether the field has a value. False when it is null.
  bool GetData(void* buffer) const;
  // Writes the native form; nullptr makes the field null.
  void SetData(const void* buffer);
  // A stream over a BLOB field's value in the current record.
  std::unique_ptr<TStream> CreateBlobStream(TBlobStreamMode mode);

  // Called after the field's value changed through the dataset.
  std::function<void(TField&)> OnChange;

 private:
  friend class TDataSet;

  [[noreturn]] void AccessError(const char* type_name) const;
  [[noreturn]] void RangeError(std::string_view value, std::string_view min,
                               std::string_view max) const;
  bool IsStringType() const;
  bool IsIntegerType() const;
  bool IsBytesType() const;
  bool IsDateType() const;
  // The values an integer type can hold.
  void IntegerRange(int64_t* min, int64_t* max) const;
  // The raw value of an integer type; false when null.
  bool ReadInteger(int64_t* value) const;
  void WriteInteger(int64_t value);
  // The value of ftFloat or ftCurrency.
  bool ReadDouble(double* value) const;
  // A date type's value as a timestamp (day number * 86,400,000 + ms).
  bool ReadTimeStamp(double* timestamp) const;
  void WriteTimeStamp(double timestamp);
  bool ReadCurrency(int64_t* units) const;
  std::string ReadBytes() const;
  void WriteBytes(std::string_view bytes);
  std::string BlobTypeText() const;

  TDataSet* data_set_;
  std::string field_name_;
  TFieldType data_type_;
  TFieldKind kind_;
  int size_;
  int field_no_ = 0;
  // Offset of the flag byte in the calculated-field area (calculated fields).
  size_t calc_offset_ = 0;
  bool required_ = false;
  bool read_only_ = false;
  bool visible_ = true;
  std::string display_label_;
  int display_width_;
};

}  // namespace cairn
