// TDataSource: the connection between one dataset and the data links of the
// controls that show it. It passes the dataset's notifications on to its
// links and offers them as events of its own.
#pragma once

#include <functional>
#include <vector>

#include "engine/dataset/db_types.h"

namespace cairn {

class TDataSet;
class TDataLink;
class TField;

class TDataSource {
 public:
  explicit TDataSource(TDataSet* data_set = nullptr);
  TDataSource(const TDataSource&) = delete;
  TDataSource& operator=(const TDataSource&) = delete;
  ~TDataSource();

  TDataSet* DataSet() const { return data_set_; }
  // Raises "Circular datalinks are not allowed" when `data_set` takes its
  // master records from this source, directly or through other datasets.
  void SetDataSet(TDataSet* data_set);
  // A disabled source reports dsInactive, and its links go inactive.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Whether a control's Edit may put the dataset into edit mode.
  bool AutoEdit() const { return auto_edit_; }
  void SetAutoEdit(bool auto_edit) { auto_edit_ = auto_edit; }
  TDataSetState State() const { return state_; }
  // With AutoEdit and the dataset in browse mode: the dataset's Edit.
  void Edit();
  // Whether `data_set` reaches this source through its master sources.
  bool IsLinkedTo(TDataSet* data_set) const;

  std::function<void(TDataSource&)> OnStateChange;
  // The field that changed, or nullptr when the record or the records did.
  std::function<void(TDataSource&, TField*)> OnDataChange;
  std::function<void(TDataSource&)> OnUpdateData;

 private:
  friend class TDataSet;
  friend class TDataLink;

  void DataEvent(TDataEvent event, TField* field);
  void UpdateState();
  void SetState(TDataSetState state);
  void NotifyLinks(TDataEvent event, TField* field);
  void AddLink(TDataLink* link);
  void RemoveLink(TDataLink* link);

  TDataSet* data_set_ = nullptr;
  bool enabled_ = true;
  bool auto_edit_ = true;
  TDataSetState state_ = dsInactive;
  std::vector<TDataLink*> links_;
};

}  // namespace cairn
