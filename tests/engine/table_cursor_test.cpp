// Moving, counting and numbering records, bookmarks, keys and ranges, and
// edits at the cursor's record.
#include "engine/table/table_cursor.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/core/file_session.h"
#include "engine/files/field_types.h"
#include "engine/files/record_header.h"
#include "tests/support/table_fixture.h"
#include "tests/support/temp_dir.h"

namespace cairn {
namespace {

using testing::Field;

// ID autoinc (primary), Name string 10 (index "Name", case-insensitive),
// Group smallint (index "Group").
TTableDef Definition(bool primary) {
  TTableDef def;
  TTableFieldDef id = Field("ID", TypeInteger);
  id.sub_type = SubAutoInc;
  def.fields = {id, Field("Name", TypeString, 10), Field("Group", TypeSmallInt)};
  if (primary) {
    TTableIndexDef p = MakeIndexDef("", {"ID"});
    def.primary = p;
  }
  TTableIndexDef name = MakeIndexDef("Name", {"Name"}, false, true);
  TTableIndexDef group = MakeIndexDef("Group", {"Group", "Name"});
  def.indexes = {name, group};
  return def;
}

class TableCursorTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    CreateTable(dir_.File("t"), Definition(GetParam()));
    file_.SetTableName(dir_.File("t"));
    file_.OpenTable();
    cursor_ = std::make_unique<TTableCursor>(file_);
    // Physical order: delta, alpha, charlie, bravo, echo; groups 2, 1, 2, 1, 3.
    for (auto [name, group] : std::vector<std::pair<std::string, int>>{
             {"delta", 2}, {"alpha", 1}, {"charlie", 2}, {"bravo", 1}, {"echo", 3}}) {
      std::vector<uint8_t> record = Record(name, group);
      cursor_->PostInsert(record.data());
    }
  }

  std::vector<uint8_t> Record(const std::string& name, int group) {
    std::vector<uint8_t> record(static_cast<size_t>(file_.RecordSize()));
    file_.InitRecord(record.data());
    uint8_t value[16] = {};
    std::memcpy(value, name.data(), name.size());
    file_.SetField(record.data(), 2, value);
    StoreI16(value, static_cast<int16_t>(group));
    file_.SetField(record.data(), 3, value);
    return record;
  }

  static std::string NameOf(const std::vector<uint8_t>& record) {
    return reinterpret_cast<const char*>(record.data() + 10);
  }

  // Names in the cursor's order, walking forward or backward.
  std::vector<std::string> Walk(bool forward = true) {
    std::vector<std::string> names;
    std::vector<uint8_t> record(static_cast<size_t>(file_.RecordSize()));
    if (forward) {
      cursor_->First();
      while (cursor_->Next(record.data()) == 0)
        names.push_back(NameOf(record));
    } else {
      cursor_->Last();
      while (cursor_->Prior(record.data()) == 0)
        names.push_back(NameOf(record));
    }
    return names;
  }

  TEngineScope engine_;
  testing::TTempDir dir_;
  TDataFile file_;
  std::unique_ptr<TTableCursor> cursor_;
};

using Names = std::vector<std::string>;

TEST_P(TableCursorTest, WalksEveryOrderBothWaysAndReportsTheEnds) {
  Names physical = {"delta", "alpha", "charlie", "bravo", "echo"};
  EXPECT_EQ(Walk(), physical);  // the primary index follows the IDs
  cursor_->SelectIndex("name");
  EXPECT_EQ(Walk(), (Names{"alpha", "bravo", "charlie", "delta", "echo"}));
  EXPECT_EQ(Walk(false), (Names{"echo", "delta", "charlie", "bravo", "alpha"}));
  std::vector<uint8_t> record(static_cast<size_t>(file_.RecordSize()));
  cursor_->First();
  EXPECT_EQ(cursor_->Prior(record.data()), kErrBeginningOfFile);
  EXPECT_EQ(cursor_->Current(record.data()), kErrBeginningOfFile);
  cursor_->Last();
  EXPECT_EQ(cursor_->Next(record.data()), kErrEndOfFile);
  EXPECT_EQ(cursor_->Prior(record.data()), 0);
  EXPECT_EQ(NameOf(record), "echo");
  // An unknown name changes neither the order nor the position.
  EXPECT_THROW(cursor_->SelectIndex("nope"), ECairnEngineError);
  EXPECT_EQ(cursor_->CurrentIndex(), 1);
  EXPECT_EQ(cursor_->Current(record.data()), 0);
  EXPECT_EQ(NameOf(record), "echo");
  EXPECT_EQ(Walk(), (Names{"alpha", "bravo", "charlie", "delta", "echo"}));
}

