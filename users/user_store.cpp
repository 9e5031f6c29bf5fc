/*
 * Gathers the users-table helpers the dialogs share: the table path built on progpath, the check
 * that ends the program when the file is missing, table setup and close, new-user validation and
 * insert, the password rule, and reading and writing user.txt.
 */
#include "users/user_store.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <stdexcept>

#include "engine/dataset/field.h"
#include "engine/table/cairn_table.h"
#include "ui/application.h"
#include "ui/dialog_service.h"
#include "ui/engine_text.h"
#include "ui/whole_file.h"
#include "users/run_values.h"

namespace ombrel {

QString UsersTablePath() {
  return RunValues().progpath + QStringLiteral("sys1.dat");
}

bool UsersTableExists() {
  return QFileInfo(UsersTablePath()).isFile();
}

bool UsersTableMissing() {
  if (UsersTableExists()) return false;
  ErrorMessage(QString::fromLatin1(kMissingUsersTable));
  // Returning true lets the caller leave before opening the table.
  Application().Terminate();
  return true;
}

void PrepareUsersTable(cairn::TCairnTable& table) {
  table.Close();
  table.SetTableName(ToEnginePath(UsersTablePath()));
  // 15 retries 100 ms apart give about 1.5 seconds of retrying for a lock.
  table.SetLockRetryCount(15);
  table.SetLockWaitTime(100);
  table.SetForceBufferFlush(false);
}

void CloseUsersTable(cairn::TCairnTable& table, bool store_failed) {
  if (!store_failed) {
    table.Close();
    return;
  }
  // The table is closed even when closing fails.
  try {
    // An exception is swallowed only on this path; without a failed store it propagates from the
    // close above.
    table.Close();
  } catch (const std::exception&) {
  }
}

bool NewUserEntriesValid(QLineEdit& name, QLineEdit& password, QLineEdit& again) {
  if (name.text().trimmed().isEmpty()) {
    ErrorMessage(QString::fromLatin1(kBlankUserName));
    name.setFocus();
    return false;
  }
  // Both entries left empty pass, which gives a user with no password.
  if (password.text().trimmed() != again.text().trimmed()) {
    ErrorMessage(QString::fromLatin1(kPasswordsDiffer));
    password.setFocus();
    return false;
  }
  return true;
}

bool InsertUser(cairn::TCairnTable& users, const QString& name, const QString& password,
                bool admin) {
  try {
    users.Insert();
    users.FieldByName("username").SetAsString(ToEngine(name));
    users.FieldByName("password").SetAsString(ToEngine(password));
    users.FieldByName("admin").SetAsBoolean(admin);
    users.Post();
    return true;
  } catch (const std::exception&) {
    // Cancels only if the insert is still pending, returning the table to its state before Insert.
    if (users.State() == cairn::dsInsert) users.Cancel();
  }
  return false;
}

bool PasswordMatches(const QString& stored, const QString& typed) {
  QString expected = stored.trimmed().toUpper();
  // E.g. stored "abc " and typed "ABC" match; an empty stored password matches any text.
  return expected.isEmpty() || expected == typed.trimmed().toUpper();
}

QString ReadLastUser() {
  QFile file(RunValues().progpath + QStringLiteral("user.txt"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
  // Reads only the first line, with CR and LF removed; a missing or unreadable file gives an empty
  // name.
  return QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
}

void WriteLastUser(const QString& name) {
  const QString path = RunValues().progpath + QStringLiteral("user.txt");
  // The whole file is replaced by the name and a CR LF line end; a failure throws.
  if (!WriteWholeFile(path, name.toUtf8() + "\r\n")) {
    throw std::runtime_error(("Unable to write to " + path).toStdString());
  }
}

}  // namespace ombrel
