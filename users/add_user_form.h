// Tadduserform: the administrator adds users, one after another; the dialog
// never closes through "Add".
#pragma once

#include "engine/table/cairn_table.h"
#include "ui/form.h"

class QLineEdit;
class QPushButton;

namespace ombrel {

class TPasswordEdit;

class Tadduserform : public TForm {
  Q_OBJECT
 public:
  explicit Tadduserform(QWidget* parent = nullptr);
  ~Tadduserform() override;

  QLineEdit* Edit2() const { return edit2_; }
  TPasswordEdit* Edit3() const { return edit3_; }
  TPasswordEdit* Edit4() const { return edit4_; }
  QPushButton* BitBtn1() const { return bit_btn1_; }
  QPushButton* CloseButton() const { return close_; }

 protected:
  void FormShow() override;
  void FormClose() override;

 private:
  void Edit2Change();
  void BitBtn1Click();

  cairn::TCairnTable table_;
  bool store_failed_ = false;  // since the dialog was shown
  QLineEdit* edit2_;
  TPasswordEdit* edit3_;
  TPasswordEdit* edit4_;
  QPushButton* bit_btn1_;
  QPushButton* close_;
};

}  // namespace ombrel
