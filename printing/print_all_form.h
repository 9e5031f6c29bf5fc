// Tprintallform: the options of Print All: OK, Cancel and "Summary Only"
// (checked when the program starts; it keeps its state from one use to the
// next).
#pragma once

#include "ui/form.h"

class QCheckBox;
class QPushButton;

namespace ombrel {

class Tprintallform : public TForm {
  Q_OBJECT
 public:
  explicit Tprintallform(QWidget* parent = nullptr);

  QPushButton* BitBtn1() const { return bit_btn1_; }
  QPushButton* BitBtn2() const { return bit_btn2_; }
  QCheckBox* CheckBox1() const { return check_box1_; }

  // Cancel: the window closes with the result Cancel.
  void BitBtn2Click();

 private:
  QPushButton* bit_btn1_;
  QPushButton* bit_btn2_;
  QCheckBox* check_box1_;
};

}  // namespace ombrel