TEST_P(TableCursorTest, RecordNumbersCountTheLiveRecordsInTheCursorsOrder) {
  cursor_->SelectIndex("Name");
  std::vector<uint8_t> record(static_cast<size_t>(file_.RecordSize()));
  cursor_->First();
  for (int32_t expected = 1; cursor_->Next(record.data()) == 0; ++expected) {
    EXPECT_EQ(cursor_->RecNo(), expected);
  }
  EXPECT_EQ(cursor_->RecordCount(), 5);
  ASSERT_TRUE(cursor_->SetRecNo(2));
  ASSERT_EQ(cursor_->Current(record.data()), 0);
  EXPECT_EQ(NameOf(record), "bravo");
  cursor_->Delete(record.data());
  // The deleted record's place goes to the one after it.
  ASSERT_EQ(cursor_->Current(record.data()), 0);
  EXPECT_EQ(NameOf(record), "charlie");
  EXPECT_EQ(cursor_->RecNo(), 2);
  EXPECT_EQ(cursor_->RecordCount(), 4);
  EXPECT_FALSE(cursor_->SetRecNo(5));

  // In physical order too, deleted records are not counted.
  cursor_->SelectIndex("");
  EXPECT_EQ(Walk(), (Names{"delta", "alpha", "charlie", "echo"}));
  ASSERT_TRUE(cursor_->SetRecNo(4));
  ASSERT_EQ(cursor_->Current(record.data()), 0);
  EXPECT_EQ(NameOf(record), "echo");
  EXPECT_EQ(cursor_->RecNo(), 4);
}

TEST_P(TableCursorTest, BookmarksKeysAndRanges) {
  cursor_->SelectIndex("Group");
  std::vector<uint8_t> record(static_cast<size_t>(file_.RecordSize()));
  // Group 2 holds charlie and delta; a partial key finds the first of them.
  std::vector<uint8_t> key = Record("", 2);
  ASSERT_TRUE(cursor_->GotoKey(key.data(), 1));
  ASSERT_EQ(cursor_->Current(record.data()), 0);
  EXPECT_EQ(NameOf(record), "charlie");
  std::vector<uint8_t> mark = cursor_->Bookmark();
  EXPECT_EQ(mark.size(), static_cast<size_t>(cursor_->BookmarkSize()));

  std::vector<uint8_t> missing = Record("", 7);
  EXPECT_FALSE(cursor_->GotoKey(missing.data(), 1));
  ASSERT_EQ(cursor_->Current(record.data()), 0);
  EXPECT_EQ(NameOf(record), "charlie");  // a failed search stays

  cursor_->SetRange(key.data(), 1, key.data(), 1);
  EXPECT_EQ(Walk(), (Names{"charlie", "delta"}));
  EXPECT_EQ(cursor_->RecordCount(), 2);
  ASSERT_TRUE(cursor_->SetRecNo(2));
  EXPECT_EQ(cursor_->RecNo(), 2);
  std::vector<uint8_t> other = cursor_->Bookmark();
  EXPECT_LT(cursor_->CompareBookmarks(mark, other), 0);
  cursor_->CancelRange();
  EXPECT_EQ(cursor_->RecordCount(), 5);
  ASSERT_TRUE(cursor_->GotoBookmark(mark));
  EXPECT_EQ(cursor_->RecNo(), 3);
}

TEST_P(TableCursorTest, EditsLockThePostFollowsTheKeyAndAnotherCursorSeesIt) {
  cursor_->SelectIndex("Name");
  std::vector<uint8_t> record(static_cast<size_t>(file_.RecordSize()));
  cursor_->First();
  ASSERT_EQ(cursor_->Next(record.data()), 0);  // alpha
  cursor_->Edit(record.data());

  TDataFile second;
  second.SetTableName(dir_.File("t"));
  second.OpenTable();
  second.LockSettings().LockRetryCount = 0;
  TTableCursor other(second);
  other.SelectIndex("Name");
  std::vector<uint8_t> seen(record.size());
  other.First();
  ASSERT_EQ(other.Next(seen.data()), 0);
  EXPECT_THROW(other.Edit(seen.data()), ECairnEngineError);

  uint8_t name[16] = "zulu";
  file_.SetField(record.data(), 2, name);
  cursor_->PostEdit(record.data());
  EXPECT_EQ(cursor_->RecNo(), 5);  // it moved to the end of the name order
  // Working from its caches, the other cursor sees the change at its next
  // refresh (or cache miss, or lock). It was on alpha, whose entry is gone,
  // so it stands on the next one; the lock is free again.
  ASSERT_EQ(other.Current(seen.data()), 0);
  EXPECT_EQ(NameOf(seen), "alpha");
  EXPECT_TRUE(other.Refresh());
  ASSERT_EQ(other.Current(seen.data()), 0);
  EXPECT_EQ(NameOf(seen), "bravo");
  other.Last();
  ASSERT_EQ(other.Prior(seen.data()), 0);
  EXPECT_EQ(NameOf(seen), "zulu");
  EXPECT_NO_THROW(other.Edit(seen.data()));
  other.CancelEdit();
}

INSTANTIATE_TEST_SUITE_P(PrimaryIndex, TableCursorTest, ::testing::Values(true, false),
                         [](const auto& param_info) {
                           return param_info.param ? "Primary" : "NoPrimary";
                         });

}  // namespace
}  // namespace cairn
