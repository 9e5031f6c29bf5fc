// Tdelfileform: the dialog that deletes logs. A double click on a log in its
// list deletes the log's three files, after a confirmation unless the user
// cleared "Confirm before deleting".
#pragma once

#include "ui/form.h"

class QCheckBox;
class QPushButton;

namespace ombrel {

class TFileListBox;

class Tdelfileform : public TForm {
  Q_OBJECT
 public:
  explicit Tdelfileform(QWidget* parent = nullptr);

  TFileListBox* fl() const { return fl_; }
  QCheckBox* cb() const { return cb_; }
  QPushButton* CloseButton() const { return close_; }

  void flDblClick();

 protected:
  void FormShow() override;

 private:
  TFileListBox* fl_;
  QCheckBox* cb_;
  QPushButton* close_;
};

}  // namespace ombrel
