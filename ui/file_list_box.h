// TFileListBox: the list of the files of one folder that match a pattern
// ("*.dat"), matched without regard to letter case. It shows ordinary files
// only, each as its name with extension as the file system spells it,
// sorted by name, with a file picture in front; one entry at a time can be
// selected. Pointing it at a folder and every re-reading also make that
// folder the process's current folder.
#pragma once

#include <QListWidget>
#include <QString>

namespace ombrel {

class TFileListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TFileListBox(QWidget* parent = nullptr);

  const QString& Directory() const { return directory_; }
  // Points the list at `directory` and reads it; a folder that does not
  // exist raises "Invalid path: " + the folder.
  void SetDirectory(const QString& directory);
  void SetMask(const QString& mask) { mask_ = mask; }
  // Reads the folder again, keeping the selected name when it is still there.
  void Update();
  // The selected entry's name, and its full path (the folder, a separator
  // unless the folder ends with one, the name); empty when none.
  QString FileName() const;
  QString FullPath() const;

 private:
  QString directory_;
  QString mask_ = QStringLiteral("*.dat");
};

}  // namespace ombrel
