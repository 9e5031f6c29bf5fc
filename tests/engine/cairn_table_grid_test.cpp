// The table component under a grid: a data link of many rows attached, as
// the main window's grid has, on a log of 60 records. Every operation that
// moves the engine cursor must leave the active record where it says and the
// window on the rows around it, whatever row the dataset read last.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/cairn_error.h"
#include "engine/core/date_time.h"
#include "engine/dataset/data_source.h"
#include "engine/dataset/db_errors.h"
#include "engine/dataset/field.h"
#include "engine/dataset/stream.h"
#include "engine/files/field_types.h"
#include "engine/table/cairn_session.h"
#include "engine/table/cairn_table.h"
#include "tests/support/failing_file_system.h"
#include "tests/support/grid_link.h"
#include "tests/support/raised.h"
#include "tests/support/table_fixture.h"
#include "tests/support/temp_dir.h"

namespace cairn {
namespace {

using testing::ErrorCodeOf;
using testing::TGridLink;
using Ids = std::vector<int64_t>;

constexpr int kRecords = 60;

// The fixture's records, as a model to compare the views with.
struct TLogRow {
  int id;
  std::string title;  // distinct, in another order than the IDs
  int priority;
  int date;         // day number, shared by several records, no index
  int remind_date;  // day number; 0: none
};

TLogRow RowFor(int id) {
  int title_no = id * 23 % 61;  // 23 and 61 are coprime: 60 distinct numbers
  int remind = id % 4 == 0 ? 0 : EncodeDayNumber(2001, 12, 1) + id % 9;
  return {id, "t" + std::string(title_no < 10 ? "0" : "") + std::to_string(title_no), id % 5 + 1,
          EncodeDayNumber(2002, 1, 1) + id % 11, remind};
}

std::string NoteFor(int id) {
  return "note " + std::to_string(id);
}

double DateValue(int day_number) {
  return day_number - kDateDelta;
}

class CairnTableGridTest : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter: whether the log has a primary index. Without one, the
  // empty index name is the physical record order.
  bool WithPrimary() const { return GetParam(); }

  void SetUp() override {
    TCairnSessionList::Shutdown();
    TTableDef def = testing::LogDefinition(WithPrimary());
    def.indexes = {MakeIndexDef("ID", {"ID"}, true), MakeIndexDef("Title", {"Title"}, false, true),
                   MakeIndexDef("Priority", {"Priority"}),
                   MakeIndexDef("Remind date", {"Remind date"})};
    CreateTable(dir_.File("log"), def);
    table_.SetTableName(dir_.File("log.dat"));
    source_.SetDataSet(&table_);
    grid_.SetDataSource(&source_);
    grid_.SetBufferCount(10);
    table_.Open();
    for (int id = 1; id <= kRecords; ++id) {
      TLogRow row = RowFor(id);
      table_.Append();
      table_.FieldByName("Title").SetAsString(row.title);
      table_.FieldByName("Priority").SetAsInteger(row.priority);
      table_.FieldByName("Date").SetAsDateTime(DateValue(row.date));
      if (row.remind_date != 0) {
        table_.FieldByName("Remind date").SetAsDateTime(DateValue(row.remind_date));
      }
      if (id % 10 == 0) table_.FieldByName("Description").SetAsString(NoteFor(id));
      table_.Post();
    }
    table_.First();
  }

  void TearDown() override {
    table_.Close();
    TCairnSessionList::Shutdown();
  }

  int64_t ActiveId() { return table_.FieldByName("ID").AsInteger(); }

  // Another user's cursor on the log, standing on the record with `id`.
  void OpenAsAnotherUserAt(TCairnTable& other, int64_t id) {
    other.SetTableName(dir_.File("log.dat"));
    other.SetIndexName("ID");
    other.Open();
    ASSERT_TRUE(other.FindKey({TVariant(id)}));
  }

  void DeleteAsAnotherUser(int64_t id) {
    TCairnTable other;
    ASSERT_NO_FATAL_FAILURE(OpenAsAnotherUserAt(other, id));
    other.Delete();
  }

