/*
 * Wraps TDataGridModel in a read-only, row-selecting table view and keeps the view's current row
 * and the dataset's current record in step both ways. Dataset moves reach the grid through the
 * model's OnCurrentRowChanged callback into FollowCurrentRow, which sets following_ so the
 * currentChanged it triggers does not move the dataset back. User moves go from currentChanged to
 * GotoViewRow. The model keeps columns in logical order while the header tracks the user's
 * arrangement, so public column calls take display indexes and map them through Logical. Widths
 * flow from header drags into the model and back out in ApplyColumnLayout after each model reset.
 */
#include "data_controls/db_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include "engine/dataset/data_set.h"
#include "engine/dataset/data_source.h"
#include "ui/dialog_service.h"
#include "ui/error_display.h"

namespace ombrel {

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), model_(new TDataGridModel(this)) {
  setModel(model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  setWordWrap(false);
  setTabKeyNavigation(false);
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  QHeaderView* indicator = verticalHeader();
  indicator->setSectionResizeMode(QHeaderView::Fixed);
  // The row height is the font height plus 4; UpdateVisibleRows divides the viewport height by it.
  indicator->setDefaultSectionSize(fontMetrics().height() + 4);
  indicator->setMinimumWidth(12);
  indicator->setSectionsClickable(false);
  indicator->setHighlightSections(false);

  // Hiding a column shrinks its section to nothing: the column keeps the
  // width it had, which it gets back when shown (and which the settings
  // file keeps meanwhile). A user's drag never goes below the minimum.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int logical, int, int size) {
            // A hidden column's section shrinks to 0, so size > 0 keeps its stored width. The
            // logical check ignores sections that are not in the model's column list.
            if (logical < ColumnCount() && size > 0) model_->Column(logical).width = size;
          });
  // A model reset loses the section sizes and hidden flags, so they are applied again from the
  // columns.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { ApplyColumnLayout(); });
  model_->OnCurrentRowChanged = [this] { FollowCurrentRow(); };
}

void TDBGrid::SetDataSource(cairn::TDataSource* source) {
  model_->SetDataSource(source);
  // Sets the buffer count again for the new source.
  UpdateVisibleRows();
}

int TDBGrid::Logical(int display_index) const {
  return horizontalHeader()->logicalIndex(display_index);
}

std::vector<TDBGridColumn> TDBGrid::DisplayColumns() const {
  std::vector<TDBGridColumn> columns;
  for (int i = 0; i < ColumnCount(); ++i)
    columns.push_back(DisplayColumn(i));
  return columns;
}

const TDBGridColumn& TDBGrid::DisplayColumn(int display_index) const {
  return model_->Columns().at(static_cast<size_t>(Logical(display_index)));
}

void TDBGrid::SetDisplayColumns(std::vector<TDBGridColumn> columns) {
  // The model takes the columns in display order, so the header's own
  // arrangement starts afresh.
  QHeaderView* header = horizontalHeader();
  // Moving logical i to visual i for each i in turn restores the logical order. For example, a
  // header showing [2,0,1] becomes [0,2,1], then [0,1,2].
  for (int i = 0; i < header->count(); ++i)
    header->moveSection(header->visualIndex(i), i);
  model_->SetColumns(std::move(columns));
}

void TDBGrid::SetColumnVisible(int display_index, bool visible) {
  int logical = Logical(display_index);
  model_->Column(logical).visible = visible;
  setColumnHidden(logical, !visible);
}

int TDBGrid::ColumnWidth(int display_index) const {
  const TDBGridColumn& column = DisplayColumn(display_index);
  // An unset width falls back to the field's default width in the grid's font.
  return column.width ? *column.width : model_->DefaultWidth(Logical(display_index), font());
}

QString TDBGrid::ColumnTitle(int display_index) const {
  return model_->headerData(Logical(display_index), Qt::Horizontal, Qt::DisplayRole).toString();
}

void TDBGrid::ApplyColumnLayout() {
  QHeaderView* header = horizontalHeader();
  // Blocked so that sizing the sections does not fire sectionResized, whose handler would store
  // each default width as a fixed width.
  QSignalBlocker block(header);
  for (int logical = 0; logical < ColumnCount(); ++logical) {
    const TDBGridColumn& column = model_->Columns()[static_cast<size_t>(logical)];
    header->resizeSection(logical,
                          column.width ? *column.width : model_->DefaultWidth(logical, font()));
    setColumnHidden(logical, !column.visible);
  }
}

void TDBGrid::SetShowTitles(bool show) {
  horizontalHeader()->setVisible(show);
}

void TDBGrid::SetAlwaysShowSelection(bool always) {
  QPalette colours = palette();
  // Copies the active highlight colours into the inactive group, so the selected row looks the
  // same with or without focus.
  if (always) {
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
  }
  setPalette(colours);
}

void TDBGrid::FollowCurrentRow() {
  // Makes currentChanged ignore the selection moves below instead of moving the dataset again.
  following_ = true;
  int row = model_->CurrentRow();
  if (row >= 0 && row < model_->rowCount()) {
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    // Keeps the user's column, falling back to column 0 when that column is hidden.
    if (isColumnHidden(column)) column = 0;
    QModelIndex target = model_->index(row, column);
    selectionModel()->setCurrentIndex(
        target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(target);
  } else {
    // With no current record in range, nothing is selected.
    selectionModel()->clearSelection();
  }
  following_ = false;
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // Skipped while following, for an invalid index, or when the row already is the dataset's
  // current row.
  if (following_ || !current.isValid() || current.row() == model_->CurrentRow()) return;
  cairn::TDataSet* data_set = model_->DataSet();
  if (data_set == nullptr || !model_->Active()) return;
  int row = current.row();
  // If the move fails, the selection snaps back to the dataset's actual record.
  if (!RunCommand([&] { data_set->GotoViewRow(row); })) FollowCurrentRow();
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
  // Ctrl+Delete is consumed even when nothing is deleted, so the base view never sees it.
  if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier) != 0) {
    cairn::TDataSet* data_set = model_->DataSet();
    if (data_set != nullptr && model_->Active() && !data_set->IsEmpty() &&
        ConfirmMessage(QStringLiteral("Delete record?"), mbOK | mbCancel) == TModalResult::OK) {
      RunCommand([&] {
        // BeforeDelete runs inside the same command, so an exception it raises skips Delete.
        if (BeforeDelete) BeforeDelete();
        data_set->Delete();
      });
    }
    return;
  }
  QTableView::keyPressEvent(event);
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  // Runs after the base handler has handled the double click.
  if (OnDblClick) RunCommand(OnDblClick);
}

void TDBGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  UpdateVisibleRows();
}

void TDBGrid::UpdateVisibleRows() {
  // Both max(1, ...) calls avoid division by zero and keep at least one row; for example, a
  // 200-pixel viewport with 20-pixel rows buffers 10 records.
  int row_height = std::max(1, verticalHeader()->defaultSectionSize());
  model_->SetVisibleRows(std::max(1, viewport()->height() / row_height));
}

}  // namespace ombrel
