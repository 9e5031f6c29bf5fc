// TCairnPasswordDialog: asks for the password of a protected table on behalf
// of an engine session. Passwords typed into it go into the session's list;
// the open that asked tries again when it closes with OK.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace cairn {
class TCairnSession;
}

namespace ombrel {

class TCairnPasswordDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TCairnPasswordDialog(cairn::TCairnSession& session, QWidget* parent = nullptr);

  QLineEdit* Edit() const { return edit_; }
  QPushButton* AddButton() const { return add_; }
  QPushButton* RemoveButton() const { return remove_; }
  QPushButton* RemoveAllButton() const { return remove_all_; }
  QPushButton* OKButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  void EditChange();
  void AddClick();
  void RemoveClick();
  void RemoveAllClick();
  void OKClick();

  cairn::TCairnSession& session_;
  bool added_ = false;
  QLineEdit* edit_;
  QPushButton* add_;
  QPushButton* remove_;
  QPushButton* remove_all_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

// Makes the dialog the engine's way of asking for a table password.
void InstallPasswordDialog();

}  // namespace ombrel