  // The IDs of the view in order, from the model: sorted by `index` ("" and
  // "ID" by ID, "Title" by title, "Priority" by priority, then by the order
  // its index keeps equal keys in: the record ID) and narrowed by `passes`.
  static Ids ModelView(const std::string& index,
                       const std::function<bool(const TLogRow&)>& passes = nullptr) {
    std::vector<TLogRow> rows;
    for (int id = 1; id <= kRecords; ++id) {
      if (passes == nullptr || passes(RowFor(id))) rows.push_back(RowFor(id));
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const TLogRow& a, const TLogRow& b) {
      if (index == "Title") return a.title < b.title;
      if (index == "Priority") return a.priority < b.priority;
      return a.id < b.id;
    });
    Ids ids;
    for (const TLogRow& row : rows)
      ids.push_back(row.id);
    return ids;
  }

  // The grid shows consecutive records of `view`, and the active one among
  // them is `id`.
  void ExpectGridOn(const Ids& view, int64_t id) {
    ASSERT_EQ(ActiveId(), id);
    Ids rows = grid_.RowIds();
    ASSERT_FALSE(rows.empty());
    auto first = std::find(view.begin(), view.end(), rows.front());
    ASSERT_NE(first, view.end());
    size_t shown = std::min(rows.size(), static_cast<size_t>(view.end() - first));
    EXPECT_EQ(rows, Ids(first, first + static_cast<long>(shown)));
    EXPECT_EQ(rows[static_cast<size_t>(grid_.ActiveRecord())], id);
    // A full window wherever the view has the records for it.
    EXPECT_EQ(rows.size(), std::min(view.size(), static_cast<size_t>(grid_.BufferCount())));
  }

  // Walks the view with Next, as a report does.
  Ids Walk() {
    Ids ids;
    for (table_.First(); !table_.Eof(); table_.Next())
      ids.push_back(ActiveId());
    return ids;
  }

  // Moves to `id` in the current view by walking, so that the dataset's last
  // read is some other row of the window.
  void MoveTo(int64_t id) {
    table_.First();
    while (!table_.Eof() && ActiveId() != id)
      table_.Next();
    ASSERT_EQ(ActiveId(), id);
  }

  testing::TTempDir dir_;
  TCairnTable table_;
  TDataSource source_;
  TGridLink grid_;
};

TEST_P(CairnTableGridTest, AnIndexSwitchKeepsTheActiveRecordWhateverTheWindowSize) {
  for (int rows : {1, 10, 25}) {
    grid_.SetBufferCount(rows);
    for (int id : {3, 30, 58}) {
      SCOPED_TRACE("rows " + std::to_string(rows) + ", ID " + std::to_string(id));
      table_.SetIndexName("Title");
      MoveTo(id);
      table_.SetIndexName("ID");
      ExpectGridOn(ModelView("ID"), id);
      // The text search's way back to its starting record.
      ASSERT_TRUE(table_.FindKey({TVariant(id)}));
      table_.SetIndexName("Title");
      ExpectGridOn(ModelView("Title"), id);
      table_.SetIndexFieldNames("Priority");
      ExpectGridOn(ModelView("Priority"), id);
      table_.SetIndexName("");
      ExpectGridOn(ModelView(""), id);
    }
  }
}

TEST_P(CairnTableGridTest, TheSameIndexNameInOtherLetterCaseSelectsNothingNew) {
  table_.SetIndexName("Title");
  MoveTo(RowFor(41).id);
  Ids rows = grid_.RowIds();
  int active_row = grid_.ActiveRecord();
  int scrolls = 0;
  table_.AfterScroll = [&](TDataSet&) { ++scrolls; };
  grid_.heard.clear();
  table_.SetIndexName("TITLE");
  EXPECT_TRUE(grid_.heard.empty());
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(grid_.RowIds(), rows);
  EXPECT_EQ(grid_.ActiveRecord(), active_row);
  EXPECT_EQ(ActiveId(), 41);
}

