// Field definitions: the fields a cursor offers, as the derived dataset reads
// them from its storage. Field objects are made from and bound to them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dataset/db_types.h"

namespace cairn {

class TDataSet;

class TFieldDef {
 public:
  TFieldDef(std::string name, TFieldType data_type, int size, int field_no, bool required)
      : name_(std::move(name)),
        data_type_(data_type),
        size_(size),
        field_no_(field_no),
        required_(required) {}

  const std::string& Name() const { return name_; }
  TFieldType DataType() const { return data_type_; }
  // Characters of a string, bytes of a bytes field, decimals of a BCD field;
  // 0 for the other types.
  int Size() const { return size_; }
  // 1-based number of the field in the cursor's own numbering.
  int FieldNo() const { return field_no_; }
  bool Required() const { return required_; }
  // Total digits of a BCD field (0 when not given).
  int Precision() const { return precision_; }
  void SetPrecision(int precision) { precision_ = precision; }

 private:
  std::string name_;
  TFieldType data_type_;
  int size_;
  int field_no_;
  bool required_;
  int precision_ = 0;
};

class TFieldDefs {
 public:
  explicit TFieldDefs(TDataSet* data_set) : data_set_(data_set) {}

  int Count() const { return static_cast<int>(items_.size()); }
  const TFieldDef& operator[](int index) const { return *items_.at(static_cast<size_t>(index)); }
  // `field_no` 0 numbers the definition after the last one.
  TFieldDef& Add(std::string name, TFieldType data_type, int size = 0, bool required = false,
                 int field_no = 0);
  void Clear();

  // Names compared without regard to case; -1 when absent.
  int IndexOf(std::string_view name) const;
  // Raises "Field '%s' not found" when absent.
  const TFieldDef& Find(std::string_view name) const;

  // Definitions are read from the dataset when not up to date (see
  // TDataSet::InternalInitFieldDefs); they go stale when the dataset's source
  // changes.
  void SetUpdated(bool updated) { updated_ = updated; }
  void Update();

 private:
  TDataSet* data_set_;
  std::vector<std::unique_ptr<TFieldDef>> items_;
  bool updated_ = false;
};

}  // namespace cairn
