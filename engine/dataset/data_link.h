// TDataLink: the base of every data-aware control's connection to a data
// source. A control derives from it and overrides the notifications.
//
// A link shows BufferCount() rows (a grid many, an edit one); the dataset
// buffers as many records as its most demanding link wants. The link keeps
// its rows on the same records while the dataset's window slides, and moves
// them only as far as needed to keep the active record in view.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/dataset/db_types.h"

namespace cairn {

class TDataSet;
class TDataSource;
class TField;

class TDataLink {
 public:
  TDataLink() = default;
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;
  virtual ~TDataLink();

  TDataSource* DataSource() const { return data_source_; }
  void SetDataSource(TDataSource* data_source);
  TDataSet* DataSet() const;
  // The source is attached to an open dataset and enabled.
  bool Active() const { return active_; }
  // The dataset is in edit, insert or set-key state and the link may write.
  virtual bool Editing() const { return editing_; }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool read_only);

  int BufferCount() const { return buffer_count_; }
  void SetBufferCount(int count);
  // The active record's row among the link's rows. Setting it makes another
  // row the dataset's active record, without any event, so that a control
  // can read each row's fields in turn; it must set it back afterwards.
  int ActiveRecord() const;
  void SetActiveRecord(int row);
  // Rows that hold records (at most BufferCount()).
  int RecordCount() const;

  // Asks the source to put the dataset into edit mode; returns Editing().
  bool Edit();
  // Writes the control's pending value (UpdateData), ignoring the change
  // notification that writing causes.
  void UpdateRecord();

 protected:
  virtual void ActiveChanged() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  // `distance`: how many records the link's rows moved (positive: towards
  // the end).
  virtual void DataSetScrolled(int /*distance*/) { DataSetChanged(); }
  // `field`: the field that changed, nullptr when the whole record did.
  virtual void RecordChanged(TField* /*field*/) {}
  virtual void EditingChanged() {}
  virtual void UpdateData() {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void CheckBrowseMode() {}

 private:
  friend class TDataSource;

  void DataEvent(TDataEvent event, TField* field);
  void UpdateState();
  // Index of the link's first row in the dataset's window.
  int FirstRow() const;
  void UpdateRange();

  TDataSource* data_source_ = nullptr;
  bool active_ = false;
  bool editing_ = false;
  bool read_only_ = false;
  bool updating_ = false;
  int buffer_count_ = 1;
  // The first row as a position in the dataset's sliding window (window
  // origin + row index).
  int64_t first_ = 0;
};

// The link of a control that shows one field of the active record.
class TFieldDataLink : public TDataLink {
 public:
  const std::string& FieldName() const { return field_name_; }
  void SetFieldName(std::string field_name);
  // The field, while the link is active; nullptr otherwise.
  TField* Field() const { return field_; }
  bool CanModify() const;
  bool Editing() const override { return field_editing_; }
  // Edit when the field can be modified; returns Editing().
  bool Edit();
  // The control's value differs from the field's.
  void Modified() { modified_ = true; }
  // Shows the field's value again, dropping the control's change.
  void Reset() { RecordChanged(nullptr); }

  std::function<void(TFieldDataLink&)> OnDataChange;
  std::function<void(TFieldDataLink&)> OnUpdateData;
  std::function<void(TFieldDataLink&)> OnEditingChange;
  std::function<void(TFieldDataLink&)> OnActiveChange;

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void RecordChanged(TField* field) override;
  void LayoutChanged() override;
  void UpdateData() override;

 private:
  void UpdateField();
  void SetField(TField* field);
  void SetFieldEditing(bool editing);

  std::string field_name_;
  TField* field_ = nullptr;
  bool field_editing_ = false;
  bool modified_ = false;
};

}  // namespace cairn
