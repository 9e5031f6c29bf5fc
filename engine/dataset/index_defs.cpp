/*
 * Keeps a dataset's index definitions and finds an index that serves a ";"-separated field list.
 * Field lists are split into trimmed names by SplitFieldNames, both for the request and for each
 * index. Lookup tries exact matches before prefix matches. As with field definitions, Update reads
 * the list from the dataset only while it is not marked up to date.
 */
#include "engine/dataset/index_defs.h"

#include "engine/core/text.h"
#include "engine/dataset/data_set.h"
#include "engine/dataset/db_errors.h"

namespace cairn {

std::vector<std::string> SplitFieldNames(std::string_view fields) {
  std::vector<std::string> names;
  size_t start = 0;
  // The loop condition uses "<=" so the piece after the last ';' is still read. An empty input
  // makes one empty piece and returns no names, and "A;;B" gives {"A", "B"}.
  while (start <= fields.size()) {
    size_t end = fields.find(';', start);
    if (end == std::string_view::npos) end = fields.size();
    std::string name = Trim(fields.substr(start, end - start));
    if (!name.empty()) names.push_back(std::move(name));
    start = end + 1;
  }
  return names;
}

TIndexDef& TIndexDefs::Add(std::string name, std::string fields, TIndexOptions options) {
  items_.push_back(std::make_unique<TIndexDef>(std::move(name), std::move(fields), options));
  return *items_.back();
}

void TIndexDefs::Clear() {
  items_.clear();
  updated_ = false;
}

int TIndexDefs::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (EqualsIgnoreCase(items_[i]->Name(), name)) return static_cast<int>(i);
  }
  return -1;
}

const TIndexDef& TIndexDefs::Find(std::string_view name) const {
  int index = IndexOf(name);
  if (index < 0) DatabaseErrorFmt(SIndexNotFound, {name});
  return *items_[static_cast<size_t>(index)];
}

const TIndexDef* TIndexDefs::GetIndexForFields(std::string_view fields,
                                               bool case_insensitive) const {
  std::vector<std::string> wanted = SplitFieldNames(fields);
  // An empty or all-blank request matches nothing, not every index.
  if (wanted.empty()) return nullptr;
  auto matches = [&](const TIndexDef& def, bool exact) {
    // Descending indexes never qualify, in either pass.
    if (def.Options().Contains(ixDescending)) return false;
    if (case_insensitive && !def.Options().Contains(ixCaseInsensitive)) return false;
    std::vector<std::string> have = SplitFieldNames(def.Fields());
    // In the exact pass the counts must be equal. In the prefix pass the index may have more
    // fields, but its leading ones must match in order: "A;B" is served by "A;B;C" but not by
    // "B;A".
    if (have.size() < wanted.size() || (exact && have.size() != wanted.size())) return false;
    for (size_t i = 0; i < wanted.size(); ++i) {
      if (!EqualsIgnoreCase(have[i], wanted[i])) return false;
    }
    return true;
  };
  // All indexes are tried for an exact match before any is tried as a prefix. With indexes "A;B;C"
  // then "A;B", a request for "a; b" returns the second.
  for (bool exact : {true, false}) {
    for (const auto& def : items_) {
      if (matches(*def, exact)) return def.get();
    }
  }
  return nullptr;
}

const TIndexDef& TIndexDefs::FindIndexForFields(std::string_view fields) const {
  const TIndexDef* def = GetIndexForFields(fields, false);
  if (def == nullptr) DatabaseErrorFmt(SNoIndexForFields, {fields});
  return *def;
}

void TIndexDefs::Update() {
  if (updated_ || data_set_ == nullptr) return;
  data_set_->UpdateIndexDefs();
}

}  // namespace cairn
