/*
 * Builds the print column list from the grid's display columns, skipping hidden ones, keeping grid
 * order, titles and field names.
 */
#include "printing/print_columns.h"

#include "data_controls/db_grid.h"

namespace ombrel {

std::vector<TPrintColumn> VisiblePrintColumns(const TDBGrid& grid) {
  std::vector<TPrintColumn> columns;
  for (int i = 0; i < grid.ColumnCount(); ++i) {
    const TDBGridColumn& column = grid.DisplayColumn(i);
    if (column.visible) columns.push_back(TPrintColumn{grid.ColumnTitle(i), column.field_name});
  }
  return columns;
}

}  // namespace ombrel
