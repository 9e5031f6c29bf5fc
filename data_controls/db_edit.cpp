#include "data_controls/db_edit.h"

#include <QApplication>
#include <QPushButton>

#include "engine/dataset/field.h"
#include "ui/byte_length_validator.h"
#include "ui/engine_text.h"
#include "ui/error_display.h"

namespace ombrel {

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {
  link_.OnDataChange = [this](cairn::TFieldDataLink&) { ShowField(); };
  link_.OnActiveChange = [this](cairn::TFieldDataLink&) { ShowField(); };
  link_.OnEditingChange = [this](cairn::TFieldDataLink&) { ShowField(); };
  link_.OnUpdateData = [this](cairn::TFieldDataLink&) { StoreText(); };
  connect(this, &QLineEdit::textEdited, this, [this] {
    // The first key puts the record into edit mode; a record that cannot
    // be edited shows its value again.
    bool editing = false;
    RunCommand([&] { editing = link_.Edit(); });
    if (editing) {
      link_.Modified();
    } else {
      ShowField();
    }
  });
}

TDBEdit::~TDBEdit() {
  link_.SetDataSource(nullptr);
}

void TDBEdit::SetDataSource(cairn::TDataSource* source) {
  link_.SetDataSource(source);
}

void TDBEdit::SetDataField(const QString& field_name) {
  link_.SetFieldName(ToEngine(field_name));
}

void TDBEdit::ShowField() {
  showing_ = true;
  cairn::TField* field = link_.Field();
  if (field == nullptr) {
    setText(QString());
    LimitBytes(*this, -1);
  } else {
    // A string field's size counts bytes of UTF-8.
    LimitBytes(*this, field->DataType() == cairn::ftString ? field->Size() : -1);
    setText(FromEngine(link_.Editing() ? field->Text() : field->DisplayText()));
  }
  showing_ = false;
}

void TDBEdit::StoreText() {
  cairn::TField* field = link_.Field();
  if (field == nullptr) return;
  if (text().isEmpty()) {
    field->Clear();
  } else {
    field->SetText(ToEngine(text()));
  }
}

void TDBEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A value the field refuses is shown and the box keeps the focus. Not so
  // when a push button takes the focus: a message shown now would swallow
  // the button's click, and the button (OK, Cancel) settles the record
  // itself, OK reporting a refused value as it posts.
  if (!link_.Editing() || qobject_cast<QPushButton*>(QApplication::focusWidget()) != nullptr)
    return;
  if (!RunCommand([this] { link_.UpdateRecord(); })) setFocus();
}

}  // namespace ombrel
