/*
 * Reads and writes a window's settings in one section of the per-user settings file. It covers
 * placement keys (edges, show state, pixel density, visibility) and a list of stored properties.
 * Each property is handled either by an accessor the window registered or by finding a named
 * control and property. Restore applies placement first, then each property, swallowing one
 * property's failure. Save writes the version, placement and properties, then flushes once.
 * AttachFormStorage wires a component into a TForm's hooks: restore comes before each show, save
 * after each allowed close, and destruction saves only when nothing was saved since the last
 * restore.
 */
#include "app/form_storage.h"

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <stdexcept>

#include "app/grid_column_storage.h"
#include "app/profile_file.h"
#include "app/profile_values.h"
#include "data_controls/db_grid.h"
#include "ui/form.h"

namespace ombrel {
namespace {

// The version of what the component writes; a file of an older version is
// not restored.
constexpr int kFormVersion = 0;

// A window not yet placed on a screen falls back to the primary screen, so the suffix and density
// below always have a screen to read.
QScreen* ScreenOf(const QWidget& window) {
  QScreen* screen = window.screen();
  return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

// A 1920 by 1080 screen gives "(1920x1080)". This is appended to the placement keys so that each
// screen size keeps its own position.
QString ScreenSuffix(const QWidget& window) {
  QSize size = ScreenOf(window)->geometry().size();
  return QStringLiteral("(%1x%2)").arg(size.width()).arg(size.height());
}

int PixelsPerInch(const QWidget& window) {
  // Rounded to an integer, for example 96.0 becomes 96. It is compared exactly on restore.
  return qRound(ScreenOf(window)->logicalDotsPerInch());
}

// The four numbers of a position key; `valid` says which were numbers.
struct TFourNumbers {
  int values[4] = {0, 0, 0, 0};
  // A part that is missing or not an integer stays false, and the caller then uses a value of its
  // own.
  bool valid[4] = {false, false, false, false};
};

// Splits on runs of spaces and commas. "10, 20,500,350" gives 10, 20, 500 and 350, all valid.
// "10,20" leaves the last two invalid. Parts beyond the fourth are ignored.
TFourNumbers SplitFour(const QString& text) {
  static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
  TFourNumbers numbers;
  QStringList parts = text.split(separators, Qt::SkipEmptyParts);
  for (int i = 0; i < 4 && i < parts.size(); ++i)
    numbers.values[i] = parts[i].toInt(&numbers.valid[i]);
  return numbers;
}

QString FourNumbers(int a, int b, int c, int d) {
  // The inverse of SplitFour, written with commas and no spaces.
  return QStringLiteral("%1,%2,%3,%4").arg(a).arg(b).arg(c).arg(d);
}

// The value of a suffixed key, else of the plain key; empty when neither
// holds one.
QString ReadScreenKey(const TProfileFile& file, const QString& section, const QString& key,
                      const QString& suffix) {
  // The suffixed key wins. The plain key, written beside it on every save, serves a screen size
  // that has never been saved.
  QString value = file.ReadString(section, key + suffix, QString());
  if (value.isEmpty()) value = file.ReadString(section, key, QString());
  return value;
}

QWidget* FindControl(QWidget& window, const QString& name) {
  // The window itself is matched first, then its descendants in findChildren order, which searches
  // recursively. The first case-insensitive match wins, so a duplicate name resolves to the
  // earliest widget found.
  if (window.objectName().compare(name, Qt::CaseInsensitive) == 0) return &window;
  for (QWidget* child : window.findChildren<QWidget*>()) {
    if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) return child;
  }
  return nullptr;
}

bool Is(const QString& a, const char* b) {
  return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString SettingsFilePath() {
  QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (folder.isEmpty()) folder = QDir::homePath() + QStringLiteral("/.config");
  // Creates the folder on every call, so a first save does not fail for a missing directory.
  QDir().mkpath(folder);
  return folder + QStringLiteral("/ombrel2.ini");
}

TFormStorage::TFormStorage(QWidget& window, QString section)
    : window_(window), section_(std::move(section)) {}

void TFormStorage::SetAccessor(const QString& name, TAccessor accessor) {
  // Keyed by lower-case name so that lookups from stored property names ignore letter case, as
  // FindControl does.
  accessors_[name.toLower()] = std::move(accessor);
}

void TFormStorage::Restore() {
  TProfileFile file(SettingsFilePath());
  // Clearing saved_ starts a new show cycle. The destroy hook saves again only if no save follows
  // this restore.
  saved_ = false;
  placement_applied_ = false;
  // A missing key reads as "0", which passes the version test below.
  int version = static_cast<int>(
      ReadInteger(file.ReadString(section_, QStringLiteral("FormVersion"), QStringLiteral("0"))));
  // An older file skips placement and properties, but restored_ is still set. A later save on
  // destruction can then overwrite the file with current values.
  if (version >= kFormVersion) {
    RestorePlacement(file);
    for (const QString& name : stored_) {
      // A property that cannot be restored keeps its value; the next one is
      // read all the same.
      try {
        RestoreProperty(file, name);
      } catch (const std::exception&) {
      }
    }
  }
  restored_ = true;
}

void TFormStorage::RestorePlacement(const TProfileFile& file) {
  QString suffix = ScreenSuffix(window_);
  QString min_max = ReadScreenKey(file, section_, QStringLiteral("MinMaxPos"), suffix);
  QString norm = ReadScreenKey(file, section_, QStringLiteral("NormPos"), suffix);
  QRect current = window_.geometry();
  TFourNumbers position = SplitFour(norm);
  // Right and bottom are exclusive edges. A window at (100, 50) of 400 by 300 gives 100, 50, 500,
  // 350. Any stored number that is missing or invalid is taken from this array.
  int fallback[4] = {current.left(), current.top(), current.left() + current.width(),
                     current.top() + current.height()};
  for (int i = 0; i < 4; ++i) {
    if (!position.valid[i]) position.values[i] = fallback[i];
  }
  // A missing key defaults to the current density, so it counts as a match. A file saved at
  // another density leaves the window where it is.
  int stored_ppi = static_cast<int>(ReadInteger(file.ReadString(
      section_, QStringLiteral("PixelsPerInch"), IntegerValue(PixelsPerInch(window_)))));
  if ((!min_max.isEmpty() || !norm.isEmpty()) && stored_ppi == PixelsPerInch(window_)) {
    int left = position.values[0];
    int top = position.values[1];
    int right = position.values[2];
    int bottom = position.values[3];
    // A fixed-size window, whose minimum equals its maximum, is only moved and keeps its size. A
    // position whose left edge is not below its right edge is ignored entirely.
    bool resizable = window_.minimumSize() != window_.maximumSize();
    if (left < right) {
      if (resizable) {
        window_.setGeometry(left, top, right - left, bottom - top);
      } else {
        window_.move(left, top);
      }
      placement_applied_ = true;
    }
  }
  int show_cmd = static_cast<int>(
      ReadInteger(file.ReadString(section_, QStringLiteral("ShowCmd"), QStringLiteral("0"))));
  // SavePlacement writes 2 when minimised, 3 when maximised and 1 otherwise. Values 6 and 7 are
  // also read as minimised, and anything else leaves the state alone. Each state is OR-ed into the
  // current ones rather than replacing them.
  switch (show_cmd) {
    case 2:
    case 6:
    case 7:
      window_.setWindowState(window_.windowState() | Qt::WindowMinimized);
      break;
    case 3:
      window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
      break;
    default:
      break;
  }
}

void TFormStorage::RestoreProperty(const TProfileFile& file, const QString& name) {
  // For example, "Splitter1.Left" becomes the key "Splitter1_Left".
  QString key = QString(name).replace(QLatin1Char('.'), QLatin1Char('_'));
  auto accessor = accessors_.find(name.toLower());
  if (accessor != accessors_.end()) {
    // An accessor receives a value only when its key exists, so a newly stored property keeps the
    // window's own default.
    if (file.HasKey(section_, key)) accessor->second.set(file.ReadString(section_, key, QString()));
    return;
  }
  // Text before the first dot names the control, and everything after it names the property.
  QString control_name = name.section(QLatin1Char('.'), 0, 0);
  QString property = name.section(QLatin1Char('.'), 1);
  QWidget* control = FindControl(window_, control_name);
  if (control == nullptr) return;
  if (Is(property, "Columns")) {
    if (auto* grid = qobject_cast<TDBGrid*>(control))
      RestoreGridColumns(file, section_, key, *grid);
    return;
  }
  if (!file.HasKey(section_, key)) return;
  QString text = file.ReadString(section_, key, QString()).trimmed();
  if (Is(property, "Checked")) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      bool checked = button->isChecked();
      // Starts from the button's current state, which ReadBoolean receives by reference.
      ReadBoolean(text, checked);
      button->setChecked(checked);
    }
  } else if (Is(property, "Caption")) {
    if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
  } else {
    // Left, Top, Width and Height are tested independently on one rectangle. A property name
    // matching none of them still reads a number and sets the unchanged geometry back.
    int value = static_cast<int>(ReadInteger(text));
    QRect geometry = control->geometry();
    if (Is(property, "Left")) geometry.moveLeft(value);
    if (Is(property, "Top")) geometry.moveTop(value);
    if (Is(property, "Width")) geometry.setWidth(value);
    if (Is(property, "Height")) geometry.setHeight(value);
    control->setGeometry(geometry);
  }
}

void TFormStorage::Save(bool destroying) {
  // A save that fails has been reported: the window's end does not try,
  // and report, again.
  saved_ = true;
  TProfileFile file(SettingsFilePath());
  file.WriteString(section_, QStringLiteral("FormVersion"), IntegerValue(kFormVersion));
  SavePlacement(file, destroying);
  for (const QString& name : stored_)
    SaveProperty(file, name);
  file.Flush();
}

void TFormStorage::SavePlacement(TProfileFile& file, bool destroying) {
  // The main window minimised with the application is recorded as such;
  // a window restored from maximised says so in its flags.
  bool minimized = window_.isMinimized();
  bool maximized = window_.isMaximized();
  // Flags is 2 only when the window is both minimised and maximised, and 0 otherwise.
  int flags = minimized && maximized ? 2 : 0;
  int show_cmd = minimized ? 2 : maximized ? 3 : 1;
  QRect normal = window_.normalGeometry();
  // A window never shown may have no valid normal geometry, so its current geometry is used
  // instead.
  if (!normal.isValid()) normal = window_.geometry();
  QString suffix = ScreenSuffix(window_);
  // MinMaxPos is always written as four -1 values. Restoring only checks whether it is non-empty.
  QString min_max = FourNumbers(-1, -1, -1, -1);
  QString norm = FourNumbers(normal.left(), normal.top(), normal.left() + normal.width(),
                             normal.top() + normal.height());
  file.WriteString(section_, QStringLiteral("Flags"), IntegerValue(flags));
  file.WriteString(section_, QStringLiteral("ShowCmd"), IntegerValue(show_cmd));
  file.WriteString(section_, QStringLiteral("PixelsPerInch"), IntegerValue(PixelsPerInch(window_)));
  // Both suffixed and plain keys are written, so the plain one carries the last position to screen
  // sizes not yet saved.
  file.WriteString(section_, QStringLiteral("MinMaxPos") + suffix, min_max);
  file.WriteString(section_, QStringLiteral("MinMaxPos"), min_max);
  file.WriteString(section_, QStringLiteral("NormPos") + suffix, norm);
  file.WriteString(section_, QStringLiteral("NormPos"), norm);
  // Visible is "1" only for the save made while the window is being destroyed.
  file.WriteString(section_, QStringLiteral("Visible"),
                   destroying ? QStringLiteral("1") : QStringLiteral("0"));
}

void TFormStorage::SaveProperty(TProfileFile& file, const QString& name) {
  QString key = QString(name).replace(QLatin1Char('.'), QLatin1Char('_'));
  auto accessor = accessors_.find(name.toLower());
  if (accessor != accessors_.end()) {
    file.WriteString(section_, key, StoredValue(accessor->second.get()));
    return;
  }
  QString control_name = name.section(QLatin1Char('.'), 0, 0);
  QString property = name.section(QLatin1Char('.'), 1);
  QWidget* control = FindControl(window_, control_name);
  // A name whose control no longer exists writes nothing, so any earlier value stays in the file.
  if (control == nullptr) return;
  QString value;
  if (Is(property, "Columns")) {
    if (auto* grid = qobject_cast<TDBGrid*>(control)) SaveGridColumns(file, section_, key, *grid);
    return;
  }
  if (Is(property, "Checked")) {
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (button == nullptr) return;
    value = BooleanValue(button->isChecked());
  } else if (Is(property, "Caption")) {
    auto* label = qobject_cast<QLabel*>(control);
    if (label == nullptr) return;
    value = label->text();
  } else if (Is(property, "Left")) {
    value = IntegerValue(control->x());
  } else if (Is(property, "Top")) {
    value = IntegerValue(control->y());
  } else if (Is(property, "Width")) {
    value = IntegerValue(control->width());
  } else if (Is(property, "Height")) {
    value = IntegerValue(control->height());
  } else {
    // A property name outside the known set is not written.
    return;
  }
  file.WriteString(section_, key, StoredValue(value));
}

std::unique_ptr<TFormStorage> AttachFormStorage(TForm& form, const QString& section) {
  auto storage = std::make_unique<TFormStorage>(form, section);
  TFormStorage* component = storage.get();
  // The hooks hold a raw pointer, so the returned component must stay alive as long as the form
  // can call them.
  form.BeforeFormShow = [component] { component->Restore(); };
  form.AfterCloseAllowed = [component] { component->Save(); };
  form.OnDestroying = [component] {
    // Saves on destruction only after a restore and only when no allowed close has saved since
    // then. This save writes Visible as "1".
    if (component->Restored() && !component->SavedSinceRestore()) component->Save(true);
  };
  return storage;
}

}  // namespace ombrel
