/*
 * Repairs a table held exclusively: Run opens it for repair, and RunSteps first corrects the data,
 * index and BLOB headers and then rewrites each physical record. The table is closed on success or
 * discarded on failure. The header steps settle the layout, NextRecordNo and the BLOB field count
 * that the record pass relies on. The pass rebuilds the free record chain and every index tree,
 * and relinks each BLOB chain it keeps. Across records it shares the IDs held and met, the largest
 * ID, the live count and the blocks already claimed.
 */
#include "engine/files/table_repair.h"

#include <algorithm>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/core/clock.h"
#include "engine/files/field_descriptor.h"
#include "engine/files/header_review.h"
#include "engine/files/record_header.h"
#include "engine/files/repair_messages.h"

namespace cairn {
namespace {

// Advances a record ID, wrapping to 1 from kMaxRecordID or above or from a negative ID, so the
// search for an unused ID stays positive.
int32_t FollowingID(int32_t id) {
  return id >= kMaxRecordID || id < 0 ? 1 : id + 1;
}

}  // namespace

TTableRepair::TTableRepair(TDataFile& table, TRepairLog log, TRepairProgress progress)
    : table_(table), log_(std::move(log)), progress_(std::move(progress)) {}

void TTableRepair::Log(const std::string& problem, const char* action) {
  if (!log_) return;
  std::string message = problem + action;
  if (message.size() > kMaxMessageLength) message.resize(kMaxMessageLength);
  log_(message);
}

void TTableRepair::Run() {
  // Both checks come before the table is opened, so a refused repair opens nothing.
  if (!table_.IsExclusive()) table_.Raise(kErrMustBeExclusive);
  if (table_.IsReadOnly()) table_.Raise(kErrAccessDenied);
  table_.OpenTable(true);
  try {
    RunSteps();
  } catch (...) {
    // On failure the table is discarded rather than closed, so the header changes made so far are
    // not written back; only the cuts already made remain.
    table_.DiscardTable();
    throw;
  }
  table_.CloseTable();
}

void TTableRepair::RunSteps() {
  // The field layout and file length come first because every later step reads records through
  // RecordSize and NextRecordNo.
  table_.HeaderForRepair().FormatVersion = kFormatVersion;
  RepairFieldLayout();
  RepairFileLength();
  TDataHeader& header = table_.HeaderForRepair();
  // Every other user of the table re-reads it.
  header.ChangeCount =
      static_cast<int32_t>(TickCount() + static_cast<uint32_t>(header.NextRecordNo));
  RepairBlobFieldCount();
  // The free chain is rebuilt from nothing: DeleteRecord pushes each deleted record onto it in
  // record order.
  header.FirstFreeRecord = 0;
  RepairIndexHeader();
  if (header.BlobFieldCount != 0) RestartBlobFile();

  // IDs of all records are gathered before any is changed, so an ID given early never repeats one
  // that a later record already holds.
  CollectRecordIDs();
  std::vector<uint8_t> record(static_cast<size_t>(table_.RecordSize()));
  for (int32_t n = 1; n < header.NextRecordNo; ++n) {
    RepairRecord(n, record);
    Progress(n);
  }
  table_.Indexes().SetLiveRecordCount(live_records_);
  // A LastRecordID below an ID in use would let a new record reuse it, so it is raised to the
  // largest ID met.
  if (header.LastRecordID < largest_id_) {
    Log(InvalidNextRecordID(), kErrorFixed);
    header.LastRecordID = largest_id_;
  }
  table_.WriteDescriptors();
}

// ---------------------------------------------------------------------------
// Data file header

void TTableRepair::RepairFieldLayout() {
  std::vector<TFieldDescriptor> fields = table_.Layout().Fields();
  TDataHeader& header = table_.HeaderForRepair();
  for (const THeaderFinding& finding : ReviewFieldLayout(fields, header.RecordSize))
    Log(finding.problem, finding.action);
  table_.SetFieldsForRepair(std::move(fields));
}

void TTableRepair::RepairFileLength() {
  TDataHeader& header = table_.HeaderForRepair();
  const int64_t data_start = DataAreaOffset(header.FieldCount);
  const int64_t record_size = header.RecordSize;
  int64_t length = table_.Size();
  // A partial record at the end is cut off: with the data area at 1000 and 50-byte records, a
  // length of 1120 holds 2 whole records and 20 stray bytes, so the file is cut to 1100.
  if (length > data_start && (length - data_start) % record_size != 0) {
    Log(RecordsNotAligned(), kErrorFixed);
    length = data_start + (length - data_start) / record_size * record_size;
    table_.Truncate(length);
  }
  int64_t records = length > data_start ? (length - data_start) / record_size : 0;
  // Appends stop far below this; a longer file cannot be counted.
  if (records >= kMaxRecordID) table_.Raise(kErrHeaderCorrupt);
  if (records + 1 != header.NextRecordNo) {
    Log(RecordCountNotCorrect(), kErrorFixed);
    header.NextRecordNo = static_cast<int32_t>(records + 1);
  }
}

void TTableRepair::RepairBlobFieldCount() {
  TDataHeader& header = table_.HeaderForRepair();
  size_t count = table_.Layout().BlobFields().size();
  if (header.BlobFieldCount != count) {
    Log(InvalidBlobFieldCount(), kErrorFixed);
    header.BlobFieldCount = static_cast<uint16_t>(count);
    table_.OpenBlobFileForRepair();
  }
}

// ---------------------------------------------------------------------------
// Index file header

void TTableRepair::RepairIndexHeader() {
  TIndexFile& indexes = table_.Indexes();
  indexes.ResetIndexes();
  TIndexHeader header = indexes.Header();
  header.FormatVersion = 3;
  for (const THeaderFinding& finding :
       ReviewIndexHeader(header, table_.Layout(), indexes.StoredSecondaryIndexCount()))
    Log(finding.problem, finding.action);
  header.Indexes[kSysDeletedIndex] = SysDeletedDescriptor();
  indexes.SetHeader(header);
}

// ---------------------------------------------------------------------------
// BLOB file header

void TTableRepair::RestartBlobFile() {
  TBlobFile* blobs = table_.Blobs();
  if (blobs == nullptr) return;
  blobs->DiscardCache();
  const int64_t block_size = blobs->BlockSize();
  int64_t length = blobs->Size();
  // A partial block at the end is cut: with 512-byte blocks, 1300 bytes past the header keep 1024
  // and lose 276.
  if (length > kBlobHeaderSize && (length - kBlobHeaderSize) % block_size != 0) {
    Log(BlocksNotAligned(), kErrorFixed);
    length = kBlobHeaderSize + (length - kBlobHeaderSize) / block_size * block_size;
    blobs->Truncate(length);
  }
  // Block offsets are 32-bit: the blocks past that cannot be named.
  if (length > kMaxBlockOffset) blobs->Raise(kErrFileFull);
  blobs->RestartHeader(static_cast<int32_t>(length));
}

// ---------------------------------------------------------------------------
// Records

void TTableRepair::CollectRecordIDs() {
  std::vector<uint8_t> record(static_cast<size_t>(table_.RecordSize()));
  for (int32_t n = 1; n < table_.Header().NextRecordNo; ++n) {
    table_.ReadRecord(n, record.data());
    ids_in_table_.insert(RecordIdOf(record.data()));
  }
}

void TTableRepair::Progress(int32_t n) {
  if (!progress_) return;
  int64_t total = table_.Header().NextRecordNo - 1;
  // The percentage is of all physical records: record 3 of 8 reports 37. The pass runs only when
  // there are records, so total is never 0 here.
  progress_(n, static_cast<uint16_t>(int64_t{n} * 100 / total));
}

void TTableRepair::RepairRecord(int32_t n, std::vector<uint8_t>& record) {
  table_.ReadRecord(n, record.data());
  RepairRecordID(n, record.data());
  if (RecordIsDeleted(record.data())) {
    // Only 0 and 1 are stored.
    SetRecordDeleted(record.data(), true);
    RepairDeletedRecord(n, record.data());
  } else {
    RepairLiveRecord(n, record.data());
  }
  table_.StoreRecord(n, record.data());
}

void TTableRepair::RepairRecordID(int32_t n, uint8_t* record) {
  int32_t id = RecordIdOf(record);
  // IDs are positive and unique: 0, a negative ID or one met in an earlier
  // record gets the next ID that no record holds.
  if (id <= 0 || ids_met_.contains(id)) {
    Log(InvalidRecordID(n), kErrorFixed);
    TDataHeader& header = table_.HeaderForRepair();
    // The search starts after LastRecordID: with LastRecordID 7 and IDs 8 and 9 held, the record
    // gets 10 and LastRecordID becomes 10.
    id = FollowingID(header.LastRecordID);
    while (ids_in_table_.contains(id) || ids_met_.contains(id))
      id = FollowingID(id);
    header.LastRecordID = id;
    SetRecordId(record, id);
  }
  // The first record with an ID keeps it; a later record with the same ID is renumbered.
  ids_met_.insert(id);
  largest_id_ = std::max(largest_id_, id);
}

void TTableRepair::RepairDeletedRecord(int32_t n, uint8_t* record) {
  const TRecordLayout& layout = table_.Layout();
  for (int field_no : layout.BlobFields()) {
    const TFieldDescriptor& field = layout.Field(field_no);
    if (record[field.Offset] == 0) {
      layout.SetField(record, field_no, nullptr);
      continue;
    }
    int32_t reference = LoadI32(record + field.Offset + 1);
    TBlobFile* blobs = table_.Blobs();
    // A deleted record keeps no BLOB value: a chain that checks out is freed; a bad reference is
    // logged and nulled, and its blocks are left alone.
    if (blobs != nullptr && IsChainStart(*blobs, reference, n, claimed_)) {
      FreeBlob(n, record, field_no);
    } else {
      Log(InvalidBlobOffset(n), kErrorFixed);
      layout.SetField(record, field_no, nullptr);
    }
  }
  DeleteRecord(n, record);
}

void TTableRepair::DeleteRecord(int32_t n, uint8_t* record) {
  TDataHeader& header = table_.HeaderForRepair();
  TIndexFile& indexes = table_.Indexes();
  SetRecordDeleted(record, true);
  // Without a primary index deleted records are never reused: no chain.
  bool chained = header.FirstFreeRecord != 0 && indexes.HasPrimaryIndex();
  // With a primary index each deleted record links to the previous head: deleting 2 and then 5
  // makes 5 the head, pointing to 2. Without one, every link is 0 and the head is the last deleted
  // record.
  SetRecordNumber(record, chained ? header.FirstFreeRecord : 0);
  header.FirstFreeRecord = n;
  if (indexes.HasPrimaryIndex()) {
    std::vector<uint8_t> key = TIndexFile::SysDeletedKey(true, RecordIdOf(record));
    indexes.Tree(kSysDeletedIndex).Insert(key.data(), n);
  }
}

void TTableRepair::RepairLiveRecord(int32_t n, uint8_t* record) {
  const TRecordLayout& layout = table_.Layout();
  // A live record stores its own physical number where a deleted one stores its free chain link.
  SetRecordNumber(record, n);
  kept_chains_.clear();
  for (int field_no : layout.BlobFields())
    RepairLiveBlob(n, record, field_no);

  TIndexFile& indexes = table_.Indexes();
  try {
    // Every index is checked before any key goes in.
    indexes.CheckRecordKeys(record);
  } catch (const ECairnEngineError& e) {
    // Only a duplicate key deletes the record; any other failure ends the repair.
    if (e.ErrorCode() != kErrDuplicateKey) throw;
    Log(ErrorRebuildingKeys(n), kRecordDeleted);
    for (const std::vector<int32_t>& chain : kept_chains_)
      FreeBlocks(chain);
    for (int field_no : layout.BlobFields())
      layout.SetField(record, field_no, nullptr);
    DeleteRecord(n, record);
    return;
  }
  // Keys go in only after every index accepted them, so no tree holds a key of a record that was
  // then deleted.
  indexes.InsertRecordKeys(record, n);
  ++live_records_;
}

void TTableRepair::RepairLiveBlob(int32_t n, uint8_t* record, int field_no) {
  const TRecordLayout& layout = table_.Layout();
  const TFieldDescriptor& field = layout.Field(field_no);
  const bool has_value = record[field.Offset] != 0;
  const int32_t reference = LoadI32(record + field.Offset + 1);
  if (reference == 0) {
    if (has_value) layout.SetField(record, field_no, nullptr);
    return;
  }
  TBlobFile* blobs = table_.Blobs();
  // A reference with no value flag, with no BLOB file or with no valid chain start at it is logged
  // and nulled without touching its blocks.
  if (!has_value || blobs == nullptr || !IsChainStart(*blobs, reference, n, claimed_)) {
    Log(InvalidBlobOffset(n), kErrorFixed);
    layout.SetField(record, field_no, nullptr);
    return;
  }
  // A chain whose first block gives a length of 0 or less is freed and nulled, without a log line.
  if (blobs->BlockHeader(reference).BlobLength <= 0) {
    FreeBlob(n, record, field_no);
    return;
  }
  TChainInspection chain = InspectChain(*blobs, reference, n, claimed_, true);
  switch (chain.cut) {
    case TChainCut::kNone:
      break;
    case TChainCut::kBlockSize:
      Log(InvalidBlockSize(n), kErrorFixed);
      break;
    case TChainCut::kIntraBlockPointer:
      Log(InvalidIntraBlockPointer(n), kErrorFixed);
      break;
    case TChainCut::kRecursive:
      Log(RecursiveIntraBlockPointer(n), kErrorFixed);
      break;
  }
  const int32_t data_size = blobs->BlockSize() - kBlockHeaderSize;
  // Links are rewritten in the inspected order: each block points back to the one before, and the
  // last points forward to nothing, which also ends a chain cut short.
  for (size_t i = 0; i < chain.blocks.size(); ++i) {
    TBlockHeader header = blobs->BlockHeader(chain.blocks[i]);
    header.PrevBlock = i == 0 ? 0 : chain.blocks[i - 1];
    if (i + 1 == chain.blocks.size()) {
      header.NextBlock = 0;
      if (chain.last_overfull) header.UsedBytes = static_cast<uint16_t>(data_size);
    }
    blobs->SetBlockHeader(chain.blocks[i], header);
  }
  // The cut at a block size already said so for the same block.
  if (chain.last_overfull && chain.cut != TChainCut::kBlockSize) {
    Log(InvalidBlockSize(n), kErrorFixed);
  }
  claimed_.insert(chain.blocks.begin(), chain.blocks.end());
  if (chain.total != chain.blob_length) {
    Log(BlobSizeMismatch(n), kErrorFixed);
    // A chain with no data bytes is freed and nulled. Otherwise the first block's BlobLength
    // becomes what the chain holds, for example 700 where 1000 was stored.
    if (chain.total == 0) {
      FreeBlocks(chain.blocks);
      layout.SetField(record, field_no, nullptr);
      return;
    }
    TBlockHeader first = blobs->BlockHeader(reference);
    first.BlobLength = static_cast<int32_t>(chain.total);
    blobs->SetBlockHeader(reference, first);
  }
  // The kept blocks are remembered until the record's keys are checked, in case a duplicate key
  // deletes the record.
  kept_chains_.push_back(std::move(chain.blocks));
}

void TTableRepair::FreeBlob(int32_t n, uint8_t* record, int field_no) {
  const TFieldDescriptor& field = table_.Layout().Field(field_no);
  TBlobFile& blobs = *table_.Blobs();
  int32_t reference = LoadI32(record + field.Offset + 1);
  // A block-size cut is not logged here, since the chain is freed anyway.
  TChainInspection chain = InspectChain(blobs, reference, n, claimed_, false);
  if (chain.cut == TChainCut::kRecursive) Log(RecursiveIntraBlockPointer(n), kErrorFixed);
  if (chain.cut == TChainCut::kIntraBlockPointer) Log(InvalidIntraBlockPointer(n), kErrorFixed);
  claimed_.insert(chain.blocks.begin(), chain.blocks.end());
  FreeBlocks(chain.blocks);
  table_.Layout().SetField(record, field_no, nullptr);
}

void TTableRepair::FreeBlocks(const std::vector<int32_t>& blocks) {
  // In chain order, so that the chain's last block heads the free chain.
  for (int32_t block : blocks)
    table_.Blobs()->ReleaseBlock(block);
}

}  // namespace cairn
