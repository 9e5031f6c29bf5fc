/*
 * Holds a dataset's field objects in display order and owns them. Lookups go by name without
 * regard to case, or by pointer identity for IndexOf. Add rejects a taken name, and Move reorders
 * the list in place.
 */
#include "engine/dataset/fields.h"

#include <algorithm>

#include "engine/core/text.h"
#include "engine/dataset/db_errors.h"

namespace cairn {

TField* TFields::FindField(std::string_view name) const {
  for (const auto& field : items_) {
    if (EqualsIgnoreCase(field->FieldName(), name)) return field.get();
  }
  return nullptr;
}

TField& TFields::FieldByName(std::string_view name) const {
  TField* field = FindField(name);
  if (field == nullptr) DatabaseErrorFmt(SFieldNotFound, {name});
  return *field;
}

int TFields::IndexOf(const TField* field) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == field) return static_cast<int>(i);
  }
  return -1;
}

TField& TFields::Add(std::unique_ptr<TField> field) {
  // The check goes through FindField, so "Amount" and "AMOUNT" count as the same name.
  if (FindField(field->FieldName()) != nullptr) {
    DatabaseErrorFmt(SDuplicateFieldName, {field->FieldName()});
  }
  items_.push_back(std::move(field));
  return *items_.back();
}

void TFields::Move(int from, int to) {
  if (from < 0 || from >= Count()) DatabaseError(SFieldIndexError);
  // A target past either end is pinned to it: with 4 fields, Move(1, 99) moves to index 3.
  to = std::clamp(to, 0, Count() - 1);
  auto begin = items_.begin();
  if (from < to) {
    // Moving later shifts the fields in between one place forward: Move(1, 3) turns [a,b,c,d] into
    // [a,c,d,b].
    std::rotate(begin + from, begin + from + 1, begin + to + 1);
  } else {
    // Moving earlier shifts them back: Move(3, 1) turns [a,b,c,d] into [a,d,b,c].
    std::rotate(begin + to, begin + from, begin + from + 1);
  }
}

}  // namespace cairn
