// Tgetdateform: asks for a date for the query builder. It keeps its last date
// from one use to the next.
#pragma once

#include "ui/form.h"

class QPushButton;

namespace ombrel {

class TDateBox;

class Tgetdateform : public TForm {
  Q_OBJECT
 public:
  explicit Tgetdateform(QWidget* parent = nullptr);

  TDateBox* DateBox() const { return date_box_; }
  QPushButton* OKButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  TDateBox* date_box_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace ombrel
