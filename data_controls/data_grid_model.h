// TDataGridModel: the rows of a dataset's current view as a Qt table model.
// Row r is the record at position r of the view (its order, range and
// filters); the model reads rows by position through the dataset, never by
// walking it, so a grid over a million records scrolls anywhere at once. A
// small cache keeps the texts of the rows read since the last change.
//
// The model follows the dataset through a data link: a change of the
// records (a post, a delete, a new order or filter) reads the count again and
// drops the cache; a scroll moves the current row; a change of the active
// record's fields shows the edited values in its row.
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QString>
#include <functional>
#include <unordered_map>
#include <vector>

#include "data_controls/db_grid_column.h"
#include "engine/dataset/data_link.h"

namespace cairn {
class TDataSet;
class TDataSource;
class TField;
}  // namespace cairn

namespace ombrel {

class TDataGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TDataGridModel(QObject* parent = nullptr);
  ~TDataGridModel() override;

  void SetDataSource(cairn::TDataSource* source);
  cairn::TDataSource* DataSource() const { return link_.DataSource(); }
  cairn::TDataSet* DataSet() const;
  // The dataset is open and the source enabled.
  bool Active() const { return link_.Active(); }

  // The columns, in the model's (logical) order.
  const std::vector<TDBGridColumn>& Columns() const { return columns_; }
  void SetColumns(std::vector<TDBGridColumn> columns);
  TDBGridColumn& Column(int logical) { return columns_.at(static_cast<size_t>(logical)); }
  // The field a column shows; nullptr when closed or the field is missing.
  cairn::TField* FieldOf(int logical) const;
  // The column's width when none is set: the field's display width in
  // characters of `font`, else 64.
  int DefaultWidth(int logical, const QFont& font) const;

  // The active record's row, -1 when none.
  int CurrentRow() const { return current_row_; }
  // Rows the grid shows at once: the dataset buffers as many records.
  void SetVisibleRows(int rows) { link_.SetBufferCount(rows); }

  // Called after the current row moved or the records changed.
  std::function<void()> OnCurrentRowChanged;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  class TLink : public cairn::TDataLink {
   public:
    explicit TLink(TDataGridModel& model) : model_(model) {}

   protected:
    void ActiveChanged() override { model_.Reset(); }
    void DataSetChanged() override { model_.RecordsChanged(); }
    void DataSetScrolled(int) override { model_.Scrolled(); }
    void RecordChanged(cairn::TField*) override { model_.ActiveRecordChanged(); }
    void LayoutChanged() override { model_.Reset(); }
    void EditingChanged() override { model_.ActiveRecordChanged(); }

   private:
    TDataGridModel& model_;
  };

  void Reset();
  void RecordsChanged();
  void Scrolled();
  void ActiveRecordChanged();
  void UpdateCurrentRow();
  const std::vector<QString>& RowTexts(int row) const;
  std::vector<QString> ReadTexts() const;

  TLink link_;
  std::vector<TDBGridColumn> columns_;
  int row_count_ = 0;
  int current_row_ = -1;
  mutable std::unordered_map<int, std::vector<QString>> cache_;
};

}  // namespace ombrel
