// The run-wide values that the windows share: the program's folder and who
// is working. Set at start-up and by the login and user dialogs.
#pragma once

#include <QString>

namespace ombrel {

struct TRunValues {
  // The program's folder, ending with a path separator; every file path is
  // built on it.
  QString progpath;
  // The user who is working; written into the User field of new records.
  QString currentuser;
  // That user's password in upper case; empty when the user has none.
  QString currentpassword;
  // The user may add and delete users.
  bool isadmin = false;
  // The administrator's name, for refusals and the delete-users list.
  QString adminname;
};

TRunValues& RunValues();

}  // namespace ombrel
