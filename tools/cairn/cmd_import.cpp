/*
 * Imports a JSON-lines file into an existing table. Every line is read into memory first; then
 * each non-blank line fills a freshly initialised record buffer that is inserted on its own. An
 * optional progress bar counts lines.
 */
#include <fstream>
#include <vector>

#include "tools/cairn/commands.h"
#include "tools/cairn/progress_bar.h"
#include "tools/cairn/record_json.h"
#include "tools/cairn/tool_error.h"

namespace cairn::tool {

int ImportCommand(const TArgs& args) {
  TCommandLine command_line(args, TableOptions({{"--progress", false, false}}), 2, 2);
  const std::string& records_path = command_line.Positional()[1];
  std::ifstream in(records_path, std::ios::binary);
  if (!in) Failure("cannot read " + records_path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);

  std::unique_ptr<TDataFile> table = OpenTable(command_line.Positional()[0], command_line, false);
  TProgressBar progress(command_line.Has("--progress"), static_cast<int64_t>(lines.size()),
                        "import");
  std::vector<uint8_t> record(static_cast<size_t>(table->RecordSize()));
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Blank lines are skipped, but they still count in the line numbers and in the progress.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // Line numbers start at 1: the third line of recs.jsonl is reported as "recs.jsonl:3: ".
    std::string where = records_path + ":" + std::to_string(i + 1) + ": ";
    // Lines before a failing one stay inserted; the failing one leaves nothing.
    try {
      table->InitRecord(record.data());
      JsonToRecord(*table, TJson::Parse(line), record.data());
      table->InsertRecord(record.data());
    } catch (const std::exception& e) {
      progress.Finish();
      // The failed record's blob values are handed back to the blob file before the table is
      // closed.
      if (TBlobFile* blobs = table->Blobs()) blobs->CloseRecordValues(record.data());
      table->CloseTable();
      Failure(where + e.what());
    }
    progress.Update(static_cast<int64_t>(i + 1));
  }
  progress.Finish();
  table->CloseTable();
  return 0;
}

}  // namespace cairn::tool
