// Table filters as the program uses them: a filter text switched on and off,
// the find family, Locate and Lookup, and a filter callback.
#include <gtest/gtest.h>

#include "engine/core/cairn_error.h"
#include "engine/core/date_time.h"
#include "engine/dataset/field.h"
#include "engine/files/field_types.h"
#include "engine/table/cairn_session.h"
#include "engine/table/cairn_table.h"
#include "tests/support/table_fixture.h"
#include "tests/support/temp_dir.h"

namespace cairn {
namespace {

class CairnTableFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TCairnSessionList::Shutdown();
    TTableDef def = testing::LogDefinition();
    TTableIndexDef user = MakeIndexDef("User", {"User"}, false, true);
    def.indexes = {user};
    CreateTable(dir_.File("log"), def);
    table_.SetTableName(dir_.File("log.dat"));
    table_.Open();
    struct Row {
      const char* title;
      const char* user;
      int remind_day;  // of December 2001; 0: none
    } rows[] = {{"Plan garden", "ann", 3}, {"idea", "Bob", 0},    {"plan trip", "ANN", 31},
                {"call", "carl", 0},       {"planet", "bob", 40}, {"Plans", "ann", 15}};
    for (const Row& row : rows) {
      table_.Append();
      table_.FieldByName("Title").SetAsString(row.title);
      table_.FieldByName("User").SetAsString(row.user);
      if (row.remind_day != 0) {
        table_.FieldByName("Remind date")
            .SetAsDateTime(EncodeDayNumber(2001, 12, 1) + row.remind_day - 1 - kDateDelta);
      }
      table_.Post();
    }
  }

  void TearDown() override {
    table_.Close();
    TCairnSessionList::Shutdown();
  }

  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (table_.First(); !table_.Eof(); table_.Next()) {
      titles.push_back(table_.FieldByName("Title").AsString());
    }
    return titles;
  }

  testing::TTempDir dir_;
  TCairnTable table_;
};

using Names = std::vector<std::string>;

TEST_F(CairnTableFilterTest, TheRemindersFilterAndTheQueryBuildersFilters) {
  table_.SetFilterOptions(foCaseInsensitive);
  table_.SetFilter("[Remind date] <= '12/31/2001' and [Remind date] <> null");
  EXPECT_EQ(table_.RecordCount(), 6);  // not filtered yet
  table_.SetFiltered(true);
  EXPECT_EQ(Titles(), (Names{"Plan garden", "plan trip", "Plans"}));
  EXPECT_EQ(table_.RecordCount(), 3);
  EXPECT_FALSE(table_.IsSequenced());
  // Equality ignores case with the option, and a trailing * is a prefix.
  table_.SetFilter("[Title] = 'plan*' and [User] = 'ann'");
  EXPECT_EQ(Titles(), (Names{"Plan garden", "plan trip", "Plans"}));
  table_.SetFilter("[User] = 'bob'");
  EXPECT_EQ(Titles(), (Names{"idea", "planet"}));
  // An empty text shows every record again.
  table_.SetFilter("");
  EXPECT_EQ(table_.RecordCount(), 6);
  table_.SetFilter("[Title] = 'call'");
  table_.SetFiltered(false);
  EXPECT_EQ(table_.RecordCount(), 6);
}

TEST_F(CairnTableFilterTest, BadTextsAreReportedAndAClosedTableFailsToOpen) {
  EXPECT_THROW(table_.SetFilter("[Title] = "), EDatabaseError);
  EXPECT_EQ(table_.Filter(), "");
  try {
    table_.SetFilter("[Nope] = 1");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'Nope' not found");
  }
  table_.Close();
  table_.SetFilter("[Title] = 'x' or");  // not checked while closed
  EXPECT_THROW(table_.Open(), EDatabaseError);
  EXPECT_FALSE(table_.Active());
  table_.SetFilter("");
  table_.Open();
  EXPECT_TRUE(table_.Active());
}

