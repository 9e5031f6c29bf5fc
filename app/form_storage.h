// TFormStorage: the settings component of a window. It keeps the window's
// placement (position, size and state) and a list of its stored properties
// in one section of the settings file "ombrel2.ini", named after the
// window's class. The window calls Restore when it is shown and Save when
// its close is allowed (and, if it was not saved since shown, when it is
// destroyed); the file is opened for each restore and each save.
//
// A stored property names a control of the window and one of its
// properties ("Splitter1.Left"); its key is the two joined by "_". Controls
// are found by object name and properties by name, both without regard to
// letter case: Checked (buttons), Caption (labels), Left, Top, Width, Height
// (any control), Columns (grids). A window may give its own accessor for a
// property that its layout decides (a panel inside a splitter, say).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

class QWidget;

namespace ombrel {

class TForm;
class TProfileFile;

// The settings file: "ombrel2.ini" in $XDG_CONFIG_HOME (default ~/.config),
// one per user.
QString SettingsFilePath();

class TFormStorage {
 public:
  struct TAccessor {
    std::function<QString()> get;
    std::function<void(const QString&)> set;
  };

  TFormStorage(QWidget& window, QString section);

  const QString& Section() const { return section_; }
  void SetStoredProperties(QStringList names) { stored_ = std::move(names); }
  const QStringList& StoredProperties() const { return stored_; }
  void SetAccessor(const QString& name, TAccessor accessor);

  // Restores placement and stored properties from the settings file.
  void Restore();
  // Saves them; raises "Unable to write to " + the file when it cannot.
  // `destroying`: the window is being destroyed ("Visible" is "1").
  void Save(bool destroying = false);
  // Whether Restore gave the window a stored position (the window then
  // stops centring itself).
  bool PlacementApplied() const { return placement_applied_; }
  // Saved (or tried to, the failure reported) at least once since the last
  // Restore.
  bool SavedSinceRestore() const { return saved_; }
  bool Restored() const { return restored_; }

 private:
  void RestorePlacement(const TProfileFile& file);
  void SavePlacement(TProfileFile& file, bool destroying);
  void RestoreProperty(const TProfileFile& file, const QString& name);
  void SaveProperty(TProfileFile& file, const QString& name);

  QWidget& window_;
  QString section_;
  QStringList stored_;
  std::map<QString, TAccessor> accessors_;  // by lower-case name
  bool placement_applied_ = false;
  bool restored_ = false;
  bool saved_ = false;
};

// Gives a dialog its settings component: restored before each show, saved
// when each close is allowed, and when the dialog is destroyed without a
// save since it was shown. The component must outlive the dialog.
std::unique_ptr<TFormStorage> AttachFormStorage(TForm& form, const QString& section);

}  // namespace ombrel
