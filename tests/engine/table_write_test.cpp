// The write path of a table with indexes: keys, "Sys Deleted", the free
// chain and its reuse, and reading in index order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/core/file_session.h"
#include "engine/files/data_file.h"
#include "engine/files/field_types.h"
#include "engine/files/record_header.h"
#include "engine/files/table_verifier.h"
#include "tests/support/counting_file_system.h"
#include "tests/support/raised.h"
#include "tests/support/table_fixture.h"
#include "tests/support/temp_dir.h"

namespace cairn {
namespace {

using testing::ErrorCodeOf;
using testing::MessageOf;

using testing::Field;

class TableWriteTest : public ::testing::Test {
 protected:
  // ID autoinc (primary), Code string 10 (unique index "Code"), Title
  // string 40 (case-insensitive index "Title"), Note string 20 (no index).
  TTableDef Definition(bool with_primary = true) {
    TTableDef def;
    TTableFieldDef id = Field("ID", TypeInteger);
    id.sub_type = SubAutoInc;
    def.fields = {id, Field("Code", TypeString, 10), Field("Title", TypeString, 40),
                  Field("Note", TypeString, 20)};
    if (with_primary) {
      TTableIndexDef primary = MakeIndexDef("", {"ID"});
      def.primary = primary;
    }
    TTableIndexDef code = MakeIndexDef("Code", {"Code"}, true);
    TTableIndexDef title = MakeIndexDef("Title", {"Title"}, false, true, 3);
    def.indexes = {code, title};
    return def;
  }

  void Open(bool with_primary = true) {
    CreateTable(path_, Definition(with_primary));
    table_ = std::make_unique<TDataFile>();
    table_->SetTableName(path_);
    table_->OpenTable();
  }

  std::vector<uint8_t> Record(const std::string& code, const std::string& title,
                              const std::string& note = "") {
    std::vector<uint8_t> record(static_cast<size_t>(table_->RecordSize()));
    table_->InitRecord(record.data());
    Set(record, "Code", code);
    Set(record, "Title", title);
    Set(record, "Note", note);
    return record;
  }

  void Set(std::vector<uint8_t>& record, const std::string& field, const std::string& text) {
    std::vector<uint8_t> value(64, 0);
    std::memcpy(value.data(), text.data(), text.size());
    table_->SetField(record.data(), table_->FieldNumber(field), value.data());
  }

  int32_t Insert(const std::string& code, const std::string& title = "t") {
    std::vector<uint8_t> record = Record(code, title);
    return table_->InsertRecord(record.data());
  }

  // The entries of an index as (key bytes -> record number).
  std::map<std::vector<uint8_t>, int32_t> Entries(int index) {
    std::map<std::vector<uint8_t>, int32_t> entries;
    TIndexTree& tree = table_->Indexes().Tree(index);
    TIndexPosition at;
    for (bool ok = tree.First(at); ok; ok = tree.Next(at))
      entries[at.Key] = at.RecordNo;
    return entries;
  }

  // Reads every record along the Title index (index 2), forwards or
  // backwards, each checked to be the one its entry names; returns how many.
  int WalkTitles(bool forward) {
    TIndexTree& titles = table_->Indexes().Tree(2);
    std::vector<uint8_t> record(static_cast<size_t>(table_->RecordSize()));
    int visited = 0;
    TIndexPosition at;
    for (bool ok = forward ? titles.First(at) : titles.Last(at); ok;
         ok = forward ? titles.Next(at) : titles.Prior(at)) {
      table_->ReadRecordAlongIndex(titles, at, forward, record.data());
      EXPECT_EQ(RecordNumberOf(record.data()), at.RecordNo);
      ++visited;
    }
    return visited;
  }

  std::vector<uint8_t> FileBytes() {
    std::vector<uint8_t> all;
    for (const char* ext : {".DAT", ".IDX", ".BLB"}) {
      std::vector<uint8_t> bytes = testing::ReadBytes(dir_.File(std::string("t") + ext));
      all.insert(all.end(), bytes.begin(), bytes.end());
    }
    return all;
  }

  int ErrorCodeOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const ECairnEngineError& e) {
      message_ = e.what();
      return e.ErrorCode();
    }
    return 0;
  }

  TEngineScope engine_;
  testing::TTempDir dir_;
  std::string path_ = dir_.File("t");
  std::unique_ptr<TDataFile> table_;
  std::string message_;
};

