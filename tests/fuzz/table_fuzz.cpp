// libFuzzer target for damaged tables. The input is a table's three files
// (tests/fuzz/table_input.h), laid down as in-memory files; the target then
// does what a user of a damaged table may do:
//   1. open it and read everything: each record, each field, each BLOB
//      value, each index from first to last;
//   2. verify it;
//   3. repair it, and when the repair ends well having fixed everything it
//      found, verify it again (it must be clean) and open it with every
//      check of a normal open.
// Each step must end in success or in an ECairnEngineError; anything else
// (another exception, a sanitizer report, a hang, a repaired table that does
// not verify) is a bug.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/cairn_error.h"
#include "engine/core/file_handler.h"
#include "engine/core/file_session.h"
#include "engine/files/data_file.h"
#include "engine/files/record_header.h"
#include "engine/files/repair_messages.h"
#include "engine/files/table_repair.h"
#include "engine/files/table_verifier.h"
#include "tests/fuzz/table_input.h"

namespace {

using namespace cairn;

constexpr char kTable[] = "FUZZ";

void Lay(const char* extension, const std::vector<uint8_t>& bytes) {
  TFileHandler file;
  file.SetInMemory(true);
  file.SetExclusive(true);
  file.SetFileName(std::string(kTable) + extension);
  file.Create();
  if (!bytes.empty()) file.Write(bytes.data(), bytes.size());
  file.Close();
}

void Remove(const char* extension) {
  TFileHandler file;
  file.SetInMemory(true);
  file.SetFileName(std::string(kTable) + extension);
  if (file.Exists()) file.Delete();
}

void Prepare(TDataFile& table) {
  table.SetTableName(kTable);
  table.SetInMemory(true);
}

void ReadEverything() {
  TDataFile table;
  Prepare(table);
  table.OpenTable();
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  std::vector<uint8_t> value(256);
  const TRecordLayout& layout = table.Layout();
  for (int32_t n = 1; n <= table.PhysicalRecordCount(); ++n) {
    table.ReadRecord(n, record.data());
    if (RecordIsDeleted(record.data())) continue;
    for (int field_no = 1; field_no <= layout.FieldCount(); ++field_no)
      table.GetField(record.data(), field_no, value.data());
    TBlobFile* blobs = table.Blobs();
    if (blobs == nullptr) continue;
    for (int field_no : layout.BlobFields()) {
      if (!layout.HasValue(record.data(), field_no)) continue;
      try {
        if (blobs->OpenValue(record.data(), n, field_no, kBlobRead) == 0) {
          Check(blobs->CloseValue(record.data(), field_no));
        }
      } catch (const ECairnEngineError&) {
        // A damaged value; the rest of the table is still read.
      }
    }
  }
  TIndexFile& indexes = table.Indexes();
  for (int index = 0; index <= indexes.SecondaryIndexCount(); ++index) {
    if (!indexes.HasTree(index)) continue;
    try {
      TIndexTree& tree = indexes.Tree(index);
      TIndexPosition at;
      for (bool more = tree.First(at); more; more = tree.Next(at)) {
        table.ReadRecordAlongIndex(tree, at, true, record.data());
      }
      tree.EntryCount();
    } catch (const ECairnEngineError&) {
    }
  }
  table.CloseTable();
}

std::vector<std::string> Verify() {
  TDataFile table;
  Prepare(table);
  return TTableVerifier(table).Run();
}

void RepairAndCheck() {
  bool all_fixed = true;
  {
    TDataFile table;
    Prepare(table);
    table.SetExclusive(true);
    TTableRepair(
        table,
        [&](const std::string& message) {
          if (std::getenv("TABLE_FUZZ_VERBOSE") != nullptr) {
            std::fprintf(stderr, "repair: %s\n", message.c_str());
          }
          all_fixed = all_fixed && !message.ends_with(kErrorNotFixed);
        },
        nullptr)
        .Run();
  }
  // A problem repair says it left stays for the verifier to see.
  std::vector<std::string> problems = Verify();
  if (!all_fixed) return;
  if (!problems.empty()) {
    std::fprintf(stderr, "a repaired table does not verify:\n");
    for (const std::string& problem : problems)
      std::fprintf(stderr, "  %s\n", problem.c_str());
    std::abort();
  }
  TDataFile table;
  Prepare(table);
  table.OpenTable();
  table.CloseTable();
}

template <typename TStep>
void Step(TStep&& step) {
  try {
    step();
  } catch (const ECairnEngineError&) {
    // The one way a damaged table may be refused.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TEngineScope engine;
  // The seed corpus holds an enciphered table with this password.
  static bool known = [] {
    TFileSession::Current()->Passwords().Add("pw");
    return true;
  }();
  (void)known;
  cairn::fuzz::TTableFiles files = cairn::fuzz::SplitTableInput(data, size);
  Lay(".DAT", files.data);
  Lay(".IDX", files.index);
  Lay(".BLB", files.blob);
  Step(ReadEverything);
  Step([] { Verify(); });
  Step(RepairAndCheck);
  Remove(".DAT");
  Remove(".IDX");
  Remove(".BLB");
  return 0;
}