TEST_P(CairnTableGridTest, AFailedIndexSwitchLeavesOrderPositionAndBuffersAsTheyWere) {
  struct Case {
    const char* name;
    std::function<void(TCairnTable&)> select;
  } cases[] = {
      {"unknown index name", [](TCairnTable& t) { t.SetIndexName("nope"); }},
      {"no index on the fields", [](TCairnTable& t) { t.SetIndexFieldNames("Date"); }},
  };
  const Ids view = ModelView("Title");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table_.SetIndexName("Title");
    MoveTo(view[20]);
    TBookmark mark = table_.GetBookmark();
    int rec_no = table_.RecNo();
    Ids rows = grid_.RowIds();
    EXPECT_THROW(c.select(table_), EDatabaseError);
    EXPECT_EQ(table_.IndexName(), "Title");
    ExpectGridOn(view, view[20]);
    EXPECT_EQ(grid_.RowIds(), rows);
    EXPECT_EQ(table_.RecNo(), rec_no);
    EXPECT_EQ(table_.GetBookmark(), mark);
    // Moving still goes in title order, with bookmarks of the title key.
    table_.Next();
    EXPECT_EQ(ActiveId(), view[21]);
    EXPECT_EQ(table_.RecNo(), rec_no + 1);
    EXPECT_LT(table_.CompareBookmarks(mark, table_.GetBookmark()), 0);
    table_.GotoBookmark(mark);
    EXPECT_EQ(ActiveId(), view[20]);
  }
  EXPECT_EQ(ErrorCodeOf([&] { table_.SetIndexName("nope"); }), kErrInvalidIndexName);
}

TEST_P(CairnTableGridTest, ARejectedFilterTextChangesNothing) {
  auto priority_one = [](const TLogRow& row) { return row.priority == 1; };
  const Ids view = ModelView("Title", priority_one);
  table_.SetIndexName("Title");
  table_.SetFilter("Priority = 1");
  table_.SetFiltered(true);
  MoveTo(view[5]);
  Ids rows = grid_.RowIds();
  for (const char* text : {"ID > null", "[Nope] = 1", "Priority = "}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(table_.SetFilter(text), EDatabaseError);
    EXPECT_EQ(table_.Filter(), "Priority = 1");
    EXPECT_TRUE(table_.Filtered());
    EXPECT_EQ(table_.RecordCount(), static_cast<int>(view.size()));
    ExpectGridOn(view, view[5]);
    EXPECT_EQ(grid_.RowIds(), rows);
  }
  EXPECT_EQ(Walk(), view);
  // Switched off and on again, the filter in force is still the old one.
  table_.SetFiltered(false);
  EXPECT_EQ(table_.RecordCount(), kRecords);
  table_.SetFiltered(true);
  EXPECT_EQ(Walk(), view);
}