TEST_F(TableWriteTest, DeletedSlotsAreReusedLastDeletedFirstAndSysDeletedFollows) {
  Open();
  for (int i = 1; i <= 10; ++i)
    ASSERT_EQ(Insert("c" + std::to_string(i)), i);
  table_->DeleteRecord(3);
  table_->DeleteRecord(7);
  EXPECT_EQ(table_->Header().FirstFreeRecord, 7);
  std::vector<uint8_t> record(static_cast<size_t>(table_->RecordSize()));
  table_->ReadRecord(7, record.data());
  EXPECT_EQ(RecordNumberOf(record.data()), 3);  // NextFree
  table_->ReadRecord(3, record.data());
  EXPECT_EQ(RecordNumberOf(record.data()), 0);

  std::map<std::vector<uint8_t>, int32_t> sys = Entries(kSysDeletedIndex);
  ASSERT_EQ(sys.size(), 10u);
  EXPECT_EQ(sys[TIndexFile::SysDeletedKey(true, 3)], 3);
  EXPECT_EQ(sys[TIndexFile::SysDeletedKey(true, 7)], 7);
  EXPECT_EQ(sys[TIndexFile::SysDeletedKey(false, 5)], 5);

  EXPECT_EQ(Insert("n1"), 7);
  EXPECT_EQ(Insert("n2"), 3);
  EXPECT_EQ(Insert("n3"), 11);
  EXPECT_EQ(table_->Header().FirstFreeRecord, 0);
  sys = Entries(kSysDeletedIndex);
  ASSERT_EQ(sys.size(), 11u);
  // The reused slots carry their new IDs; the deleted entries are gone.
  EXPECT_EQ(sys.count(TIndexFile::SysDeletedKey(true, 7)), 0u);
  EXPECT_EQ(sys[TIndexFile::SysDeletedKey(false, 11)], 7);
  EXPECT_EQ(sys[TIndexFile::SysDeletedKey(false, 12)], 3);
  EXPECT_EQ(sys[TIndexFile::SysDeletedKey(false, 13)], 11);
  EXPECT_EQ(table_->LiveRecordCount(), 11);
  for (int index : {0, 1, 2})
    EXPECT_EQ(table_->Indexes().Tree(index).EntryCount(), 11);
}

TEST_F(TableWriteTest, ADuplicateKeyIsRejectedWithNothingWritten) {
  Open();
  Insert("A", "first");
  table_->WriteBack(true);
  std::vector<uint8_t> before = FileBytes();
  std::vector<uint8_t> duplicate = Record("A", "second");
  EXPECT_EQ(ErrorCodeOf([&] { table_->InsertRecord(duplicate.data()); }), kErrDuplicateKey);
  // The file named is the one whose check failed: the index file.
  EXPECT_EQ(message_, "Cairn Engine Error # 9729 Duplicate key found in index Code of data file " +
                          dir_.File("t.IDX"));
  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(table_->Header().LastRecordID, 1);
  EXPECT_EQ(table_->Header().NextRecordNo, 2);
  EXPECT_EQ(table_->LiveRecordCount(), 1);
  EXPECT_EQ(table_->Indexes().Tree(2).EntryCount(), 1);
  EXPECT_EQ(Insert("B", "second"), 2);
  EXPECT_EQ(table_->Header().LastRecordID, 2);

  // A change that would duplicate a key leaves the stored record as it was.
  std::vector<uint8_t> changed = Record("A", "renamed");
  SetRecordId(changed.data(), 2);
  EXPECT_EQ(ErrorCodeOf([&] { table_->ModifyRecord(2, changed.data()); }), kErrDuplicateKey);
  std::vector<uint8_t> stored(static_cast<size_t>(table_->RecordSize()));
  table_->ReadRecord(2, stored.data());
  EXPECT_STREQ(reinterpret_cast<char*>(stored.data() + table_->FieldDescriptor("Code").Offset + 1),
               "B");
}

