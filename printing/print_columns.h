// The columns a printout shows: the main grid's visible columns, in the
// grid's order, under the titles the grid shows. Hidden columns print
// nothing.
#pragma once

#include <QString>
#include <vector>

namespace ombrel {

class TDBGrid;

struct TPrintColumn {
  QString title;
  QString field_name;
};

std::vector<TPrintColumn> VisiblePrintColumns(const TDBGrid& grid);

}  // namespace ombrel
