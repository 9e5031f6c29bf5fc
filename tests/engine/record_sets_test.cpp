// Filtered views: record sets from index ranges and record tests, compared
// with a plain scan that tests every record.
#include "engine/filter/record_sets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engine/core/byte_order.h"
#include "engine/core/date_time.h"
#include "engine/core/file_session.h"
#include "engine/files/field_types.h"
#include "engine/files/record_header.h"
#include "engine/filter/expr_parser.h"
#include "engine/filter/filter_eval.h"
#include "engine/filter/filter_fields.h"
#include "engine/table/table_cursor.h"
#include "tests/support/table_fixture.h"
#include "tests/support/temp_dir.h"

namespace cairn {
namespace {

using testing::Field;

// These are field numbers counted from 1 in Definition's field order, as SetField takes them.
enum : int { kId = 1, kTitle, kDate, kPriority, kUser, kRemind };

// The log table without a description; with `indexed`, indexes on Remind
// date, Priority, User (case-insensitive) and Title (case-sensitive).
TTableDef Definition(bool indexed) {
  TTableDef def;
  TTableFieldDef id = Field("ID", TypeInteger);
  // ID is auto-incremented, so Insert never sets it.
  id.sub_type = SubAutoInc;
  def.fields = {id,
                Field("Title", TypeString, 20),
                Field("Date", TypeDate),
                Field("Priority", TypeSmallInt),
                Field("User", TypeString, 10),
                Field("Remind date", TypeDate)};
  TTableIndexDef primary = MakeIndexDef("", {"ID"});
  def.primary = primary;
  if (indexed) {
    // The User index differs from the others only in its fourth argument, and the case-insensitive
    // test expects an index to serve User but not Title.
    def.indexes = {MakeIndexDef("Remind", {"Remind date"}, false, false, 3),
                   MakeIndexDef("Priority", {"Priority"}, false, false, 3),
                   MakeIndexDef("User", {"User"}, false, true, 3),
                   MakeIndexDef("Title", {"Title"}, false, false, 3)};
  }
  return def;
}

// The parameter says whether the table gets the secondary indexes, so each test runs once as
// Indexed and once as NotIndexed.
class RecordSetsTest : public ::testing::TestWithParam<bool> {
 protected:
  // Creates the table fresh in the temporary directory and then opens a cursor over it. The cursor
  // takes the file by reference, and cursor_ is declared after file_, so the cursor is destroyed
  // first.
  void Open(bool indexed) {
    CreateTable(dir_.File("t"), Definition(indexed));
    file_ = std::make_unique<TDataFile>();
    file_->SetTableName(dir_.File("t"));
    file_->OpenTable();
    cursor_ = std::make_unique<TTableCursor>(*file_);
  }

  void Insert(const std::string& title, int32_t date, int priority, const std::string& user,
              int32_t remind) {
    std::vector<uint8_t> record(static_cast<size_t>(file_->RecordSize()));
    file_->InitRecord(record.data());
    // The buffer starts as zeros, so a title shorter than the buffer needs no terminator.
    uint8_t value[32] = {};
    std::memcpy(value, title.data(), title.size());
    // An empty title is left as InitRecord made it, not set to an empty value.
    if (!title.empty()) file_->SetField(record.data(), kTitle, value);
    StoreI32(value, date);
    file_->SetField(record.data(), kDate, value);
    StoreI16(value, static_cast<int16_t>(priority));
    file_->SetField(record.data(), kPriority, value);
    // Only 4 bytes were overwritten since the title was copied, so the buffer is cleared again;
    // otherwise the title's tail would be left in the user field.
    std::memset(value, 0, sizeof value);
    std::memcpy(value, user.data(), user.size());
    file_->SetField(record.data(), kUser, value);
    StoreI32(value, remind);
    // A remind of 0 passes no value at all, which is how rows without a reminder are made; the
    // null tests below depend on these rows.
    file_->SetField(record.data(), kRemind, remind != 0 ? value : nullptr);
    cursor_->PostInsert(record.data());
  }

  // A small log: remind dates around the end of 2001, some without.
  void Fill() {
    const char* users[] = {"ann", "Bob", "ANN", "carl"};
    for (int i = 0; i < 40; ++i) {
      // Every fourth row, 10 of the 40, has no remind date. The rest fall on Dec 1 plus i, so rows
      // up to i = 30 are on or before Dec 31, which gives 23 rows that pass the reminders filter.
      int32_t remind = i % 4 == 0 ? 0 : EncodeDayNumber(2001, 12, 1) + i;
      // Rows with i divisible by 3 get "Plan" titles and the rest get "idea" titles; priority is i
      // mod 5, and "ann" and "ANN" differ only in case.
      Insert((i % 3 == 0 ? "Plan " : "idea ") + std::to_string(i), EncodeDayNumber(2001, 1, 1) + i,
             i % 5, users[i % 4], remind);
    }
  }

