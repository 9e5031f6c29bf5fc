/*
 * Prints a table's records to stdout, one JSON object per line. Without --index they come in
 * physical order; with it, they come in the index's order through the cursor. An optional filter
 * expression is parsed and activated on the cursor, and --stats reports the cursor's counters on
 * stderr.
 */
#include <cstdio>
#include <iostream>
#include <vector>

#include "engine/core/cairn_error.h"
#include "engine/core/format_settings.h"
#include "engine/files/record_header.h"
#include "engine/filter/expr_parser.h"
#include "engine/filter/filter_fields.h"
#include "engine/table/table_cursor.h"
#include "tools/cairn/commands.h"
#include "tools/cairn/record_json.h"
#include "tools/cairn/tool_error.h"

namespace cairn::tool {
namespace {

void Print(TDataFile& table, int32_t n, const uint8_t* record) {
  std::cout << RecordToJson(table, n, record).Write() << "\n";
}

// Live records in physical order (only the visible ones under a filter).
void DumpPhysical(TDataFile& table, TTableCursor& cursor) {
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  // Record numbers run from 1 to the physical count. Deleted slots are skipped by their header,
  // and a filter is applied only through IsVisible.
  for (int32_t n = 1; n <= table.PhysicalRecordCount(); ++n) {
    table.ReadRecord(n, record.data());
    if (RecordIsDeleted(record.data())) continue;
    if (cursor.Filtered() && !cursor.IsVisible(n)) continue;
    Print(table, n, record.data());
  }
}

// Records in the cursor's order, walking its index.
void DumpInOrder(TDataFile& table, TTableCursor& cursor) {
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  cursor.First();
  // Next returns 0 while it delivers a record; the cursor applies any active filter itself.
  while (cursor.Next(record.data()) == 0)
    Print(table, cursor.CurrentRecordNo(), record.data());
}

// The short date format's separator: its first character that is no letter.
void UseDateFormat(const std::string& format) {
  // For "dd.mm.yyyy" the separator becomes '.'. A format made only of letters leaves the separator
  // as it was.
  TFormatSettings& settings = TFormatSettings::Process();
  settings.short_date_format = format;
  for (char c : format) {
    if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z')) {
      settings.date_separator = c;
      break;
    }
  }
}

}  // namespace

int DumpCommand(const TArgs& args) {
  TCommandLine command_line(args,
                            TableOptions({{"--index", true, false},
                                          {"--filter", true, false},
                                          {"--case-insensitive", false, false},
                                          {"--no-partial", false, false},
                                          {"--stats", false, false},
                                          {"--date-format", true, false}}),
                            1, 1);
  // Set before the table opens, so every date the dump prints uses this format.
  if (command_line.Has("--date-format")) UseDateFormat(command_line.Value("--date-format"));
  std::unique_ptr<TDataFile> table = OpenTable(command_line.Positional()[0], command_line, true);
  TTableCursor cursor(*table);
  if (command_line.Has("--index")) {
    // The index is selected before any filter is added to the cursor.
    cursor.SelectIndex(command_line.Value("--index"));
  }
  // Stays -1 in the stats output when no filter is given.
  int root_level = -1;
  if (command_line.Has("--filter")) {
    TFilterOptions options;
    if (command_line.Has("--case-insensitive")) options.Include(foCaseInsensitive);
    if (command_line.Has("--no-partial")) options.Include(foNoPartialCompare);
    TLayoutFieldList fields(table->Layout());
    TFilterHandle handle = 0;
    // Engine errors are rethrown unchanged, while other exceptions from parsing the expression
    // become a failure prefixed with "filter: ".
    try {
      TExprParser parser(fields, command_line.Value("--filter"), options);
      Check(cursor.AddFilter(parser.FilterData().data(), parser.DataSize(), nullptr, &handle));
    } catch (const ECairnEngineError&) {
      throw;
    } catch (const std::exception& e) {
      Failure(std::string("filter: ") + e.what());
    }
    Check(cursor.ActivateFilter(handle));
    root_level = cursor.Filters().Find(handle)->Level();
  }
  if (command_line.Has("--index")) {
    DumpInOrder(*table, cursor);
  } else {
    DumpPhysical(*table, cursor);
  }
  if (command_line.Has("--stats")) {
    // Printed to stderr so that stdout holds only record lines.
    std::fprintf(stderr,
                 "{\"records_read\": %lld, \"keys_scanned\": %lld, \"root_level\": %d, "
                 "\"visible\": %d}\n",
                 static_cast<long long>(cursor.SetStats().records_read),
                 static_cast<long long>(cursor.SetStats().keys_scanned), root_level,
                 cursor.RecordCount());
  }
  table->CloseTable();
  return 0;
}

}  // namespace cairn::tool
