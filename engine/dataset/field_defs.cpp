/*
 * Keeps a dataset's field definitions as an owned list, looked up by name without regard to case.
 * Update asks the dataset to fill the list, but only while the list is not marked up to date, so
 * the definitions are not read again on every call.
 */
#include "engine/dataset/field_defs.h"

#include "engine/core/text.h"
#include "engine/dataset/data_set.h"
#include "engine/dataset/db_errors.h"

namespace cairn {

TFieldDef& TFieldDefs::Add(std::string name, TFieldType data_type, int size, bool required,
                           int field_no) {
  // Field 0 numbers the new definition one past the current count: with 3 definitions already
  // added, it gets FieldNo 4.
  if (field_no == 0) field_no = Count() + 1;
  items_.push_back(
      std::make_unique<TFieldDef>(std::move(name), data_type, size, field_no, required));
  return *items_.back();
}

void TFieldDefs::Clear() {
  items_.clear();
  // A cleared list is no longer up to date, so the next Update asks the dataset to read the
  // definitions again.
  updated_ = false;
}

int TFieldDefs::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (EqualsIgnoreCase(items_[i]->Name(), name)) return static_cast<int>(i);
  }
  return -1;
}

const TFieldDef& TFieldDefs::Find(std::string_view name) const {
  int index = IndexOf(name);
  if (index < 0) DatabaseErrorFmt(SFieldNotFound, {name});
  return *items_[static_cast<size_t>(index)];
}

void TFieldDefs::Update() {
  // A list with no dataset has nothing to read from and keeps whatever was added by hand.
  if (updated_ || data_set_ == nullptr) return;
  data_set_->InitFieldDefs();
}

}  // namespace cairn