TEST_P(CairnTableGridTest, ARecordNumberOutOfRangeMovesNothing) {
  struct Case {
    const char* index;
    const char* filter;  // switched on when not empty
  } cases[] = {{"", ""}, {"Title", ""}, {"Title", "Priority = 2"}, {"", "Priority = 2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.index) + " / " + c.filter);
    table_.SetIndexName(c.index);
    table_.SetFilter(c.filter);
    table_.SetFiltered(*c.filter != '\0');
    table_.First();
    table_.Next();
    int64_t id = ActiveId();
    int rec_no = table_.RecNo();
    Ids rows = grid_.RowIds();
    for (int wanted : {0, -1, kRecords + 1, kRecords + 5}) {
      table_.SetRecNo(wanted);
      EXPECT_EQ(ActiveId(), id) << wanted;
      EXPECT_EQ(table_.RecNo(), rec_no) << wanted;
      EXPECT_EQ(grid_.RowIds(), rows) << wanted;
    }
    // In range, it moves there.
    table_.SetRecNo(rec_no + 1);
    table_.SetRecNo(rec_no);
    EXPECT_EQ(ActiveId(), id);
  }
}

// Every operation that moves the engine cursor, from a record in the middle
// of a 10-row window: where it leaves the active record, and a window of the
// rows around it in the view's order.
TEST_P(CairnTableGridTest, OperationsThatMoveTheCursorLeaveTheWindowAroundTheActiveRecord) {
  const Ids by_title = ModelView("Title");
  auto priority_two = [](const TLogRow& row) { return row.priority == 2; };
  const int64_t start = by_title[20];
  auto first_with = [&](const Ids& view, const std::function<bool(const TLogRow&)>& passes) {
    return *std::find_if(view.begin(), view.end(),
                         [&](int64_t id) { return passes(RowFor(static_cast<int>(id))); });
  };
  auto edit_title = [&](const std::string& title) {
    table_.Edit();
    table_.FieldByName("Title").SetAsString(title);
  };
  struct Case {
    const char* name;
    std::function<void()> action;
    int64_t expected;  // the active record afterwards
    Ids view = {};     // the view afterwards (by_title when empty)
  } cases[] = {
      {"FindKey finds", [&] { EXPECT_TRUE(table_.FindKey({TVariant(RowFor(7).title)})); }, 7},
      {"FindKey misses", [&] { EXPECT_FALSE(table_.FindKey({TVariant("zz")})); }, start},
      {"GotoKey finds",
       [&] {
         table_.SetKey();
         table_.FieldByName("Title").SetAsString(RowFor(44).title);
         EXPECT_TRUE(table_.GotoKey());
       },
       44},
      {"GotoKey misses",
       [&] {
         table_.SetKey();
         table_.FieldByName("Title").SetAsString("a");
         EXPECT_FALSE(table_.GotoKey());
       },
       start},
      {"Locate on the active index",
       [&] {
         EXPECT_TRUE(table_.Locate("Title", {TVariant("T3")}, {loCaseInsensitive, loPartialKey}));
       },
       first_with(by_title, [](const TLogRow& r) { return r.title.rfind("t3", 0) == 0; })},
      {"Locate on another index",
       [&] { EXPECT_TRUE(table_.Locate("Priority", {TVariant(4)}, {})); },
       first_with(ModelView("Priority"), [](const TLogRow& r) { return r.priority == 4; })},
      {"Locate without an index",
       [&] { EXPECT_TRUE(table_.Locate("Date", {TVariant(DateValue(RowFor(5).date))}, {})); },
       first_with(by_title, [](const TLogRow& r) { return r.date == RowFor(5).date; })},
      {"Locate misses without an index",
       [&] { EXPECT_FALSE(table_.Locate("Date", {TVariant(DateValue(1000))}, {})); }, start},
      {"Lookup", [&] { EXPECT_EQ(table_.Lookup("Priority", {TVariant(5)}, "ID").size(), 1u); },
       start},
      {"Refresh", [&] { table_.Refresh(); }, start},
      {"Refresh after another user moved a record to the front",
       [&] {
         TCairnTable other;
         other.SetTableName(dir_.File("log.dat"));
         other.SetIndexName("ID");
         other.Open();
         ASSERT_TRUE(other.FindKey({TVariant(by_title[18])}));
         other.Edit();
         other.FieldByName("Title").SetAsString("t00");
         other.Post();
         other.Close();
         table_.Refresh();
       },
       start,
       [&] {
         Ids view = by_title;
         view.erase(view.begin() + 18);
         view.insert(view.begin(), by_title[18]);
         return view;
       }()},
      {"RecNo", [&] { table_.SetRecNo(33); }, by_title[32]},
      {"FindFirst with the filter off",
       [&] {
         table_.SetFilter("Priority = 2");
         EXPECT_TRUE(table_.FindFirst());
       },
       first_with(by_title, priority_two)},
      {"Filtered on",
       [&] {
         table_.SetFilter("Priority = 2");
         table_.SetFiltered(true);
       },
       first_with(by_title, priority_two), ModelView("Title", priority_two)},
      {"a cancelled edit", [&] { edit_title("a"), table_.Cancel(); }, start},
      {"a cancelled insert", [&] { table_.Insert(), table_.Cancel(); }, start},
      {"an edit that moves the record to the front",
       [&] {
         edit_title("t00");
         table_.Post();
       },
       start,
       [&] {
         Ids view = by_title;
         view.erase(std::find(view.begin(), view.end(), start));
         view.insert(view.begin(), start);
         return view;
       }()},
      {"a delete", [&] { table_.Delete(); }, by_title[21],
       [&] {
         Ids view = by_title;
         view.erase(std::find(view.begin(), view.end(), start));
         return view;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh log for each case; the filter settings outlive closing.
    table_.SetFiltered(false);
    table_.SetFilter("");
    SetUp();
    table_.SetIndexName("Title");
    MoveTo(start);
    c.action();
    ExpectGridOn(c.view.empty() ? by_title : c.view, c.expected);
    TearDown();
  }
}

TEST_P(CairnTableGridTest, ARangeFromAMasterFillsTheWindowWithItsRecords) {
  TCairnTable master;
  master.SetTableName(dir_.File("log.dat"));
  master.SetIndexName("ID");
  master.Open();
  TDataSource master_source(&master);
  table_.SetIndexName("Priority");
  MoveTo(ModelView("Priority")[40]);
  table_.SetMasterFields("Priority");
  table_.SetMasterSource(&master_source);
  for (int id : {3, 9, 10}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(master.FindKey({TVariant(id)}));
    int priority = RowFor(id).priority;
    Ids view = ModelView("Priority", [&](const TLogRow& row) { return row.priority == priority; });
    ExpectGridOn(view, view.front());
    EXPECT_EQ(table_.RecordCount(), static_cast<int>(view.size()));
    table_.Next();
    table_.Next();
    EXPECT_EQ(table_.RecNo(), 3);
  }
  // Without its master the detail shows every record again.
  master.Close();
  ExpectGridOn(ModelView("Priority"), ModelView("Priority").front());
  table_.SetMasterSource(nullptr);
}

// Rows by position in every kind of view: each row reads the record the
// model puts there, without moving the active record, the window or the
// cursor; the active record's row and a jump to a row agree with them.
TEST_P(CairnTableGridTest, RowsByPositionFollowEveryView) {
  auto priority_two = [](const TLogRow& row) { return row.priority == 2; };
  auto reminded = [](const TLogRow& row) { return row.remind_date != 0; };
  struct Case {
    const char* index;
    const char* filter;
    std::function<bool(const TLogRow&)> passes;
  } cases[] = {
      {"", "", nullptr},
      {"Title", "", nullptr},
      {"Priority", "", nullptr},
      {"", "Priority = 2", priority_two},
      {"Title", "Priority = 2", priority_two},
      {"Title", "[Remind date] <> null", reminded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.index) + " / " + c.filter);
    table_.SetIndexName(c.index);
    table_.SetFilter(c.filter);
    table_.SetFiltered(*c.filter != '\0');
    const Ids view = ModelView(c.index, c.passes);
    ASSERT_EQ(table_.RecordCount(), static_cast<int>(view.size()));
    MoveTo(view[view.size() / 2]);
    const Ids rows = grid_.RowIds();
    const int64_t active = ActiveId();
    int events = 0;
    table_.BeforeScroll = [&](TDataSet&) { ++events; };
    table_.AfterScroll = [&](TDataSet&) { ++events; };
    grid_.heard.clear();
    // Read from the end, as a grid scrolled to the bottom does.
    for (int row = static_cast<int>(view.size()) - 1; row >= 0; --row) {
      int64_t id = 0;
      std::string note;
      ASSERT_TRUE(table_.ReadViewRow(row, [&] {
        id = table_.FieldByName("ID").AsInteger();
        note = table_.FieldByName("Description").AsString();
      }));
      ASSERT_EQ(id, view[static_cast<size_t>(row)]) << row;
      EXPECT_EQ(note, id % 10 == 0 ? NoteFor(static_cast<int>(id)) : "");
    }
    bool called = false;
    for (int row : {-1, static_cast<int>(view.size())})
      EXPECT_FALSE(table_.ReadViewRow(row, [&] { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(grid_.heard.empty());
    EXPECT_EQ(grid_.RowIds(), rows);
    EXPECT_EQ(ActiveId(), active);
    // The cursor itself did not move: the next record is the next row.
    table_.Next();
    auto at = std::find(view.begin(), view.end(), active);
    EXPECT_EQ(ActiveId(), *(at + 1));
    EXPECT_EQ(table_.ViewRow(), static_cast<int>(at + 1 - view.begin()));

    for (int row : {0, 7, static_cast<int>(view.size()) - 1}) {
      events = 0;
      ASSERT_TRUE(table_.GotoViewRow(row));
      EXPECT_EQ(events, 2);
      ExpectGridOn(view, view[static_cast<size_t>(row)]);
      EXPECT_EQ(table_.ViewRow(), row);
    }
    events = 0;
    EXPECT_FALSE(table_.GotoViewRow(static_cast<int>(view.size())));
    EXPECT_FALSE(table_.GotoViewRow(-1));
    EXPECT_EQ(events, 0);
    ExpectGridOn(view, view.back());
    table_.BeforeScroll = nullptr;
    table_.AfterScroll = nullptr;
  }
}

// The view changes under the rows: the cursor's own edits, another user's
// change seen at a refresh, a filter switched off; each answer afterwards
// agrees with the new view. An edit in progress is not disturbed by reading.
TEST_P(CairnTableGridTest, RowsFollowAViewThatChanges) {
  auto priority_two = [](const TLogRow& row) { return row.priority == 2; };
  table_.SetIndexName("Title");
  table_.SetFilter("Priority = 2");
  table_.SetFiltered(true);
  Ids view = ModelView("Title", priority_two);
  auto id_at = [&](int row) {
    int64_t id = -1;
    EXPECT_TRUE(table_.ReadViewRow(row, [&] { id = table_.FieldByName("ID").AsInteger(); }));
    return id;
  };
  auto expect_rows = [&](const Ids& expected) {
    ASSERT_EQ(table_.RecordCount(), static_cast<int>(expected.size()));
    for (size_t row = 0; row < expected.size(); ++row)
      ASSERT_EQ(id_at(static_cast<int>(row)), expected[row]) << row;
  };
  expect_rows(view);

  // An edit in progress: rows read meanwhile, then the post lands on the
  // record being edited and moves it to the front of the title order.
  ASSERT_TRUE(table_.GotoViewRow(5));
  int64_t edited = ActiveId();
  table_.Edit();
  table_.FieldByName("Title").SetAsString("t00");
  EXPECT_EQ(id_at(0), view[0]);
  EXPECT_EQ(table_.ViewRow(), 5);
  table_.Post();
  view.erase(view.begin() + 5);
  view.insert(view.begin(), edited);
  expect_rows(view);
  EXPECT_EQ(table_.ViewRow(), 0);

  // Inserted and deleted through the table itself.
  table_.Append();
  table_.FieldByName("Title").SetAsString("t30a");
  table_.FieldByName("Priority").SetAsInteger(2);
  EXPECT_EQ(table_.ViewRow(), -1);  // an insert in progress
  table_.Post();
  int64_t added = ActiveId();
  view.insert(std::find_if(view.begin(), view.end(),
                           [&](int64_t id) {
                             return id != edited && RowFor(static_cast<int>(id)).title > "t30a";
                           }),
              added);
  ASSERT_TRUE(table_.GotoViewRow(2));
  int64_t deleted = ActiveId();
  table_.Delete();
  view.erase(std::find(view.begin(), view.end(), deleted));
  expect_rows(view);

  // Another user deletes a visible record; the refresh shows it gone.
  ASSERT_NO_FATAL_FAILURE(DeleteAsAnotherUser(view.back()));
  view.pop_back();
  table_.Refresh();
  expect_rows(view);

  // The filter switched off: every record again, in the order a walk sees.
  table_.SetFiltered(false);
  Ids walked = Walk();
  EXPECT_EQ(walked.size(), static_cast<size_t>(kRecords - 1));
  expect_rows(walked);
  EXPECT_FALSE(table_.ReadViewRow(kRecords - 1, [] {}));
}

// Another user deletes the record the grid stands on before its edit
// starts: the edit finds the record gone, whether a record follows it in the
// view or it was the last, and leaves no lock and no edit behind.
TEST_P(CairnTableGridTest, EditingARecordAnotherUserDeletedFindsItGone) {
  const struct {
    const char* index;
    bool last;  // the deleted record is the last of the view, else the first
  } cases[] = {{"", true}, {"", false}, {"Title", true}, {"Title", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.index) + (c.last ? " last" : " first"));
    table_.SetIndexName(c.index);
    c.last ? table_.Last() : table_.First();
    int64_t gone = ActiveId();
    ASSERT_NO_FATAL_FAILURE(DeleteAsAnotherUser(gone));
    EXPECT_EQ(ErrorCodeOf([&] { table_.Edit(); }), kErrRecordNotFound);
    EXPECT_EQ(table_.State(), dsBrowse);
    // The failed edit keeps no lock: another user's new record, which
    // takes the freed slot where the table reuses slots, can be edited.
    TCairnTable other;
    other.SetTableName(dir_.File("log.dat"));
    other.SetLockRetryCount(0);
    other.Open();
    other.Append();
    other.FieldByName("Title").SetAsString("t99");
    other.Post();
    EXPECT_NO_THROW(other.Edit());
    other.Cancel();
    other.Close();
    // And the table goes on editing.
    table_.Refresh();
    table_.First();
    EXPECT_NO_THROW(table_.Edit());
    table_.Cancel();
  }
}

// After the failed edit of a record another user deleted, the view still
// holds that record: no later command takes the record that followed it for
// it (a delete finds it gone as well). FollowChanges then shows the table as
// it now is, on the record that took its place, or the one before it at the
// end of the view.
TEST_P(CairnTableGridTest, NoCommandActsOnTheNeighbourOfARecordAnotherUserDeleted) {
  const struct {
    const char* index;
    bool last;
  } cases[] = {{"", true}, {"", false}, {"Title", false}, {"Title", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.index) + (c.last ? " last" : " first"));
    table_.SetIndexName(c.index);
    Ids view = Walk();
    ASSERT_GE(view.size(), 3u);
    c.last ? table_.Last() : table_.First();
    int64_t gone = ActiveId();
    int64_t neighbour = c.last ? view[view.size() - 2] : view[1];
    ASSERT_NO_FATAL_FAILURE(DeleteAsAnotherUser(gone));
    EXPECT_EQ(ErrorCodeOf([&] { table_.Edit(); }), kErrRecordNotFound);
    EXPECT_EQ(ActiveId(), gone);
    // The delete fails (the record is gone, or, past the last one, there is
    // no record where the cursor stands) and deletes nothing.
    int code = ErrorCodeOf([&] { table_.Delete(); });
    EXPECT_TRUE(code == kErrRecordNotFound || (c.last && code == kErrEndOfFile)) << code;
    table_.FollowChanges();
    EXPECT_EQ(ActiveId(), neighbour);
    EXPECT_EQ(table_.RecordCount(), static_cast<int>(view.size()) - 1);
    Ids left = view;
    left.erase(std::find(left.begin(), left.end(), gone));
    ExpectGridOn(left, neighbour);
  }
}

// A bookmark is not valid only when its record is gone; a read that fails
// or a lock that cannot be had is raised, not taken for that answer.
TEST_P(CairnTableGridTest, ABookmarkCheckTakesOnlyAGoneRecordForInvalid) {
  table_.Close();
  testing::TFailingFileSystem fs;
  table_.SetLockRetryCount(0);
  // Every operation looks for other users' changes, so that the check after
  // one reads the files.
  table_.SetStrictChangeDetection(true);
  table_.SetIndexName("Title");
  table_.Open();
  auto change_by_other_user = [&](int id, bool remove) {
    TCairnTable other;
    ASSERT_NO_FATAL_FAILURE(OpenAsAnotherUserAt(other, id));
    if (remove) {
      other.Delete();
    } else {
      other.Edit();
      other.FieldByName("Priority").SetAsInteger(5);
      other.Post();
    }
  };
  MoveTo(9);
  TBookmark gone = table_.GetBookmark();
  MoveTo(7);
  TBookmark kept = table_.GetBookmark();
  change_by_other_user(9, true);
  EXPECT_TRUE(table_.BookmarkValid(kept));
  EXPECT_FALSE(table_.BookmarkValid(gone));

  struct Case {
    const char* name;
    std::function<void()> fail;
    int code;
  } cases[] = {
      {"a read error", [&] { fs.FailReads(".DAT"); }, kErrReadFailed},
      {"a lock failure", [&] { fs.FailLocks(true); },
       testing::TFailingFileSystem::LockError().code},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    change_by_other_user(11, false);
    c.fail();
    EXPECT_EQ(ErrorCodeOf([&] { table_.BookmarkValid(kept); }), c.code);
    fs.FailReads("");
    fs.FailLocks(false);
    EXPECT_TRUE(table_.BookmarkValid(kept));
    EXPECT_FALSE(table_.BookmarkValid(gone));
  }
  ExpectGridOn(ModelView("Title", [](const TLogRow& row) { return row.id != 9; }), 7);
}

// Errors raised where no caller can take them reach the handler the program
// installs for its general error display: a failing OnFilterRecord (whose
// record is then left out of the view) and a BLOB stream whose closing
// notification fails.
TEST_P(CairnTableGridTest, ErrorsWithoutACallerReachTheApplicationsHandler) {
  std::vector<std::string> reported;
  SetApplicationErrorHandler([&](const std::exception& e) { reported.push_back(e.what()); });
  table_.SetIndexName("Title");
  table_.OnFilterRecord = [](TDataSet& data_set, bool& accept) {
    accept = true;
    if (data_set.FieldByName("Priority").AsInteger() == 3) throw EDatabaseError("cannot decide");
  };
  table_.SetFiltered(true);
  auto not_three = [](const TLogRow& row) { return row.priority != 3; };
  EXPECT_EQ(Walk(), ModelView("Title", not_three));
  EXPECT_EQ(reported, std::vector<std::string>(kRecords / 5, "cannot decide"));
  table_.SetFiltered(false);
  table_.OnFilterRecord = nullptr;

  reported.clear();
  MoveTo(10);
  TField& description = table_.FieldByName("Description");
  description.OnChange = [](TField&) { throw EDatabaseError("cannot show the change"); };
  table_.Edit();
  {
    std::unique_ptr<TStream> stream = description.CreateBlobStream(bmWrite);
    stream->Write("new note", 8);
  }
  EXPECT_EQ(reported, std::vector<std::string>{"cannot show the change"});
  description.OnChange = nullptr;
  table_.Post();
  EXPECT_EQ(description.AsString(), "new note");
  SetApplicationErrorHandler(nullptr);
}

// Switching the filters on when one of them cannot be computed (its
// records cannot be read) leaves the view unfiltered and whole, and a later
// switch works.
TEST_P(CairnTableGridTest, AFilterSwitchThatFailsLeavesTheViewAsItWas) {
  table_.Close();
  testing::TFailingFileSystem fs;
  table_.SetIndexName("Title");
  table_.SetFilter("Priority = 2");
  table_.OnFilterRecord = [](TDataSet& data_set, bool& accept) {
    accept = data_set.FieldByName("ID").AsInteger() % 2 == 0;
  };
  table_.Open();
  MoveTo(ModelView("Title")[30]);
  Ids rows = grid_.RowIds();
  fs.FailReads(".DAT");
  EXPECT_EQ(ErrorCodeOf([&] { table_.SetFiltered(true); }), kErrReadFailed);
  fs.FailReads("");
  EXPECT_FALSE(table_.Filtered());
  EXPECT_EQ(table_.RecordCount(), kRecords);
  EXPECT_EQ(grid_.RowIds(), rows);
  EXPECT_EQ(Walk(), ModelView("Title"));
  table_.SetFiltered(true);
  EXPECT_EQ(Walk(), ModelView("Title", [](const TLogRow& row) {
              return row.priority == 2 && row.id % 2 == 0;
            }));
  table_.OnFilterRecord = nullptr;
}

INSTANTIATE_TEST_SUITE_P(PrimaryIndexOrNone, CairnTableGridTest, ::testing::Bool(),
                         [](const auto& param_info) {
                           return param_info.param ? "Primary" : "Physical";
                         });

}  // namespace
}  // namespace cairn
