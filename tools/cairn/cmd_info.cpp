/*
 * Prints one JSON object describing a table: its data header, locale, field descriptors and index
 * descriptors, followed by counts. Record counts come both from the table and from a scan of every
 * physical record. Page and block counts are derived from the offsets stored in the index and blob
 * headers.
 */
#include <iostream>
#include <vector>

#include "engine/core/utf8.h"
#include "engine/files/field_types.h"
#include "engine/files/record_header.h"
#include "tools/cairn/commands.h"
#include "tools/cairn/json.h"
#include "tools/cairn/type_names.h"

namespace cairn::tool {
namespace {

// Names go through ValidUtf8 before they become JSON strings.
TJson Text(const std::string& bytes) {
  return TJson::String(ValidUtf8(bytes));
}

TJson HeaderJson(const TDataHeader& h) {
  TJson header = TJson::Object();
  header.Set("ChangeCount", TJson::Integer(h.ChangeCount));
  header.Set("BlobBlockSize", TJson::Integer(h.BlobBlockSize));
  header.Set("FormatVersion", TJson::Integer(h.FormatVersion));
  header.Set("FirstFreeRecord", TJson::Integer(h.FirstFreeRecord));
  header.Set("NextRecordNo", TJson::Integer(h.NextRecordNo));
  header.Set("LastRecordID", TJson::Integer(h.LastRecordID));
  header.Set("RecordSize", TJson::Integer(h.RecordSize));
  header.Set("FieldCount", TJson::Integer(h.FieldCount));
  header.Set("BlobFieldCount", TJson::Integer(h.BlobFieldCount));
  header.Set("LastUpdate", TJson::Number(h.LastUpdate));
  header.Set("Encrypted", TJson::Integer(h.Encrypted));
  header.Set("LanguageID", TJson::Integer(h.LanguageID));
  header.Set("SortID", TJson::Integer(h.SortID));
  header.Set("HeaderModified", TJson::Integer(h.HeaderModified));
  return header;
}

// Limit and default texts are in the table's code page, like its strings.
TJson StoredText(const std::string& bytes, const TTableLocale* locale) {
  // Without a locale, the bytes are handled like names.
  return locale ? TJson::String(locale->ToUtf8(bytes)) : Text(bytes);
}

TJson LocaleJson(const TTableLocale* locale) {
  if (locale == nullptr) return TJson();
  TJson json = TJson::Object();
  json.Set("locale_id", TJson::Integer(locale->LocaleId()));
  json.Set("name", TJson::String(locale->Name()));
  json.Set("code_page", TJson::Integer(locale->CodePage()));
  return json;
}

TJson FieldJson(const TFieldDescriptor& f, const TTableLocale* locale) {
  TJson field = TJson::Object();
  field.Set("number", TJson::Integer(f.FieldNo));
  field.Set("name", Text(f.FieldName));
  // Both the type name and the raw type code with its subtype are given.
  field.Set("type", TJson::String(TypeName(f.FieldType, f.SubType)));
  field.Set("code", TJson::Integer(f.FieldType));
  field.Set("subtype", TJson::Integer(f.SubType));
  field.Set("size", TJson::Integer(f.Size));
  field.Set("decimals", TJson::Integer(f.Decimals));
  field.Set("offset", TJson::Integer(f.Offset));
  field.Set("required", TJson::Bool(f.Required != 0));
  field.Set("min", StoredText(f.MinValue, locale));
  field.Set("max", StoredText(f.MaxValue, locale));
  field.Set("default", StoredText(f.DefaultValue, locale));
  return field;
}

TJson IndexJson(TDataFile& table, int number, const TIndexDescriptor& d) {
  TJson index = TJson::Object();
  index.Set("number", TJson::Integer(number));
  index.Set("name", Text(d.IndexName));
  TJson fields = TJson::Array();
  TJson field_descending = TJson::Array();
  // Bounded by kMaxKeyFields as well, so a larger count in the header never reads past the key
  // arrays.
  for (int i = 0; i < d.KeyFieldCount && i < kMaxKeyFields; ++i) {
    int field_no = d.KeyFields[i];
    // A key field number with no field in the layout is shown as that number instead of a name.
    fields.Append(table.Layout().HasField(field_no) ? Text(table.Layout().Field(field_no).FieldName)
                                                    : TJson::Integer(field_no));
    field_descending.Append(TJson::Bool(d.FieldDescending[i] != 0));
  }
  index.Set("fields", fields);
  // Index 0 is always reported unique, whatever its flag says.
  index.Set("unique", TJson::Bool(number == 0 || d.Unique != 0));
  index.Set("descending", TJson::Bool(d.Descending != 0));
  index.Set("case_insensitive", TJson::Bool(d.CaseInsensitive != 0));
  index.Set("field_descending", field_descending);
  index.Set("key_length", TJson::Integer(d.KeyLength));
  index.Set("compression", TJson::Integer(d.Compression));
  index.Set("root_page", TJson::Integer(d.RootPage));
  TIndexFile& indexes = table.Indexes();
  // Entries and height appear only for indexes that have a tree.
  if (indexes.HasTree(number)) {
    TIndexTree& tree = indexes.Tree(number);
    index.Set("entries", TJson::Integer(tree.EntryCount()));
    index.Set("height", TJson::Integer(tree.Height()));
  }
  return index;
}

}  // namespace

int InfoCommand(const TArgs& args) {
  TCommandLine command_line(args, TableOptions(), 1, 1);
  std::unique_ptr<TDataFile> table = OpenTable(command_line.Positional()[0], command_line, true);
  const TIndexHeader& index_header = table->Indexes().Header();

  TJson info = TJson::Object();
  info.Set("table", TJson::String(table->FileName()));
  info.Set("header", HeaderJson(table->Header()));
  // null for a table without a locale, whose strings are UTF-8.
  info.Set("locale", LocaleJson(table->Locale()));
  TJson fields = TJson::Array();
  for (const TFieldDescriptor& field : table->Layout().Fields())
    fields.Append(FieldJson(field, table->Locale()));
  info.Set("fields", fields);

  TJson indexes = TJson::Array();
  if (table->Indexes().HasPrimaryIndex()) {
    indexes.Append(IndexJson(*table, 0, index_header.Indexes[0]));
  }
  // Secondary slots run from 1 up to the header's count, stopping before the kSysDeletedIndex
  // slot, which is appended last on its own.
  for (int i = 1; i <= index_header.SecondaryIndexCount && i < kSysDeletedIndex; ++i) {
    indexes.Append(IndexJson(*table, i, index_header.Indexes[i]));
  }
  indexes.Append(IndexJson(*table, kSysDeletedIndex, index_header.Indexes[kSysDeletedIndex]));
  info.Set("indexes", indexes);

  // Deleted records are counted by scanning every slot, separately from LiveRecordCount.
  int32_t deleted = 0;
  std::vector<uint8_t> record(static_cast<size_t>(table->RecordSize()));
  for (int32_t n = 1; n <= table->PhysicalRecordCount(); ++n) {
    table->ReadRecord(n, record.data());
    if (RecordIsDeleted(record.data())) ++deleted;
  }
  TJson counts = TJson::Object();
  counts.Set("physical_records", TJson::Integer(table->PhysicalRecordCount()));
  counts.Set("live_records", TJson::Integer(table->LiveRecordCount()));
  counts.Set("deleted_records", TJson::Integer(deleted));
  counts.Set("primary_index", TJson::Bool(table->Indexes().HasPrimaryIndex()));
  counts.Set("index_pages",
             TJson::Integer((index_header.NextPageOffset - kIndexPageSize) / kIndexPageSize));
  if (TBlobFile* blobs = table->Blobs()) {
    // The bytes past the blob header divided by the block size: a header plus three blocks gives
    // 3.
    counts.Set("blob_blocks", TJson::Integer((blobs->Header().NextBlockOffset - kBlobHeaderSize) /
                                             blobs->BlockSize()));
  }
  info.Set("counts", counts);
  std::cout << info.Write() << "\n";
  table->CloseTable();
  return 0;
}

}  // namespace cairn::tool
