// Index definitions: the orders a cursor can show its records in, with the
// lookup that finds an index for a list of fields.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dataset/db_types.h"

namespace cairn {

class TDataSet;

class TIndexDef {
 public:
  TIndexDef(std::string name, std::string fields, TIndexOptions options)
      : name_(std::move(name)), fields_(std::move(fields)), options_(options) {}

  const std::string& Name() const { return name_; }
  // Field names joined by ";".
  const std::string& Fields() const { return fields_; }
  TIndexOptions Options() const { return options_; }

 private:
  std::string name_;
  std::string fields_;
  TIndexOptions options_;
};

// "A; b ;C" -> {"A", "b", "C"}; empty names are dropped.
std::vector<std::string> SplitFieldNames(std::string_view fields);

class TIndexDefs {
 public:
  explicit TIndexDefs(TDataSet* data_set) : data_set_(data_set) {}

  int Count() const { return static_cast<int>(items_.size()); }
  const TIndexDef& operator[](int index) const { return *items_.at(static_cast<size_t>(index)); }
  TIndexDef& Add(std::string name, std::string fields, TIndexOptions options = {});
  void Clear();

  // Names compared without regard to case; -1 when absent.
  int IndexOf(std::string_view name) const;
  // Raises "Index '%s' not found" when absent.
  const TIndexDef& Find(std::string_view name) const;

  // The first ascending index whose fields are exactly `fields` (names
  // compared without regard to case, blanks around them ignored); failing
  // that, the first whose fields begin with them. With `case_insensitive`,
  // only case-insensitive indexes qualify. nullptr when none does.
  const TIndexDef* GetIndexForFields(std::string_view fields, bool case_insensitive) const;
  // As GetIndexForFields; none raises "No index for fields '%s'".
  const TIndexDef& FindIndexForFields(std::string_view fields) const;

  // Definitions are read from the dataset when not up to date (see
  // TDataSet::InternalUpdateIndexDefs).
  void SetUpdated(bool updated) { updated_ = updated; }
  void Update();

 private:
  TDataSet* data_set_;
  std::vector<std::unique_ptr<TIndexDef>> items_;
  bool updated_ = false;
};

}  // namespace cairn
