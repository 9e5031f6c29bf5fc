/*
 * Builds a TTableDef from a parsed schema. Each object's keys are checked against a fixed list, so
 * a misspelled key is an error rather than being ignored. Every helper takes a "where" label that
 * prefixes its message, for example "schema: field 2 (price): "size" must be an integer from 0 to
 * 255". Every fault is raised through UsageError, giving exit status 2. Optional members treat an
 * absent key and JSON null alike and fall back to defaults.
 */
#include "tools/cairn/schema_json.h"

#include "tools/cairn/tool_error.h"
#include "tools/cairn/type_names.h"

namespace cairn::tool {
namespace {

[[noreturn]] void Bad(const std::string& where, const std::string& what) {
  UsageError("schema: " + where + ": " + what);
}

void CheckKeys(const TJson& object, const std::string& where,
               std::initializer_list<const char*> allowed) {
  // A value that is not an object fails here, before any member is read.
  if (!object.IsObject()) Bad(where, "an object is expected");
  for (const auto& member : object.Members()) {
    bool known = false;
    for (const char* key : allowed)
      known = known || member.first == key;
    if (!known) Bad(where, "unknown key \"" + member.first + "\"");
  }
}

std::string StringMember(const TJson& object, const char* key, const std::string& where,
                         bool required) {
  const TJson* value = object.Find(key);
  // A required member that is JSON null passes this test and is then reported as "must be a
  // string". An absent or null optional member gives an empty string.
  if (value == nullptr || (value->IsNull() && !required)) {
    if (required) Bad(where, std::string("\"") + key + "\" is missing");
    return "";
  }
  if (!value->IsString()) Bad(where, std::string("\"") + key + "\" must be a string");
  return value->AsString();
}

bool BoolMember(const TJson& object, const char* key, const std::string& where) {
  const TJson* value = object.Find(key);
  // An absent or null flag counts as false.
  if (value == nullptr || value->IsNull()) return false;
  if (!value->IsBool()) Bad(where, std::string("\"") + key + "\" must be true or false");
  return value->AsBool();
}

int IntMember(const TJson& object, const char* key, const std::string& where, int fallback, int low,
              int high) {
  const TJson* value = object.Find(key);
  if (value == nullptr || value->IsNull()) return fallback;
  // Both bounds are inclusive. Only the Integer kind passes, so 3.0 parsed as a Number is
  // rejected.
  if (!value->IsInteger() || value->AsInteger() < low || value->AsInteger() > high) {
    Bad(where, std::string("\"") + key + "\" must be an integer from " + std::to_string(low) +
                   " to " + std::to_string(high));
  }
  return static_cast<int>(value->AsInteger());
}

TTableFieldDef FieldFromJson(const TJson& json, size_t position) {
  // Positions are reported from 1. Once the name is read, it is appended so later messages name
  // the field too.
  std::string where = "field " + std::to_string(position + 1);
  CheckKeys(json, where,
            {"name", "type", "size", "decimals", "subtype", "required", "min", "max", "default"});
  TTableFieldDef field;
  field.name = StringMember(json, "name", where, true);
  where += " (" + field.name + ")";
  std::string type_name = StringMember(json, "type", where, true);
  std::optional<TTypeCode> type = TypeFromName(type_name);
  if (!type) Bad(where, "unknown type \"" + type_name + "\"");
  field.type = type->type;
  // The default subtype comes from the type name, and an explicit "subtype" overrides it.
  field.sub_type = IntMember(json, "subtype", where, type->sub_type, 0, 255);
  // Size and decimals are only range-checked here, not checked against the type.
  field.size = IntMember(json, "size", where, 0, 0, 255);
  field.decimals = IntMember(json, "decimals", where, 0, 0, 255);
  field.required = BoolMember(json, "required", where);
  field.min_value = StringMember(json, "min", where, false);
  field.max_value = StringMember(json, "max", where, false);
  field.default_value = StringMember(json, "default", where, false);
  return field;
}

TTableIndexDef IndexFromJson(const TJson& json, const std::string& where, bool primary) {
  CheckKeys(json, where,
            {"name", "fields", "unique", "descending", "case_insensitive", "field_descending",
             "compression"});
  TTableIndexDef index;
  // The primary index's name is optional; every other index needs one.
  index.name = StringMember(json, "name", where, !primary);
  const TJson* fields = json.Find("fields");
  // An empty "fields" array passes this check.
  if (fields == nullptr || !fields->IsArray()) Bad(where, "\"fields\" must be an array of names");
  for (const TJson& name : fields->Items()) {
    if (!name.IsString()) Bad(where, "\"fields\" must be an array of names");
    index.fields.push_back(name.AsString());
  }
  index.unique = BoolMember(json, "unique", where);
  index.descending = BoolMember(json, "descending", where);
  index.case_insensitive = BoolMember(json, "case_insensitive", where);
  if (const TJson* flags = json.Find("field_descending"); flags != nullptr && !flags->IsNull()) {
    if (!flags->IsArray()) Bad(where, "\"field_descending\" must be an array of booleans");
    for (const TJson& flag : flags->Items()) {
      if (!flag.IsBool()) Bad(where, "\"field_descending\" must be an array of booleans");
      index.field_descending.push_back(flag.AsBool());
    }
    // Each field needs one entry; for example, two fields with [true] are rejected.
    if (index.field_descending.size() != index.fields.size()) {
      Bad(where, "\"field_descending\" needs one entry per field");
    }
  }
  // Compression goes from 0 to 3 and defaults to 0.
  index.compression = IntMember(json, "compression", where, 0, 0, 3);
  return index;
}

}  // namespace

TTableDef SchemaFromJson(const TJson& schema) {
  // The top level must be an object, since CheckKeys rejects anything else.
  CheckKeys(schema, "top level", {"fields", "primary", "indexes", "options"});
  TTableDef table;
  const TJson* fields = schema.Find("fields");
  if (fields == nullptr || !fields->IsArray() || fields->Items().empty()) {
    Bad("top level", "\"fields\" must be a non-empty array");
  }
  for (size_t i = 0; i < fields->Items().size(); ++i) {
    table.fields.push_back(FieldFromJson(fields->Items()[i], i));
  }
  // "primary", "indexes" and "options" are all optional; null counts as absent.
  if (const TJson* primary = schema.Find("primary"); primary != nullptr && !primary->IsNull()) {
    table.primary = IndexFromJson(*primary, "primary", true);
  }
  if (const TJson* indexes = schema.Find("indexes"); indexes != nullptr && !indexes->IsNull()) {
    if (!indexes->IsArray()) Bad("top level", "\"indexes\" must be an array");
    // Index messages number indexes from 1, as "index 1", "index 2", and so on.
    for (size_t i = 0; i < indexes->Items().size(); ++i) {
      table.indexes.push_back(
          IndexFromJson(indexes->Items()[i], "index " + std::to_string(i + 1), false));
    }
  }
  // Without an "options" object these four fields keep TTableDef's own defaults. With one, an
  // omitted "blob_block_size" becomes 512 and the other three become 0 or empty.
  if (const TJson* options = schema.Find("options"); options != nullptr && !options->IsNull()) {
    CheckKeys(*options, "options", {"blob_block_size", "password", "language_id", "sort_id"});
    table.blob_block_size = IntMember(*options, "blob_block_size", "options", 512, 0, 65535);
    table.password = StringMember(*options, "password", "options", false);
    table.language_id = IntMember(*options, "language_id", "options", 0, 0, 65535);
    table.sort_id = IntMember(*options, "sort_id", "options", 0, 0, 65535);
  }
  return table;
}

}  // namespace cairn::tool
