// A field's value in the current record, as printouts read it: looked up by
// name (without regard to letter case, blanks around the name ignored).
#pragma once

#include <QByteArray>
#include <QString>

namespace cairn {
class TDataSet;
}

namespace ombrel {

// The value in the dataset's current record; empty when the dataset is
// closed or empty, when it has no such field, and when the value is null.
QString FieldText(const cairn::TDataSet& data_set, const QString& field_name);
// The stored bytes of a BLOB field (a description's Rich Text Format
// source), empty in the same cases.
QByteArray FieldBytes(const cairn::TDataSet& data_set, const QString& field_name);

}  // namespace ombrel
