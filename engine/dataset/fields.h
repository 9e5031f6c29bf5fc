// The ordered list of a dataset's field objects, which it owns.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/dataset/field.h"

namespace cairn {

class TFields {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TField& operator[](int index) const { return *items_.at(static_cast<size_t>(index)); }
  // Names compared without regard to case; nullptr when absent.
  TField* FindField(std::string_view name) const;
  // Raises "Field '%s' not found" when absent.
  TField& FieldByName(std::string_view name) const;
  // -1 when the field is not in the list.
  int IndexOf(const TField* field) const;

  // Raises "Duplicate field name '%s'" when the name is taken.
  TField& Add(std::unique_ptr<TField> field);
  void Move(int from, int to);
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TField>> items_;
};

}  // namespace cairn
