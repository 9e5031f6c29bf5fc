// TDBGrid: the data-aware grid. It shows the records of a data source's
// dataset, one row per record, with a title row, an indicator column that
// marks the current record, lines between rows and columns and whole-row
// selection; nothing can be typed into its cells. Its columns can be moved
// and resized by dragging their titles. Clicking a row or moving with the
// keys makes that row's record the dataset's current record; Ctrl+Delete
// deletes the current record after the confirmation "Delete record?".
#pragma once

#include <QTableView>
#include <functional>
#include <vector>

#include "data_controls/data_grid_model.h"
#include "data_controls/db_grid_column.h"

namespace cairn {
class TDataSource;
}

namespace ombrel {

class TDBGrid : public QTableView {
  Q_OBJECT
 public:
  explicit TDBGrid(QWidget* parent = nullptr);

  void SetDataSource(cairn::TDataSource* source);
  cairn::TDataSource* DataSource() const { return model_->DataSource(); }
  TDataGridModel& Model() const { return *model_; }

  // The columns in display order (as the user has arranged them).
  int ColumnCount() const { return static_cast<int>(model_->Columns().size()); }
  std::vector<TDBGridColumn> DisplayColumns() const;
  // Replaces the columns, given in display order.
  void SetDisplayColumns(std::vector<TDBGridColumn> columns);
  // The column at display position `display_index`.
  const TDBGridColumn& DisplayColumn(int display_index) const;
  void SetColumnVisible(int display_index, bool visible);
  // The width a column has on screen, set or default.
  int ColumnWidth(int display_index) const;
  // The title a column shows: its own caption, else its field's label.
  QString ColumnTitle(int display_index) const;

  void SetShowTitles(bool show);
  // The selection stays highlighted while the grid has no focus.
  void SetAlwaysShowSelection(bool always);

  std::function<void()> OnDblClick;
  // Runs after Ctrl+Delete is confirmed, before the record is deleted; an
  // error it raises is shown and nothing is deleted.
  std::function<void()> BeforeDelete;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  int Logical(int display_index) const;
  void ApplyColumnLayout();
  void FollowCurrentRow();
  void UpdateVisibleRows();

  TDataGridModel* model_;
  bool following_ = false;
};

}  // namespace ombrel
