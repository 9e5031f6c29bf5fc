/*
 * Creates a new table from a JSON schema file. The whole file is read, parsed and turned into a
 * table definition. Creation is refused if any of the table's .DAT, .IDX or .BLB files already
 * exists.
 */
#include <fstream>
#include <sstream>

#include "engine/core/file_system.h"
#include "engine/files/table_file_names.h"
#include "tools/cairn/commands.h"
#include "tools/cairn/schema_json.h"
#include "tools/cairn/tool_error.h"

namespace cairn::tool {

int CreateCommand(const TArgs& args) {
  TCommandLine command_line(args, {}, 2, 2);
  const std::string& schema_path = command_line.Positional()[0];
  const std::string& table = command_line.Positional()[1];

  std::ifstream in(schema_path, std::ios::binary);
  if (!in) Failure("cannot read " + schema_path);
  std::stringstream text;
  text << in.rdbuf();
  TTableDef definition;
  // Only JSON syntax errors become usage errors naming the file; other exceptions from
  // SchemaFromJson pass through unchanged.
  try {
    definition = SchemaFromJson(TJson::Parse(text.str()));
  } catch (const TJsonError& e) {
    UsageError(schema_path + ": not valid JSON: " + e.what());
  }

  TFileSystem& fs = TFileSystem::Current();
  // All three names are checked before anything is made, so even a lone leftover file of a table
  // stops the creation.
  for (const char* extension : {".DAT", ".IDX", ".BLB"}) {
    std::string name = fs.ResolveName(ComposeTableFileName(table, extension));
    if (fs.Exists(name)) Failure(name + " already exists; not overwriting it");
  }
  CreateTable(table, definition);
  return 0;
}

}  // namespace cairn::tool
