// The users table sys1 as the program uses it: where it lives, how a dialog's
// table component is set up for it, the rules for passwords, and the file
// "user.txt" that remembers who logged in last.
#pragma once

#include <QString>

namespace cairn {
class TCairnTable;
}

class QLineEdit;

namespace ombrel {

inline constexpr char kMissingUsersTable[] =
    "Bad or missing file: sys1.dat.   Reinstall the program.";
inline constexpr char kSaveUserFailed[] = "An error occurred saving the user information.";
inline constexpr char kBlankUserName[] = "User name cannot be blank.";
inline constexpr char kPasswordsDiffer[] = "Passwords do not match.";

// The entries of a new user, checked in order: a name that is not blank,
// and two password entries that are equal (both trimmed). The first that
// fails shows its message and gets the focus.
bool NewUserEntriesValid(QLineEdit& name, QLineEdit& password, QLineEdit& again);
// Stores a user: the name trimmed, the password in upper case. False, with
// the insert cancelled and the table as it was, when the table refuses.
bool InsertUser(cairn::TCairnTable& users, const QString& name, const QString& password,
                bool admin);

// When the users table is missing: shows "Bad or missing file: sys1.dat.
// Reinstall the program.", asks the program to end and answers true.
bool UsersTableMissing();

// progpath + "sys1.dat", and whether that file exists.
QString UsersTablePath();
bool UsersTableExists();
// Closes `table` and points it at the users table (shared, 15 lock retries
// 100 ms apart, no database name, no password).
void PrepareUsersTable(cairn::TCairnTable& table);
// Closes `table` when its dialog closes. After a store that failed (and was
// reported), the close meets the same failure, the file not taking what it
// writes: that is not reported a second time.
void CloseUsersTable(cairn::TCairnTable& table, bool store_failed);

// Whether `typed` opens an account whose stored password is `stored`: an
// empty stored password opens it always; otherwise both, trimmed and in
// upper case, are equal.
bool PasswordMatches(const QString& stored, const QString& typed);

// The first line of progpath + "user.txt"; empty when there is none.
QString ReadLastUser();
// Replaces progpath + "user.txt" with `name` and a line end.
void WriteLastUser(const QString& name);

}  // namespace ombrel
