// The summary of Print All: a heading line with the printed columns' titles,
// then one line per record with their values, each in a cell of fixed width
// (padded with blanks, cut without an ellipsis), for a fixed-pitch font.
// East Asian wide characters count two columns.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "printing/print_columns.h"

class QTextDocument;

namespace cairn {
class TDataSet;
}

namespace ombrel {

// A column's cell width in characters: its field's declared size (strings;
// other fields count 0), 10 for a size of 0, at most 40; plus 2.
int CellWidth(const cairn::TDataSet& data_set, const TPrintColumn& column);

// The heading: the titles in their cells, then one blank.
QString SummaryHeading(const cairn::TDataSet& data_set, const std::vector<TPrintColumn>& columns);
// The current record's line.
QString SummaryLine(const cairn::TDataSet& data_set, const std::vector<TPrintColumn>& columns);

// Makes `document` the summary's lines, the first (the heading) underlined,
// all in Courier New 9 points; wide characters are spaced to two columns.
void ComposeSummaryDocument(QTextDocument& document, const QStringList& lines);

}  // namespace ombrel
