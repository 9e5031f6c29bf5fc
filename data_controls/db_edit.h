// TDBEdit: a one-line text box bound to a field of the active record. It
// shows the field's text; typing puts the dataset into edit mode (through
// the data source) and the typed text goes into the field when the box is
// left or the record is posted.
#pragma once

#include <QLineEdit>

#include "engine/dataset/data_link.h"

namespace cairn {
class TDataSource;
}

namespace ombrel {

class TDBEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TDBEdit(QWidget* parent = nullptr);
  ~TDBEdit() override;

  void SetDataSource(cairn::TDataSource* source);
  void SetDataField(const QString& field_name);
  cairn::TFieldDataLink& Link() { return link_; }

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void ShowField();
  void StoreText();

  cairn::TFieldDataLink link_;
  bool showing_ = false;
};

}  // namespace ombrel
