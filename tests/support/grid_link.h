// A data link as a grid has one: it shows BufferCount() rows of its dataset
// and notes what it hears, so that tests can use a dataset the way the main
// window's grid will.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/dataset/data_link.h"
#include "engine/dataset/data_set.h"
#include "engine/dataset/field.h"

namespace cairn::testing {

class TGridLink : public TDataLink {
 public:
  // The value of `field` in each row the link shows, as a grid paints them.
  std::vector<int64_t> RowIds(const std::string& field = "ID") {
    std::vector<int64_t> ids;
    int saved = ActiveRecord();
    for (int row = 0; row < RecordCount(); ++row) {
      SetActiveRecord(row);
      ids.push_back(DataSet()->FieldByName(field).AsInteger());
    }
    SetActiveRecord(saved);
    return ids;
  }
  std::vector<std::string> heard;

 protected:
  void ActiveChanged() override { heard.push_back(Active() ? "active" : "inactive"); }
  void DataSetChanged() override { heard.push_back("changed"); }
  void DataSetScrolled(int distance) override {
    heard.push_back("scrolled " + std::to_string(distance));
  }
  void EditingChanged() override { heard.push_back(Editing() ? "editing" : "not editing"); }
};

}  // namespace cairn::testing
