// Tqueryform: the query builder. Conditions are put together line by line
// from a field, an operator and a value, joined by connectives, saved to and
// opened from .qry files, and executed as the main table's filter. The
// lines stay from one opening to the next while the program runs.
#pragma once

#include <functional>

#include "ui/form.h"

class QListWidget;
class QPushButton;
class QToolButton;

namespace cairn {
class TCairnTable;
}

namespace ombrel {

class Tgetdateform;

class Tqueryform : public TForm {
  Q_OBJECT
 public:
  Tqueryform(cairn::TCairnTable& table, Tgetdateform& date_form, QWidget* parent = nullptr);

  QListWidget* ListBox1() const { return list_box1_; }
  QListWidget* ListBox2() const { return list_box2_; }
  // "=", "<>", ">", "<".
  QToolButton* OperatorButton(const QString& op) const;
  // "AND", "AND NOT", "OR".
  QToolButton* ConnectiveButton(const QString& caption) const;
  QPushButton* DeleteButton() const { return delete_; }
  QPushButton* BitBtn1() const { return bit_btn1_; }  // Execute
  QPushButton* BitBtn3() const { return bit_btn3_; }  // Save
  QPushButton* BitBtn4() const { return bit_btn4_; }  // Open
  QPushButton* CancelButton() const { return cancel_; }
  QStringList Lines() const;

  // Execute makes the main window's "Close Query" button visible.
  std::function<void()> ShowCloseQuery;

 protected:
  void FormShow() override;

 private:
  void SpeedButton1Click(const QString& op);
  void SpeedButton6Click(const QString& caption);
  void SpeedButton9Click();
  void BitBtn1Click();
  void BitBtn3Click();
  void BitBtn4Click();
  void SetLines(const QStringList& lines);

  cairn::TCairnTable& table_;
  Tgetdateform& date_form_;
  QString query_folder_;
  QListWidget* list_box1_;
  QListWidget* list_box2_;
  std::vector<QToolButton*> operators_;
  std::vector<QToolButton*> connectives_;
  QPushButton* delete_;
  QPushButton* bit_btn1_;
  QPushButton* bit_btn3_;
  QPushButton* bit_btn4_;
  QPushButton* cancel_;
};

}  // namespace ombrel
