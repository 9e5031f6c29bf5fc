/*
 * Checks a table opened shared and read-only and returns each problem found as one line. Run
 * executes Check through the table's RunOperation. Check examines the three headers, loads every
 * physical record into one buffer and then works from that buffer: IDs and BLOB chains, the free
 * record chain, each index tree, and last the free block chain against the blocks the chains
 * claimed. Part turns an engine error into a problem line, so a failure stops only the part it
 * hit.
 */
#include "engine/files/table_verifier.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/files/header_review.h"
#include "engine/files/index_key.h"
#include "engine/files/index_tree_check.h"
#include "engine/files/record_header.h"
#include "engine/files/repair_messages.h"

namespace cairn {
namespace {

std::string RecordWords(int32_t n) {
  return "physical record # " + std::to_string(n);
}

}  // namespace

TTableVerifier::TTableVerifier(TDataFile& table) : table_(table) {}

template <typename TPart>
void TTableVerifier::Part(const std::string& what, TPart&& part) {
  try {
    part();
  } catch (const ECairnEngineError& e) {
    Problem(what + " cannot be checked: " + e.what());
  }
}

std::vector<std::string> TTableVerifier::Run() {
  // Opened shared and read-only, the table can stay in use by others during the check.
  table_.SetExclusive(false);
  table_.SetReadOnly(true);
  table_.OpenTable(true);
  try {
    table_.RunOperation([this] { Check(); });
  } catch (...) {
    table_.DiscardTable();
    throw;
  }
  table_.DiscardTable();
  return problems_;
}

void TTableVerifier::Check() {
  // A change by another user starts the whole check again.
  problems_.clear();
  records_.clear();
  claimed_.clear();
  live_ = 0;
  blobs_usable_ = false;
  bool records_readable = CheckDataHeader();
  // The index and BLOB headers are checked even when the data header is not sound.
  Part("The index file header", [&] { CheckIndexHeader(); });
  Part("The BLOB file header", [&] { CheckBlobHeader(); });
  // Records can be read only through a sound layout and a file of whole
  // records; without them the header problems are all there is to say.
  if (!records_readable) return;
  Part("The records", [&] { ReadRecords(); });
  // A read that failed leaves records_ empty, and this size test then ends the check, since every
  // later step reads records from the buffer.
  if (records_.size() != static_cast<size_t>(physical_) * record_size_) return;
  Part("The records", [&] { CheckRecords(); });
  Part("The free record chain", [&] { CheckFreeRecordChain(); });
  // CheckIndexes is not wrapped: each index gets its own Part, so one broken tree does not hide
  // the others.
  CheckIndexes();
  // The free block chain runs last, after every record's chain has claimed its blocks.
  Part("The free block chain", [&] { CheckFreeBlockChain(); });
}

// ---------------------------------------------------------------------------
// Headers

bool TTableVerifier::CheckDataHeader() {
  const TDataHeader& header = table_.Header();
  std::vector<TFieldDescriptor> fields = table_.Layout().Fields();
  uint16_t record_size = header.RecordSize;
  std::vector<THeaderFinding> findings;
  try {
    findings = ReviewFieldLayout(fields, record_size);
  } catch (const ECairnEngineError& e) {
    Problem(std::string("The field layout cannot be checked: ") + e.what());
    return false;
  }
  for (const THeaderFinding& finding : findings)
    Problem(finding.problem);
  bool sound = findings.empty();

  const int64_t data_start = DataAreaOffset(header.FieldCount);
  const int64_t length = table_.Size();
  const int64_t size = header.RecordSize;
  // A sound layout has a RecordSize of at least 9.
  if (sound) {
    // A file ending at or before the data area counts as aligned. With data from 1000, 50-byte
    // records and 1120 bytes, the file is not aligned, yet it counts 2 whole records, so a
    // NextRecordNo of 3 passes the count test.
    const bool aligned = length <= data_start || (length - data_start) % size == 0;
    if (!aligned) Problem(RecordsNotAligned());
    // Counted in whole records, as repair counts after cutting a tail.
    if ((length - data_start) / size + 1 != header.NextRecordNo) {
      Problem(RecordCountNotCorrect());
      sound = false;
    }
    sound = sound && aligned;
  }
  // With a wrong BLOB field count, blobs_usable_ stays false and no chain is followed.
  if (header.BlobFieldCount != table_.Layout().BlobFields().size()) {
    Problem(InvalidBlobFieldCount());
  } else {
    blobs_usable_ = table_.Blobs() != nullptr;
  }
  record_size_ = size;
  physical_ = header.NextRecordNo - 1;
  return sound;
}

void TTableVerifier::CheckIndexHeader() {
  TIndexFile& indexes = table_.Indexes();
  TIndexHeader header = indexes.Header();
  for (const THeaderFinding& finding :
       ReviewIndexHeader(header, table_.Layout(), indexes.StoredSecondaryIndexCount())) {
    Problem(finding.problem);
  }
  TIndexDescriptor sys_deleted = indexes.Header().Indexes[kSysDeletedIndex];
  TIndexDescriptor wanted = SysDeletedDescriptor();
  // Sys Deleted must match the wanted descriptor in name and key length, and have no key fields,
  // compression or descending order.
  if (sys_deleted.IndexName != wanted.IndexName || sys_deleted.KeyLength != wanted.KeyLength ||
      sys_deleted.KeyFieldCount != 0 || sys_deleted.Compression != 0 ||
      sys_deleted.Descending != 0) {
    Problem("Invalid descriptor for index Sys Deleted");
  }
  // The index file must end exactly where the header puts its next page.
  if (indexes.Size() != indexes.Header().NextPageOffset) {
    Problem("Index file length does not match its header");
  }
}

void TTableVerifier::CheckBlobHeader() {
  TBlobFile* blobs = table_.Blobs();
  if (blobs == nullptr) return;
  const int64_t length = blobs->Size();
  if (length > kBlobHeaderSize && (length - kBlobHeaderSize) % blobs->BlockSize() != 0) {
    Problem(BlocksNotAligned());
  }
  if (blobs->Header().NextBlockOffset != length) {
    Problem("Next block offset in BLOB file header not correct");
    // Blocks the header names beyond the end cannot be read.
    if (blobs->Header().NextBlockOffset > length) blobs_usable_ = false;
  }
}

// ---------------------------------------------------------------------------
// Records

void TTableVerifier::ReadRecords() {
  std::vector<uint8_t> records(static_cast<size_t>(physical_) * record_size_);
  for (int32_t n = 1; n <= physical_; ++n)
    table_.ReadRecord(n, records.data() + static_cast<size_t>(n - 1) * record_size_);
  // The buffer replaces records_ only after every read succeeded.
  records_ = std::move(records);
}

void TTableVerifier::CheckRecords() {
  std::unordered_set<int32_t> ids;
  int32_t largest = 0;
  for (int32_t n = 1; n <= physical_; ++n) {
    const uint8_t* record = Record(n);
    int32_t id = RecordIdOf(record);
    // IDs of 0 or below and repeats are each reported; the largest ID, deleted records included,
    // bounds LastRecordID below.
    if (id <= 0 || !ids.insert(id).second) Problem(InvalidRecordID(n));
    largest = std::max(largest, id);
    if (RecordIsDeleted(record)) {
      for (int field_no : table_.Layout().BlobFields()) {
        // Each BLOB field of a deleted record whose value flag is set gives its own problem.
        if (record[table_.Layout().Field(field_no).Offset] != 0) {
          Problem("Deleted " + RecordWords(n) + " still holds a BLOB value");
        }
      }
      continue;
    }
    ++live_;
    // Each live record's BLOB values are checked in their own Part, so an error in one record's
    // chain stops only that record.
    Part("The BLOB values of " + RecordWords(n), [&] { CheckBlobs(n, record); });
  }
  if (live_ != table_.LiveRecordCount()) {
    Problem("Live record count in index file header not correct");
  }
  if (table_.Header().LastRecordID < largest) Problem(InvalidNextRecordID());
}

void TTableVerifier::CheckBlobs(int32_t n, const uint8_t* record) {
  const TRecordLayout& layout = table_.Layout();
  for (int field_no : layout.BlobFields()) {
    const TFieldDescriptor& field = layout.Field(field_no);
    const bool has_value = record[field.Offset] != 0;
    const int32_t reference = LoadI32(record + field.Offset + 1);
    if (reference == 0) continue;
    if (!blobs_usable_) {
      // Without a BLOB file every reference is wrong; with one, the header problem that made it
      // unusable was already reported.
      if (table_.Blobs() == nullptr) Problem(InvalidBlobOffset(n));
      continue;
    }
    TBlobFile& blobs = *table_.Blobs();
    if (!has_value || !IsChainStart(blobs, reference, n, claimed_)) {
      Problem(InvalidBlobOffset(n));
      continue;
    }
    TChainInspection chain = InspectChain(blobs, reference, n, claimed_, true);
    // Claimed blocks go to every later chain inspection, and a block found both in a chain and in
    // the free block chain is reported.
    claimed_.insert(chain.blocks.begin(), chain.blocks.end());
    if (chain.blob_length <= 0) {
      Problem(BlobSizeMismatch(n));
      continue;
    }
    // A cut at a block size and an overfull last block give one problem between them.
    if (chain.cut == TChainCut::kBlockSize || chain.last_overfull) Problem(InvalidBlockSize(n));
    if (chain.cut == TChainCut::kIntraBlockPointer) Problem(InvalidIntraBlockPointer(n));
    if (chain.cut == TChainCut::kRecursive) Problem(RecursiveIntraBlockPointer(n));
    if (chain.back_links_wrong) Problem("Invalid back pointer in BLOB file for " + RecordWords(n));
    if (chain.total != chain.blob_length) Problem(BlobSizeMismatch(n));
  }
}

void TTableVerifier::CheckFreeRecordChain() {
  int32_t deleted = physical_ - live_;
  int32_t first = table_.Header().FirstFreeRecord;
  if (!table_.Indexes().HasPrimaryIndex()) {
    // Deleted records are never reused: only the head is kept.
    bool sound = first == 0 ? deleted == 0
                            : first >= 1 && first <= physical_ && RecordIsDeleted(Record(first));
    if (!sound) Problem("First free record in data file header not correct");
    return;
  }
  std::unordered_set<int32_t> chain;
  // The chain is followed through each deleted record's stored link. The range test comes before
  // Record(n), and a record met twice ends the walk as a loop.
  for (int32_t n = first; n != 0; n = RecordNumberOf(Record(n))) {
    if (n < 1 || n > physical_ || !RecordIsDeleted(Record(n)) || !chain.insert(n).second) {
      Problem("The free record chain is broken at " + RecordWords(n));
      return;
    }
  }
  // A sound chain holds every deleted record: 10 physical records with 7 live need 3 links.
  if (static_cast<int32_t>(chain.size()) != deleted) {
    Problem("The free record chain holds " + std::to_string(chain.size()) + " of " +
            std::to_string(deleted) + " deleted records");
  }
}

void TTableVerifier::CheckFreeBlockChain() {
  TBlobFile* blobs = table_.Blobs();
  if (blobs == nullptr || !blobs_usable_) return;
  std::unordered_set<int32_t> met;
  for (int32_t block = blobs->Header().FirstFreeBlock; block != 0;) {
    // The walk stops at an offset that is no block, at a block a record's chain claimed, or at one
    // met before.
    if (!blobs->IsBlockOffset(block) || claimed_.contains(block) || !met.insert(block).second) {
      Problem("The free block chain is broken at block " + std::to_string(block));
      return;
    }
    block = blobs->BlockHeader(block).NextBlock;
  }
}

// ---------------------------------------------------------------------------
// Indexes

void TTableVerifier::CheckIndexes() {
  TIndexFile& indexes = table_.Indexes();
  std::unordered_set<int32_t> pages_met;
  // Each of trees 0 through SecondaryIndexCount that exists is walked, then Sys Deleted, all
  // sharing pages_met.
  for (int index = 0; index <= indexes.SecondaryIndexCount(); ++index) {
    if (indexes.HasTree(index)) CheckIndex(index, pages_met);
  }
  if (indexes.HasTree(kSysDeletedIndex)) CheckIndex(kSysDeletedIndex, pages_met);
}

void TTableVerifier::CheckIndex(int index, std::unordered_set<int32_t>& pages_met) {
  TIndexFile& indexes = table_.Indexes();
  std::string name =
      index == kSysDeletedIndex ? std::string(kSysDeletedName) : indexes.IndexDisplayName(index);
  std::string prefix = "Index " + name + ": ";
  Part("Index " + name, [&] {
    TIndexTree& tree = indexes.Tree(index);
    TIndexTreeCheck check(tree, pages_met, problems_, prefix);
    bool complete = false;
    std::vector<TTreeEntry> entries = check.Walk(&complete);
    check.CheckFreeChain();
    if (!complete) return;

    // Each record the index must hold, exactly once, with its own key.
    const bool sys_deleted = index == kSysDeletedIndex;
    std::vector<bool> seen(static_cast<size_t>(physical_) + 1);
    for (const TTreeEntry& entry : entries) {
      int32_t n = entry.record_no;
      // Sys Deleted may name deleted records; any other index may name only live ones.
      if (n < 1 || n > physical_ || (!sys_deleted && RecordIsDeleted(Record(n)))) {
        Problem(prefix + "an entry names " + RecordWords(n) + ", which is no live record");
        continue;
      }
      if (seen[static_cast<size_t>(n)]) {
        Problem(prefix + RecordWords(n) + " has more than one entry");
        continue;
      }
      seen[static_cast<size_t>(n)] = true;
      // A key rebuilt from the record must equal the entry's key.
      if (indexes.BuildKey(index, Record(n)) != entry.key) {
        Problem(prefix + "the entry of " + RecordWords(n) + " does not hold its key");
      }
    }
    for (int32_t n = 1; n <= physical_; ++n) {
      // Sys Deleted must hold an entry for every physical record, and any other index one for
      // every live record.
      bool expected = sys_deleted || !RecordIsDeleted(Record(n));
      if (expected && !seen[static_cast<size_t>(n)]) {
        Problem(prefix + RecordWords(n) + " has no entry");
      }
    }
  });
}

}  // namespace cairn
