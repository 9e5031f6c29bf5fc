/*
 * Binds a date box to a dataset field through an inner TDBEdit that owns the field link. The
 * drop-down opens on the field's date, or on today when there is no field or the field is null. A
 * picked date goes through PickDate into the field.
 */
#include "data_controls/db_date_edit.h"

#include "data_controls/db_edit.h"
#include "engine/core/date_time.h"
#include "engine/dataset/field.h"
#include "ui/error_display.h"

namespace ombrel {

TDBDateEdit::TDBDateEdit(QWidget* parent)
    : TDateBox(parent, new TDBEdit()), edit_(static_cast<TDBEdit*>(TDateBox::Edit())) {
  connect(this, &TDateBox::DropDownRequested, this, [this] {
    cairn::TField* field = edit_->Link().Field();
    DropDown(field != nullptr && !field->IsNull()
                 ? RuntimeToDate(field->AsDateTime())
                 : RuntimeToDate(cairn::ToRuntimeDateTime(cairn::LocalNow())));
  });
  connect(this, &TDateBox::DatePicked, this, [this](const QDate& date) { PickDate(date); });
}

void TDBDateEdit::SetDataSource(cairn::TDataSource* source) {
  edit_->SetDataSource(source);
}

void TDBDateEdit::SetDataField(const QString& field_name) {
  edit_->SetDataField(field_name);
}

void TDBDateEdit::PickDate(const QDate& date) {
  cairn::TFieldDataLink& link = edit_->Link();
  RunCommand([&] {
    // When the record cannot be put into edit mode, the field is left as it is; errors are handled
    // by RunCommand.
    if (!link.Edit()) return;
    link.Field()->SetAsDateTime(DateToRuntime(date));
  });
}

}  // namespace ombrel