  // Parses the text against the file's layout and then adds and activates the filter on the
  // cursor. The handle is returned so the caller can drop the filter before adding another.
  TFilterHandle Activate(const std::string& text, TFilterOptions options = {}) {
    TLayoutFieldList fields(file_->Layout());
    TExprParser parser(fields, text, options);
    TFilterHandle handle = 0;
    EXPECT_EQ(cursor_->AddFilter(parser.FilterData().data(), parser.DataSize(), nullptr, &handle),
              0);
    EXPECT_EQ(cursor_->ActivateFilter(handle), 0);
    return handle;
  }

  // Physical numbers of the visible records, walking the cursor.
  std::vector<int32_t> Visible() {
    std::vector<int32_t> numbers;
    std::vector<uint8_t> record(static_cast<size_t>(file_->RecordSize()));
    cursor_->First();
    while (cursor_->Next(record.data()) == 0)
      numbers.push_back(cursor_->CurrentRecordNo());
    // Sorted because Scan yields ascending physical numbers, whatever order the cursor walks in.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
  }

  // The records a plain scan passes: every live record read and tested.
  std::vector<int32_t> Scan(const std::string& text, TFilterOptions options = {}) {
    TLayoutFieldList fields(file_->Layout());
    TExprParser parser(fields, text, options);
    // Builds the filter straight from the parsed buffer, away from the cursor, so no index can
    // take part and every record is tested.
    std::unique_ptr<TFilter> filter = TFilter::FromBuffer(
        parser.FilterData().data(), parser.DataSize(), file_->Layout(), file_->FileName());
    std::vector<int32_t> numbers;
    std::vector<uint8_t> record(static_cast<size_t>(file_->RecordSize()));
    // Physical numbers run from 1, and deleted slots are skipped.
    for (int32_t n = 1; n <= file_->PhysicalRecordCount(); ++n) {
      file_->ReadRecord(n, record.data());
      if (!RecordIsDeleted(record.data()) && filter->Test(record.data(), n)) numbers.push_back(n);
    }
    return numbers;
  }

