/*
 * Reads one field of a dataset's current record for printouts: a shared lookup returns the field
 * or nullptr, and the two public functions turn that field into text or raw BLOB bytes, giving an
 * empty value whenever the lookup finds nothing.
 */
#include "ui/field_text.h"

#include "engine/dataset/data_set.h"
#include "engine/dataset/field.h"
#include "engine/dataset/stream.h"
#include "ui/engine_text.h"

namespace ombrel {

namespace {

// The field in the current record; nullptr when there is none.
cairn::TField* CurrentField(const cairn::TDataSet& data_set, const QString& field_name) {
  // A closed or empty dataset has no current record, so the lookup stops before asking for any
  // field.
  if (!data_set.Active() || data_set.IsEmpty()) return nullptr;
  return data_set.FindField(ToEngine(field_name.trimmed()));
}

}  // namespace

QString FieldText(const cairn::TDataSet& data_set, const QString& field_name) {
  cairn::TField* field = CurrentField(data_set, field_name);
  return field != nullptr ? FromEngine(field->AsString()) : QString();
}

QByteArray FieldBytes(const cairn::TDataSet& data_set, const QString& field_name) {
  cairn::TField* field = CurrentField(data_set, field_name);
  if (field == nullptr) return QByteArray();
  return QByteArray::fromStdString(field->CreateBlobStream(cairn::bmRead)->ReadAll());
}

}  // namespace ombrel
