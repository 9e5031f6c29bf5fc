// Tpasswordchangeform: every user changes their own password here; both
// entries left empty remove it.
#pragma once

#include "engine/table/cairn_table.h"
#include "ui/form.h"

class QPushButton;

namespace ombrel {

class TPasswordEdit;

class Tpasswordchangeform : public TForm {
  Q_OBJECT
 public:
  explicit Tpasswordchangeform(QWidget* parent = nullptr);
  ~Tpasswordchangeform() override;

  TPasswordEdit* Edit1() const { return edit1_; }
  TPasswordEdit* Edit2() const { return edit2_; }
  QPushButton* BitBtn1() const { return bit_btn1_; }
  QPushButton* BitBtn2() const { return bit_btn2_; }

 protected:
  void FormShow() override;
  void FormClose() override;

 private:
  void BitBtn1Click();
  void BitBtn2Click();
  // Stores `password` for the current user.
  void StorePassword(const QString& password);

  cairn::TCairnTable table_;
  bool store_failed_ = false;  // since the dialog was shown
  TPasswordEdit* edit1_;
  TPasswordEdit* edit2_;
  QPushButton* bit_btn1_;
  QPushButton* bit_btn2_;
};

}  // namespace ombrel
