// The program on a scratch program folder: the shipped tables written by the
// template writer, an empty data folder, the FAQ and the help file, and a
// settings file of its own. Dialogs are answered through the scripted
// dialog service; windows are driven with real clicks and key presses.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QListWidget>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/ombrel_application.h"
#include "engine/files/table_creator.h"
#include "tests/support/temp_dir.h"
#include "ui/file_list_box.h"
#include "ui/scripted_dialog_service.h"

// Readable test failures for Qt's strings.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QRect& rect, std::ostream* out) {
  *out << rect.x() << "," << rect.y() << " " << rect.width() << " x " << rect.height();
}
inline void PrintTo(const QSize& size, std::ostream* out) {
  *out << size.width() << " x " << size.height();
}
inline void PrintTo(const QStringList& list, std::ostream* out) {
  *out << '{';
  for (qsizetype i = 0; i < list.size(); ++i)
    *out << (i == 0 ? "\"" : ", \"") << list[i].toStdString() << '"';
  *out << '}';
}

namespace ombrel::testing {

// Types `text` into `widget` key by key, letters outside ASCII too.
void TypeText(QWidget* widget, const QString& text);

// Double-clicks an item of a list as the user does.
void DoubleClickItem(QListWidget& list, QListWidgetItem& item);

// Another process (another copy of the program, as the engine sees it)
// holding `length` lock bytes from `start` in `file` until Release or its
// end.
class TLockHolder {
 public:
  TLockHolder(const QString& file, qint64 start, qint64 length);
  ~TLockHolder();
  TLockHolder(const TLockHolder&) = delete;
  TLockHolder& operator=(const TLockHolder&) = delete;
  bool Locked() const { return locked_; }
  void Release();

 private:
  QProcess probe_;
  bool locked_ = false;
};

// Another process (another copy of the program, as the engine sees it)
// with a table open, shared, until Release or its end.
class TTableHolder {
 public:
  explicit TTableHolder(const QString& table);
  ~TTableHolder();
  TTableHolder(const TTableHolder&) = delete;
  TTableHolder& operator=(const TTableHolder&) = delete;
  bool Open() const { return open_; }
  void Release();

 private:
  QProcess probe_;
  bool open_ = false;
};

// Runs the cairn tool as a process of its own with `arguments`, as another
// user's copy changing a log; its exit status (-1 when it did not run).
int RunCairn(const QStringList& arguments);
// Another process inserts these records into the log `table`: one JSON
// object per record, fields by name ({"Title": "...", "Description": ...}).
int InsertFromOtherProcess(const QString& table, const QStringList& records);

// One record of a log, as the tests write them.
struct TLogRecord {
  QString title;
  QString date;  // "YYYY-MM-DD", empty for none
  int priority = 0;
  QString user;         // empty: not set
  QString remind_date;  // "YYYY-MM-DD", empty for none
  QString description;
  // Values of fields beyond the template's, by field name.
  std::map<QString, QString> more;
};

class TProgramTest : public ::testing::Test {
 protected:
  TProgramTest();
  ~TProgramTest() override;

  // The program starts; `login` acts on the login dialog. Returns whether
  // it goes on running.
  bool Start(TScriptedDialogService::TModalAction login);
  // The program starts with the dialog service in use (the login answered
  // there).
  bool StartProgram();
  // From now on the program shows its real Qt dialogs, message boxes and
  // file dialogs; a TModalAnswers answers them.
  void UseRealDialogs();
  // The main window closes (as its close box does) and the program ends.
  void Stop();
  // Stop, then Start again.
  bool Restart(TScriptedDialogService::TModalAction login);

  // Login actions: the first user; a stored user with a password.
  static TScriptedDialogService::TModalAction FirstUser(const QString& name,
                                                        const QString& password);
  static TScriptedDialogService::TModalAction LogIn(const QString& password);
  // Starts on a new installation and creates `name` as the administrator.
  void StartAsNewAdmin(const QString& name = QStringLiteral("alice"));

  // A log in the data folder: a copy of the template with these records.
  void MakeLog(const QString& name, const std::vector<TLogRecord>& records);
  // A log made to `definition` (the template's fields and more).
  void MakeLog(const QString& name, const cairn::TTableDef& definition,
               const std::vector<TLogRecord>& records);
  // `count` records titled "Idea 1", "Idea 2" ... with priorities cycling
  // 1 to 5 and dates running from 2026-01-01.
  static std::vector<TLogRecord> Ideas(int count);
  // A date `offset` days from today, as TLogRecord takes it.
  static QString Today(int offset);
  // A date (an engine day number) as the program shows it.
  static QString DateText(int32_t day_number);
  // Double-clicks `file_name` in the main window's list of logs.
  void OpenLog(const QString& file_name);

  Tmainform& Main() const { return app_->mainform(); }
  TOmbrelApplication& App() const { return *app_; }
  TScriptedDialogService& Dialogs() { return *dialogs_; }
  QString StatusText(int panel) const;
  // The settings file's text.
  QString SettingsText() const;
  // A value of the settings file, "" when it has none.
  QString Setting(const QString& section, const QString& key) const;

  // The users table's records as "name/password/admin" or ".../user", in
  // name order.
  QStringList StoredUsers() const;

  // Clicks a button as the user does.
  static void Click(QAbstractButton* button);
  // Types `text` key by key, as a keyboard of any language sends it: each
  // character arrives as a key press carrying its text.
  static void TypeText(QWidget* widget, const QString& text);
  // Saves a picture of `widget` in the build folder for people to look at.
  static void SaveScreenshot(QWidget& widget, const QString& name);

  cairn::testing::TTempDir folder_;
  QString progpath_;
  QString data_;
  QString settings_;

 private:
  void FillLog(const QString& name, const std::vector<TLogRecord>& records);

  TScriptedDialogScope dialogs_;
  std::unique_ptr<TOmbrelApplication> app_;
  QByteArray saved_config_home_;
};

}  // namespace ombrel::testing
