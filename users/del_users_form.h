// Tdelusersform: the administrator deletes users. The grid lists every user
// but the administrator, in name order.
#pragma once

#include "engine/dataset/data_source.h"
#include "engine/table/cairn_table.h"
#include "ui/form.h"

class QCheckBox;
class QPushButton;

namespace ombrel {

class TDBGrid;
class TDBNavigator;

class Tdelusersform : public TForm {
  Q_OBJECT
 public:
  explicit Tdelusersform(QWidget* parent = nullptr);
  ~Tdelusersform() override;

  TDBGrid* Grid() const { return grid_; }
  TDBNavigator* Navigator() const { return navigator_; }
  QCheckBox* cb() const { return cb_; }
  QPushButton* CloseButton() const { return close_; }
  cairn::TCairnTable& Table() { return table_; }

 protected:
  void FormShow() override;
  void FormClose() override;

 private:
  void cbClick();

  cairn::TCairnTable table_;
  cairn::TDataSource source_;
  TDBGrid* grid_;
  TDBNavigator* navigator_;
  QCheckBox* cb_;
  QPushButton* close_;
};

}  // namespace ombrel