  TEngineScope engine_;
  testing::TTempDir dir_;
  std::unique_ptr<TDataFile> file_;
  std::unique_ptr<TTableCursor> cursor_;
};

TEST_P(RecordSetsTest, TheRemindersFilterReadsNoRecordWhenIndexed) {
  bool indexed = GetParam();
  Open(indexed);
  Fill();
  const std::string reminders = "[Remind date] <= '12/31/2001' and [Remind date] <> null";
  Activate(reminders);
  EXPECT_EQ(Visible(), Scan(reminders));
  EXPECT_EQ(cursor_->RecordCount(), static_cast<int32_t>(Scan(reminders).size()));
  if (indexed) {
    // When indexed, the set comes from index keys alone, without reading a single record.
    EXPECT_EQ(cursor_->SetStats().records_read, 0);
    EXPECT_GT(cursor_->SetStats().keys_scanned, 0);
  } else {
    // When not indexed, each live record is read exactly once to test it.
    EXPECT_EQ(cursor_->SetStats().records_read, file_->LiveRecordCount());
  }
}

TEST_P(RecordSetsTest, NullsInOrderingTestsDependOnWhetherAnIndexServesThem) {
  bool indexed = GetParam();
  Open(indexed);
  Fill();
  // An index range never holds a null field; the record test reads a null
  // date as day 0, which is before every date.
  Activate("[Remind date] <= '12/31/2001'");
  std::vector<int32_t> scanned = Scan("[Remind date] <= '12/31/2001'");
  std::vector<int32_t> not_null = Scan("[Remind date] <= '12/31/2001' and [Remind date] <> null");
  // Fill's 10 rows without a reminder pass the scan as day 0 but are absent from the Remind index
  // range.
  EXPECT_EQ(Visible(), indexed ? not_null : scanned);
  // Guards that the data really contains null rows, since without them the previous check would
  // prove nothing.
  EXPECT_NE(scanned, not_null);
}

TEST_P(RecordSetsTest, IndexAndScanAgreeWhereTheyMust) {
  Open(GetParam());
  Fill();
  struct Case {
    const char* text;
    TFilterOptions options;
  } cases[] = {
      {"[Priority] > 2", {}},
      {"[Priority] >= 1 and [Priority] < 4", {}},
      {"[Priority] <> 3", {}},                // more than half: the complement path
      {"[Remind date] <> '12/10/2001'", {}},  // nulls are in, as with the record test
      {"[Remind date] = null", {}},
      {"not ([Priority] = 1)", {}},
      {"[Priority] = 1 or [Title] = 'idea 2'", {}},  // an OR with a scanned operand
      {"[User] = 'ann'", foCaseInsensitive},
      {"[User] = 'ann'", {}},
      {"[Title] = 'Plan*'", {}},
      {"[Title] = 'plan*'", foCaseInsensitive},
      {"[User] = 'an*' and [Priority] > 0", foCaseInsensitive},
      {"[Title] > 'idea 3' and [Remind date] <> null", {}},
  };
  // Each filter is dropped before the next one is added, so only one is active at a time and the
  // stats belong to it.
  for (const Case& c : cases) {
    TFilterHandle handle = Activate(c.text, c.options);
    EXPECT_EQ(Visible(), Scan(c.text, c.options)) << c.text;
    EXPECT_EQ(cursor_->RecordCount(), static_cast<int32_t>(Scan(c.text, c.options).size()))
        << c.text;
    ASSERT_EQ(cursor_->DropFilter(handle), 0);
  }
}

TEST_P(RecordSetsTest, ACaseInsensitiveEqualityUsesOnlyACaseInsensitiveIndex) {
  bool indexed = GetParam();
  Open(indexed);
  Fill();
  Activate("[User] = 'ann'", foCaseInsensitive);
  // Only the indexed run can avoid reading records, because the User index serves a
  // case-insensitive equality.
  EXPECT_EQ(cursor_->SetStats().records_read, indexed ? 0 : file_->LiveRecordCount());
  cursor_->Refresh();
  // A second cursor on the same file keeps its own filter and stats, apart from the first
  // cursor's.
  TTableCursor other(*file_);
  TLayoutFieldList fields(file_->Layout());
  TExprParser parser(fields, "[Title] = 'plan 3'", foCaseInsensitive);
  TFilterHandle handle = 0;
  ASSERT_EQ(other.AddFilter(parser.FilterData().data(), parser.DataSize(), nullptr, &handle), 0);
  ASSERT_EQ(other.ActivateFilter(handle), 0);
  // Title's index is case-sensitive: the records are read.
  EXPECT_EQ(other.SetStats().records_read, file_->LiveRecordCount());
  // Only row 3, titled "Plan 3", matches when case is ignored.
  EXPECT_EQ(other.RecordCount(), 1);
}

TEST_P(RecordSetsTest, RecordsTheCursorChangesAreTestedWithoutARecomputation) {
  Open(GetParam());
  Fill();
  // Priority 4 is i mod 5 = 4, which holds for 8 of Fill's rows.
  Activate("[Priority] = 4");
  int32_t before = cursor_->RecordCount();
  Insert("passes", EncodeDayNumber(2002, 1, 1), 4, "dan", 0);
  EXPECT_EQ(cursor_->RecordCount(), before + 1);
  // After PostInsert the cursor stands on the new record, which the filter tests at once.
  EXPECT_TRUE(cursor_->IsVisible(cursor_->CurrentRecordNo()));
  Insert("fails", EncodeDayNumber(2002, 1, 1), 3, "dan", 0);
  EXPECT_EQ(cursor_->RecordCount(), before + 1);
  // The failing record is still current but not visible, and the count is unchanged.
  EXPECT_FALSE(cursor_->IsVisible(cursor_->CurrentRecordNo()));
  // A deleted record leaves the view.
  std::vector<uint8_t> record(static_cast<size_t>(file_->RecordSize()));
  cursor_->First();
  ASSERT_EQ(cursor_->Next(record.data()), 0);
  // Deletes the first visible record, which must then leave both the count and the walk.
  cursor_->Delete(record.data());
  EXPECT_EQ(cursor_->RecordCount(), before);
  EXPECT_EQ(Visible(), Scan("[Priority] = 4"));
}

TEST_P(RecordSetsTest, RandomFiltersAgreeWithAPlainScan) {
  Open(GetParam());
  std::mt19937 random(99);
  // Indexed fields are never null here, so index ranges and record tests
  // must agree exactly.
  for (int i = 0; i < 120; ++i) {
    // The remind value is never 0 here, so no indexed field is null. Remind dates span Jan 1 to
    // Feb 9, 2001, and Date spans Jan 1 to Feb 19, 2000.
    Insert("t" + std::to_string(random() % 30), EncodeDayNumber(2000, 1, 1) + random() % 50,
           static_cast<int>(random() % 7), std::string(1, static_cast<char>('a' + random() % 4)),
           EncodeDayNumber(2001, 1, 1) + static_cast<int32_t>(random() % 40));
  }
  const char* fields[] = {"[Priority]", "[Remind date]", "[Date]"};
  const char* ops[] = {"=", "<>", "<", "<=", ">", ">="};
  for (int round = 0; round < 60; ++round) {
    auto term = [&] {
      int f = static_cast<int>(random() % 3);
      std::string constant =
          f == 0 ? std::to_string(random() % 7)
                 : "'1/" + std::to_string(1 + random() % 28) + (f == 1 ? "/2001'" : "/2000'");
      return std::string(fields[f]) + " " + ops[random() % 6] + " " + constant;
    };
    std::string text = term();
    for (int more = static_cast<int>(random() % 3); more > 0; --more) {
      // Up to two more terms are joined, each wrapping what came before in parentheses, so the
      // nesting leans left.
      text = (random() % 2 ? "(" + text + ") and " : "(" + text + ") or ") + term();
    }
    // About one filter in four is negated as a whole.
    if (random() % 4 == 0) text = "not (" + text + ")";
    TFilterHandle handle = Activate(text);
    EXPECT_EQ(Visible(), Scan(text)) << text;
    ASSERT_EQ(cursor_->DropFilter(handle), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Indexes, RecordSetsTest, ::testing::Values(true, false),
                         [](const auto& param_info) {
                           return param_info.param ? "Indexed" : "NotIndexed";
                         });

}  // namespace
}  // namespace cairn
