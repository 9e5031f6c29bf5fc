// The tables that ship with the program: the empty log "datamast" that every
// new log is copied from, and the users table "sys1". Written at build time
// into the program folder, and by tests into scratch program folders.
#pragma once

#include <string>

#include "engine/files/table_creator.h"

namespace ombrel {

// The log template's definition: ID (auto-increment, the primary index),
// Title, Date, Priority, User, Remind date and the rich-text Description,
// with a secondary index on each of the first six.
cairn::TTableDef LogTemplateDefinition();
// The users table's: ID, username, password, admin; the index "username".
cairn::TTableDef UsersTableDefinition();

// Writes `folder`/datamast.dat, .idx and .blb (replacing them).
void WriteLogTemplate(const std::string& folder);
// Writes `folder`/sys1.dat, .idx and .blb (replacing them): no users.
void WriteUsersTable(const std::string& folder);

}  // namespace ombrel
