// The print document of Print Selected: one line per printed column (its
// title, ": " and the field's value), then the record's description with
// its own fonts, colours, alignment and bullets.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <vector>

#include "printing/print_columns.h"

class QTextDocument;

namespace cairn {
class TDataSet;
}

namespace ombrel {

// The field block of the current record: "title: value" for each column.
QStringList FieldBlock(const cairn::TDataSet& data_set, const std::vector<TPrintColumn>& columns);

// Makes `document` the description (Rich Text Format, or nothing) with the
// field block ahead of its first line, in the document's default font,
// black and without style.
void ComposeRecordDocument(QTextDocument& document, const QStringList& field_block,
                           const QByteArray& description);

}  // namespace ombrel
