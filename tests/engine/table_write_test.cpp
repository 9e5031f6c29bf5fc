// The write path of a table with indexes: keys, "Sys Deleted", the free
// chain and its reuse, and reading in index order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/core/file_session.h"
#include "engine/files/data_file.h"
#include "engine/files/field_types.h"
#include "engine/files/record_header.h"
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
  TIndexTree& titles = table_->Indexes().Tree(2);
  std::vector<uint8_t> record(static_cast<size_t>(table_->RecordSize()));
  int visited = 0;
  TIndexPosition at;
  for (bool ok = titles.First(at); ok; ok = titles.Next(at)) {
    table_->ReadRecordAlongIndex(titles, at, true, record.data());
    EXPECT_EQ(RecordNumberOf(record.data()), at.RecordNo);
    ++visited;
  }
  EXPECT_EQ(visited, 400);
  int per_read = 32767 / table_->RecordSize();
  EXPECT_EQ(counting.CountsFor(".DAT").content_reads, (400 + per_read - 1) / per_read);

  // Backwards too, from a cold cache.
  table_->CloseTable();
  table_->OpenTable();
  counting.Reset();
  for (bool ok = titles.Last(at); ok; ok = titles.Prior(at)) {
    table_->ReadRecordAlongIndex(titles, at, false, record.data());
  }
  EXPECT_EQ(counting.CountsFor(".DAT").content_reads, (400 + per_read - 1) / per_read);
}

}  // namespace
}  // namespace cairn
