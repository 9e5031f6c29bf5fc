// Tgetuserform2: the login dialog, shown once at start-up. It lets a stored
// user log in, or, when the users table holds nobody, creates the first
// user, who becomes the administrator. Two panels fill the window, one at a
// time: the login panel and the first-user panel.
#pragma once

#include <QStringList>

#include "engine/table/cairn_table.h"
#include "ui/form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ombrel {

class TPasswordEdit;

class Tgetuserform2 : public TForm {
  Q_OBJECT
 public:
  explicit Tgetuserform2(QWidget* parent = nullptr);
  ~Tgetuserform2() override;

  // The login panel.
  QWidget* LoginPanel() const { return login_panel_; }
  QComboBox* ComboBox1() const { return combo_box1_; }
  QLabel* PasswordLabel() const { return password_label_; }
  QLineEdit* Edit1() const { return edit1_; }
  QPushButton* BitBtn3() const { return bit_btn3_; }
  QPushButton* BitBtn4() const { return bit_btn4_; }
  // The first-user panel.
  QWidget* FirstUserPanel() const { return first_user_panel_; }
  QLineEdit* Edit2() const { return edit2_; }
  TPasswordEdit* Edit3() const { return edit3_; }
  TPasswordEdit* Edit4() const { return edit4_; }
  QPushButton* BitBtn1() const { return bit_btn1_; }

 protected:
  void FormShow() override;
  void FormClose() override;

 private:
  void builduserlist();
  void ComboBox1Click();
  void BitBtn3Click();
  void BitBtn1Click();
  // Shows the password entry when the selected user has a password.
  void ShowPasswordEntry();

  cairn::TCairnTable table_;
  bool store_failed_ = false;  // storing the first user failed
  // The users in the list: names (the list's entries), stored passwords and
  // the administrator flags "yes" and "no", position for position.
  QStringList passwords_;
  QStringList admins_;

  QWidget* login_panel_;
  QComboBox* combo_box1_;
  QLabel* password_label_;
  QLineEdit* edit1_;
  QPushButton* bit_btn3_;
  QPushButton* bit_btn4_;
  QWidget* first_user_panel_;
  QLineEdit* edit2_;
  TPasswordEdit* edit3_;
  TPasswordEdit* edit4_;
  QPushButton* bit_btn1_;
};

}  // namespace ombrel
