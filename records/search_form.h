// Tsearchform: finds the next record of the open log whose title or
// description (its stored Rich Text Format source) contains a text. The
// window is modeless; a search moves the main table from record to record,
// in its order and through its filter, and between records it lets the user
// act every few milliseconds, so that Cancel stops it at once.
#pragma once

#include <functional>

#include "ui/form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cairn {
class TCairnTable;
}

namespace ombrel {

class Tsearchform : public TForm {
  Q_OBJECT
 public:
  explicit Tsearchform(cairn::TCairnTable& table, QWidget* parent = nullptr);

  // Shows the window without waiting for it.
  void ShowModeless();

  QLineEdit* Edit1() const { return edit1_; }
  QCheckBox* CheckBox1() const { return check_box1_; }
  QPushButton* findbtn() const { return findbtn_; }
  QPushButton* findnextbtn() const { return findnextbtn_; }
  QPushButton* BitBtn3() const { return bit_btn3_; }
  QLabel* Progress() const { return progress_; }
  bool searchcancelled() const { return searchcancelled_; }

  // Runs after every record a search has looked at (tests use it to press
  // Cancel in the middle of a search).
  std::function<void(int records)> OnRecordSearched;

 protected:
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EnableButtons();
  void findbtnClick(bool next);
  void BitBtn3Click();
  // Back to the record whose ID is `id`, through the index "ID", then the
  // order `index_name` again.
  void ReturnTo(const std::string& id, const std::string& index_name);

  cairn::TCairnTable& table_;
  bool searchcancelled_ = false;
  bool searching_ = false;
  QLineEdit* edit1_;
  QCheckBox* check_box1_;
  QPushButton* findbtn_;
  QPushButton* findnextbtn_;
  QPushButton* bit_btn3_;
  QLabel* progress_;
};

}  // namespace ombrel
