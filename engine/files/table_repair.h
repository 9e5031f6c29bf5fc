// TTableRepair: checks a table's three files and fixes what it can, so that a
// table damaged by a crash or an interrupted write opens again. It rebuilds
// every index and the free chains from the records and checks and cuts BLOB
// chains, reporting each problem as one line and each record as progress.
//
// The steps run in a fixed order: the field layout and the data file's
// length; the index descriptors, with every tree emptied; the BLOB header;
// then each physical record in turn (record ID, BLOB chains, keys, free
// chain); the counters last. Files are cut as the steps go; everything else
// is written back when the table is closed at the end. A step that fails
// (other than a duplicate key, which deletes the record) stops the repair
// and propagates; what was already cut stays cut, and a further repair
// starts over.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/files/blob_chain_check.h"
#include "engine/files/data_file.h"

namespace cairn {

using TRepairLog = std::function<void(const std::string& message)>;
using TRepairProgress = std::function<void(int32_t record_no, uint16_t percent_done)>;

class TTableRepair {
 public:
  // `table` is closed, with its name and file settings set; it must be set
  // to exclusive (10253 otherwise) and not read-only (11013 otherwise).
  // Either callback may be empty.
  TTableRepair(TDataFile& table, TRepairLog log, TRepairProgress progress);

  // Runs the repair; the table is closed again afterwards, also on failure.
  void Run();

 private:
  void Log(const std::string& problem, const char* action);
  void RunSteps();
  void RepairFieldLayout();
  void RepairFileLength();
  void RepairBlobFieldCount();
  void RepairIndexHeader();
  void RestartBlobFile();
  void CollectRecordIDs();
  void RepairRecord(int32_t n, std::vector<uint8_t>& record);
  void RepairRecordID(int32_t n, uint8_t* record);
  void RepairDeletedRecord(int32_t n, uint8_t* record);
  void RepairLiveRecord(int32_t n, uint8_t* record);
  // A live record's BLOB field: checks and cuts its chain; false when the
  // field was set null.
  void RepairLiveBlob(int32_t n, uint8_t* record, int field_no);
  // Frees the chain of a field (checked links only) and sets it null.
  void FreeBlob(int32_t n, uint8_t* record, int field_no);
  void FreeBlocks(const std::vector<int32_t>& blocks);
  void DeleteRecord(int32_t n, uint8_t* record);
  void Progress(int32_t n);

  TDataFile& table_;
  TRepairLog log_;
  TRepairProgress progress_;
  // Every record ID held by a record, and the IDs already given to a record
  // of this pass: a record whose ID is 0 or was met before gets a new one.
  std::unordered_set<int32_t> ids_in_table_;
  std::unordered_set<int32_t> ids_met_;
  int32_t largest_id_ = 0;
  int32_t live_records_ = 0;
  // Blocks that some chain kept or freed in this pass.
  TClaimedBlocks claimed_;
  // The blocks each BLOB field of the record in hand kept.
  std::vector<std::vector<int32_t>> kept_chains_;
};

}  // namespace cairn