TEST_F(CairnTableFilterTest, FindFamilySearchesWithTheFilterWhileItIsOff) {
  table_.SetFilter("[User] = 'ann'");
  table_.SetFilterOptions(foCaseInsensitive);
  ASSERT_TRUE(table_.FindFirst());
  EXPECT_EQ(table_.FieldByName("Title").AsString(), "Plan garden");
  ASSERT_TRUE(table_.FindNext());
  EXPECT_EQ(table_.FieldByName("Title").AsString(), "plan trip");
  ASSERT_TRUE(table_.FindLast());
  EXPECT_EQ(table_.FieldByName("Title").AsString(), "Plans");
  EXPECT_FALSE(table_.FindNext());
  EXPECT_EQ(table_.RecordCount(), 6);  // the view itself stays unfiltered
}

TEST_F(CairnTableFilterTest, LocateAndLookupWithAndWithoutAnIndex) {
  table_.SetIndexName("User");
  // The active index serves a case-insensitive search on User.
  ASSERT_TRUE(table_.Locate("User", {TVariant("CARL")}, {loCaseInsensitive}));
  EXPECT_EQ(table_.FieldByName("Title").AsString(), "call");
  // No index on Title: a temporary filter, from the first record.
  ASSERT_TRUE(table_.Locate("Title", {TVariant("plan")}, {loCaseInsensitive, loPartialKey}));
  EXPECT_EQ(table_.FieldByName("Title").AsString(), "Plan garden");
  EXPECT_FALSE(table_.Locate("Title", {TVariant("zzz")}, {}));
  EXPECT_EQ(table_.FieldByName("Title").AsString(), "Plan garden");
  std::vector<TVariant> found = table_.Lookup("Title", {TVariant("idea")}, "User;ID");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].AsString(), "Bob");
  EXPECT_EQ(found[1].AsInteger(), 2);
  EXPECT_EQ(table_.FieldByName("Title").AsString(), "Plan garden");  // did not move
  EXPECT_TRUE(table_.Lookup("Title", {TVariant("nothing")}, "User").empty());
}

TEST_F(CairnTableFilterTest, LocateOnAnotherIndexUsesASecondCursor) {
  // The active index is the primary one; the User index fits the search.
  table_.First();
  ASSERT_TRUE(table_.Locate("user", {TVariant("CARL")}, {loCaseInsensitive}));
  EXPECT_EQ(table_.FieldByName("Title").AsString(), "call");
  EXPECT_EQ(table_.RecNo(), 4);  // still counted in the table's own order
  ASSERT_TRUE(table_.Locate("User", {TVariant("b")}, {loCaseInsensitive, loPartialKey}));
  EXPECT_EQ(table_.FieldByName("Title").AsString(), "idea");
  // With the filter on, the second cursor sees only the visible records.
  table_.SetFilter("[Title] = 'planet'");
  table_.SetFiltered(true);
  ASSERT_TRUE(table_.Locate("User", {TVariant("bob")}, {loCaseInsensitive}));
  EXPECT_EQ(table_.FieldByName("Title").AsString(), "planet");
  table_.SetFiltered(false);

  // A second cursor cannot open a table held exclusively.
  table_.Close();
  table_.SetExclusive(true);
  table_.Open();
  try {
    table_.Locate("User", {TVariant("carl")}, {loCaseInsensitive});
    FAIL();
  } catch (const ECairnEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), kErrAccessDenied);
  }
}

TEST_F(CairnTableFilterTest, OnFilterRecordNarrowsTheView) {
  table_.OnFilterRecord = [](TDataSet& data_set, bool& accept) {
    accept = data_set.FieldByName("Title").AsString().size() <= 5;
  };
  table_.SetFiltered(true);
  EXPECT_EQ(Titles(), (Names{"idea", "call", "Plans"}));
  table_.SetFilter("[User] = 'ann'");
  table_.SetFilterOptions(foCaseInsensitive);
  EXPECT_EQ(Titles(), (Names{"Plans"}));
  table_.OnFilterRecord = nullptr;
  EXPECT_EQ(table_.RecordCount(), 3);
}

}  // namespace
}  // namespace cairn