TEST_F(TableWriteTest, AModifyReplacesOnlyTheKeysThatChanged) {
  Open();
  Insert("A", "apple");
  Insert("B", "banana");
  int32_t index_changes = table_->Indexes().StoredChangeCount();
  std::vector<uint8_t> record = Record("A", "apple", "a note");
  SetRecordId(record.data(), 1);
  table_->ModifyRecord(1, record.data());
  // No key changed: the index file was not written at all.
  EXPECT_EQ(table_->Indexes().StoredChangeCount(), index_changes);

  Set(record, "Title", "Zucchini");
  table_->ModifyRecord(1, record.data());
  EXPECT_EQ(table_->Indexes().StoredChangeCount(), index_changes + 1);
  std::vector<int32_t> order;
  TIndexTree& titles = table_->Indexes().Tree(2);
  TIndexPosition at;
  for (bool ok = titles.First(at); ok; ok = titles.Next(at))
    order.push_back(at.RecordNo);
  EXPECT_EQ(order, (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(titles.EntryCount(), 2);
}

TEST_F(TableWriteTest, DeletingRemovesEveryKey) {
  Open();
  for (int i = 0; i < 50; ++i)
    Insert("k" + std::to_string(i), "title " + std::to_string(i % 7));
  for (int n = 1; n <= 50; n += 3)
    table_->DeleteRecord(n);
  int32_t live = table_->LiveRecordCount();
  EXPECT_EQ(live, 50 - 17);
  for (int index : {0, 1, 2})
    EXPECT_EQ(table_->Indexes().Tree(index).EntryCount(), live);
  EXPECT_EQ(table_->Indexes().Tree(kSysDeletedIndex).EntryCount(), 50);
  // Reopening reads the same trees back.
  table_->CloseTable();
  table_->OpenTable();
  EXPECT_EQ(table_->LiveRecordCount(), live);
  EXPECT_EQ(table_->Indexes().Tree(1).EntryCount(), live);
}

TEST_F(TableWriteTest, WithoutPrimaryIndexSecondaryKeysAreKeptButSlotsNeverReused) {
  Open(false);
  Insert("A");
  Insert("B");
  table_->DeleteRecord(1);
  EXPECT_EQ(Insert("C"), 3);
  EXPECT_EQ(table_->Indexes().Tree(1).EntryCount(), 2);
  EXPECT_FALSE(table_->Indexes().HasTree(0));
  EXPECT_FALSE(table_->Indexes().HasTree(kSysDeletedIndex));
  EXPECT_EQ(ErrorCodeOf([&] { Insert("B"); }), kErrDuplicateKey);
}

TEST_F(TableWriteTest, IndexOrderReadsFetchConsecutiveRecordsTogether) {
  Open();
  // Titles inserted in order: the Title index names records 1, 2, 3, ...
  for (int i = 0; i < 400; ++i) {
    char title[16];
    std::snprintf(title, sizeof title, "t%04d", i);
    Insert("c" + std::to_string(i), title);
  }
  table_->CloseTable();
  testing::TCountingFileSystem counting;
  table_->OpenTable();
  counting.Reset();
  EXPECT_EQ(WalkTitles(true), 400);
  int per_read = 32767 / table_->RecordSize();
  EXPECT_EQ(counting.CountsFor(".DAT").content_reads, (400 + per_read - 1) / per_read);

  // Backwards too, from a cold cache.
  table_->CloseTable();
  table_->OpenTable();
  counting.Reset();
  EXPECT_EQ(WalkTitles(false), 400);
  EXPECT_EQ(counting.CountsFor(".DAT").content_reads, (400 + per_read - 1) / per_read);
}

// Titles in an order that has nothing to do with the records' numbers.
std::string ScatteredTitle(int i, int count) {
  char title[16];
  std::snprintf(title, sizeof title, "t%04d", (i * 7919) % count);
  return title;
}

TEST_F(TableWriteTest, PhysicalReadAheadServesWalksWhileALookupReadsItsRecordAlone) {
  Open();
  const int count = 1200;
  for (int i = 0; i < count; ++i)
    Insert("c" + std::to_string(i));
  const int64_t record_size = table_->RecordSize();
  const int per_read = static_cast<int>(32767 / record_size);
  ASSERT_LT(per_read, count / 2);
  std::vector<int32_t> forward(count);
  std::iota(forward.begin(), forward.end(), 1);
  std::vector<int32_t> backward(forward.rbegin(), forward.rend());
  // A walk's first miss reads one record; the misses that continue it read
  // ahead. Lookups far apart read their own record each.
  const int walk_reads = 1 + (count - 1 + per_read - 1) / per_read;
  struct Case {
    const char* name;
    std::vector<int32_t> order;
    int reads;
    int64_t bytes;
  };
  const Case cases[] = {
      {"forward walk", forward, walk_reads, count * record_size},
      {"backward walk", backward, walk_reads, count * record_size},
      {"lookups", {1, 600, 100, 1100, 500}, 5, 5 * record_size},
  };
  std::vector<uint8_t> record(static_cast<size_t>(record_size));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table_->CloseTable();
    testing::TCountingFileSystem counting;
    table_->OpenTable();
    counting.Reset();
    for (int32_t n : c.order) {
      table_->ReadRecord(n, record.data());
      ASSERT_EQ(RecordNumberOf(record.data()), n);
    }
    EXPECT_EQ(counting.CountsFor(".DAT").content_reads, c.reads);
    EXPECT_EQ(counting.CountsFor(".DAT").content_bytes, c.bytes);
  }
}

TEST_F(TableWriteTest, AWalkAlongAnIndexReadsScatteredRecordsInBatchesUnderOneLockEach) {
  Open();
  const int count = 1200;
  for (int i = 0; i < count; ++i)
    Insert("c" + std::to_string(i), ScatteredTitle(i, count));
  table_->CloseTable();
  testing::TCountingFileSystem counting;
  table_->OpenTable();
  counting.Reset();
  EXPECT_EQ(WalkTitles(true), count);
  // Each operation that misses takes the read lock (one byte of the index
  // file) and reads the next 64 entries' records.
  EXPECT_EQ(counting.CountsFor(".IDX").locks, (count + 63) / 64);

  // A lookup in the middle of the index reads its own record alone.
  table_->CloseTable();
  table_->OpenTable();
  counting.Reset();
  std::vector<uint8_t> wanted = Record("c299", ScatteredTitle(299, count));
  SetRecordId(wanted.data(), 300);
  std::vector<uint8_t> key = table_->Indexes().BuildKey(2, wanted.data());
  TIndexTree& titles = table_->Indexes().Tree(2);
  TIndexPosition at;
  ASSERT_TRUE(titles.FindExact(key.data(), &at));
  std::vector<uint8_t> record(static_cast<size_t>(table_->RecordSize()));
  table_->ReadRecordAlongIndex(titles, at, true, record.data());
  EXPECT_EQ(RecordNumberOf(record.data()), 300);
  EXPECT_EQ(counting.CountsFor(".DAT").content_reads, 1);
  EXPECT_EQ(counting.CountsFor(".DAT").content_bytes, table_->RecordSize());
}

TEST_F(TableWriteTest, BranchPagesWhoseOnlyChangeIsACountWriteThoseBytesAndStayConsistent) {
  Open();
  const int count = 1200;
  for (int i = 0; i < count; ++i)
    Insert("c" + std::to_string(1000 + i), ScatteredTitle(i, count));
  for (int index : {0, 1, 2, kSysDeletedIndex})
    ASSERT_GE(table_->Indexes().Tree(index).Height(), 2) << index;
  table_->CloseTable();
  testing::TCountingFileSystem counting;
  table_->OpenTable();
  // Inserts and deletes in the middle of the keys change counts on the
  // branch pages above them; those pages go out as a few bytes each.
  counting.Reset();
  Insert("c1600x", "t0600x");
  table_->DeleteRecord(700);
  testing::TCountingFileSystem::TCounts idx = counting.CountsFor(".IDX");
  EXPECT_LT(idx.bytes_written, int64_t{idx.writes} * kIndexPageSize);
  EXPECT_NE(idx.bytes_written % kIndexPageSize, 0);
  table_->CloseTable();

  // Read back from the files: every count agrees with the leaves under it,
  // and every index holds the live records.
  EXPECT_EQ(TTableVerifier(*table_).Run(), std::vector<std::string>{});
  table_->OpenTable();
  for (int index : {0, 1, 2}) {
    EXPECT_EQ(table_->Indexes().Tree(index).EntryCount(), count) << index;
    EXPECT_EQ(Entries(index).size(), static_cast<size_t>(count)) << index;
  }
  EXPECT_EQ(table_->Indexes().Tree(kSysDeletedIndex).EntryCount(), count + 1);
}

}  // namespace
}  // namespace cairn
