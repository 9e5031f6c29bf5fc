// Trepairlogform: "Check and Repair Log", for the administrator. It checks a
// log's three files and, when the check finds problems, repairs them, with
// the log opened exclusively: while another copy of the program has it
// open, nothing is done and the user is told. Before anything else a copy of
// the log's files as they are (its journal too) goes to a folder of its own
// under the program folder's "backup" folder. Progress shows while the work runs; the window
// then shows every message of the check and the repair.
#pragma once

#include <QString>

#include "ui/form.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ombrel {

class Trepairlogform : public TForm {
  Q_OBJECT
 public:
  explicit Trepairlogform(QWidget* parent = nullptr);

  // Checks and repairs the log whose data file is `path`, then shows the
  // messages. The log must not be open in this program. False when nothing
  // was done (the log is in use, or its copy could not be made).
  bool RepairLog(const QString& path);

  QLabel* Label1() const { return label1_; }
  QPlainTextEdit* Memo1() const { return memo1_; }
  QPushButton* CloseButton() const { return close_; }
  // The folder the last run kept its copy in.
  const QString& BackupFolder() const { return backup_folder_; }

 private:
  // The check and, when needed, the repair; what they say goes to Memo1.
  void CheckAndRepair(const QString& path);
  void Say(const QString& line);

  QLabel* label1_;
  QPlainTextEdit* memo1_;
  QPushButton* close_;
  QString backup_folder_;
};

}  // namespace ombrel
