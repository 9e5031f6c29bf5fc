/*
 * Builds the definitions of the two shipped tables and writes each one into a folder through the
 * engine's CreateTable. It then renames the three files CreateTable produced so they carry
 * lower-case extensions. The write functions use the definition functions' results directly, so a
 * change to a field or an index there changes what ships.
 */
#include "tools/templates/shipped_tables.h"

#include <filesystem>
#include <string>

#include "engine/files/field_types.h"

namespace ombrel {
namespace {

using cairn::MakeFieldDef;
using cairn::MakeIndexDef;

// The engine names a table's files with capital extensions and finds them
// in any letter case; the program copies the template by its lower-case
// names, so the shipped files carry those.
void LowerCaseExtensions(const std::string& base) {
  for (const char* extension : {"dat", "idx", "blb"}) {
    std::string upper = extension;
    // Shifting each letter by 'A' - 'a' upper-cases it: "dat" becomes "DAT". This holds only
    // because every extension in the list is lower-case ASCII letters.
    for (char& c : upper)
      c = static_cast<char>(c - 'a' + 'A');
    // std::filesystem::rename throws filesystem_error when the capital-named file is missing, and
    // the tool's main reports that as a std::exception.
    std::filesystem::rename(base + "." + upper, base + "." + extension);
  }
}

}  // namespace

cairn::TTableDef LogTemplateDefinition() {
  cairn::TTableDef log;
  log.fields = {
      MakeFieldDef("ID", cairn::TypeInteger, 0, cairn::SubAutoInc),
      MakeFieldDef("Title", cairn::TypeString, 100),
      MakeFieldDef("Date", cairn::TypeDate),
      MakeFieldDef("Priority", cairn::TypeSmallInt),
      MakeFieldDef("User", cairn::TypeString, 20),
      MakeFieldDef("Remind date", cairn::TypeDate),
      MakeFieldDef("Description", cairn::TypeBlob, 0, cairn::SubFormattedMemo),
  };
  log.primary = MakeIndexDef("", {"ID"}, true);
  log.indexes = {
      MakeIndexDef("ID", {"ID"}, true), MakeIndexDef("Title", {"Title"}, false, true),
      MakeIndexDef("Date", {"Date"}),   MakeIndexDef("Priority", {"Priority"}),
      MakeIndexDef("User", {"User"}),   MakeIndexDef("Remind date", {"Remind date"}),
  };
  return log;
}

cairn::TTableDef UsersTableDefinition() {
  cairn::TTableDef users;
  users.fields = {
      MakeFieldDef("ID", cairn::TypeInteger, 0, cairn::SubAutoInc),
      MakeFieldDef("username", cairn::TypeString, 10),
      MakeFieldDef("password", cairn::TypeString, 10),
      MakeFieldDef("admin", cairn::TypeBoolean),
  };
  users.primary = MakeIndexDef("", {"ID"}, true);
  users.indexes = {MakeIndexDef("username", {"username"}, true, true)};
  return users;
}

void WriteLogTemplate(const std::string& folder) {
  std::string base = folder + "/datamast";
  // The base path has no extension: CreateTable adds its capital ones, and the next call lowers
  // them.
  cairn::CreateTable(base, LogTemplateDefinition());
  LowerCaseExtensions(base);
}

void WriteUsersTable(const std::string& folder) {
  std::string base = folder + "/sys1";
  cairn::CreateTable(base, UsersTableDefinition());
  LowerCaseExtensions(base);
}

}  // namespace ombrel
