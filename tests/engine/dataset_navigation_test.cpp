// The dataset's lifecycle and moving through records: events, Bof/Eof, the
// buffered window a grid sees, bookmarks, record numbers and DisableControls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dataset/data_link.h"
#include "engine/dataset/data_source.h"
#include "engine/dataset/db_errors.h"
#include "engine/dataset/field.h"
#include "tests/engine/memory_dataset.h"
#include "tests/support/grid_link.h"

namespace cairn::test {
namespace {

std::vector<TColumn> LogColumns() {
  return {{"ID", ftInteger}, {"Title", ftString, 20}, {"Notes", ftMemo}};
}

// Rows get IDs 1 to count in order with matching Title and Notes, so an ID is also the row's
// 1-based position; a count of 3 gives IDs 1, 2 and 3.
void AddRows(TMemoryDataSet& ds, int count) {
  for (int i = 1; i <= count; ++i)
    ds.AddRow({i, "Title " + std::to_string(i), "note " + std::to_string(i)});
}

using testing::TGridLink;

class DataSetNavigationTest : public ::testing::Test {
 protected:
  std::vector<std::string> log_;  // outlives the dataset, whose close it records
  TMemoryDataSet ds_{LogColumns()};
};

TEST_F(DataSetNavigationTest, OpenAndCloseRunTheirEventsAroundTheStateChange) {
  AddRows(ds_, 3);
  TDataSource source(&ds_);
  // Logs the dataset's Before and After events into log_, alongside the source's state changes
  // below.
  RecordEvents(ds_, log_);
  source.OnStateChange = [&](TDataSource& s) {
    log_.push_back(std::string("state ") + DataSetStateName(s.State()));
  };
  ds_.Open();
  // BeforeOpen runs before the state change and AfterOpen after it. AfterScroll follows because
  // there is a first record to be on.
  EXPECT_EQ(log_,
            (std::vector<std::string>{"BeforeOpen", "state Browse", "AfterOpen", "AfterScroll"}));
  EXPECT_EQ(ds_.State(), dsBrowse);
  ASSERT_EQ(ds_.FieldCount(), 3);  // default fields, one per definition
  EXPECT_EQ(ds_.FieldByName("Notes").AsString(), "note 1");

  log_.clear();
  ds_.Close();
  EXPECT_EQ(log_, (std::vector<std::string>{"BeforeClose", "state Inactive", "AfterClose"}));
  // Closing drops the default fields and any held blob data.
  EXPECT_EQ(ds_.FieldCount(), 0);
  EXPECT_EQ(ds_.HeldBlobCount(), 0u);
  EXPECT_EQ(ds_.Calls().back(), "InternalClose");
  // Navigation on a closed dataset throws.
  EXPECT_THROW(ds_.Next(), EDatabaseError);
}

TEST_F(DataSetNavigationTest, OpeningAnEmptyDatasetHasNoAfterScroll) {
  RecordEvents(ds_, log_);
  ds_.Open();
  // With no record to be on, opening runs no AfterScroll.
  EXPECT_EQ(log_, (std::vector<std::string>{"BeforeOpen", "AfterOpen"}));
}

TEST_F(DataSetNavigationTest, AFailedOpenLeavesTheDatasetClosed) {
  ds_.BeforeOpen = [](TDataSet&) { throw EDatabaseError("not now"); };
  EXPECT_THROW(ds_.Open(), EDatabaseError);
  EXPECT_FALSE(ds_.Active());
  EXPECT_TRUE(ds_.Calls().empty());  // the cursor was never asked

  ds_.BeforeOpen = nullptr;
  // Makes the cursor's own open fail. The dataset stays closed and keeps no fields.
  ds_.FailOpen(true);
  EXPECT_THROW(ds_.Open(), EDatabaseError);
  EXPECT_FALSE(ds_.Active());
  EXPECT_EQ(ds_.FieldCount(), 0);

  // A field that does not match its definition fails after the cursor opened.
  ds_.FailOpen(false);
  // A persistent Title field is declared Integer against the String definition.
  ds_.CreateField("Title", ftInteger);
  try {
    ds_.Open();
    FAIL() << "open succeeded";
  } catch (const EDatabaseError& e) {
    // The message names the field and both types.
    EXPECT_STREQ(e.what(), "Type mismatch for field 'Title', expecting: Integer actual: String");
  }
  EXPECT_FALSE(ds_.Active());
  EXPECT_EQ(ds_.Calls().back(), "InternalClose");
}

TEST_F(DataSetNavigationTest, BofAndEofOverEmptyOneAndManyRecords) {
  // Zero, one and many rows cover each edge. With none, Bof and Eof are both true at once.
  for (int n : {0, 1, 5}) {
    SCOPED_TRACE("rows " + std::to_string(n));
    TMemoryDataSet ds(LogColumns());
    AddRows(ds, n);
    ds.Open();
    EXPECT_EQ(ds.IsEmpty(), n == 0);
    // Bof is true right after Open, whatever the row count.
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.Eof(), n == 0);

    std::vector<int64_t> forward;
    while (!ds.Eof()) {
      forward.push_back(ds.FieldByName("ID").AsInteger());
      ds.Next();
    }
    std::vector<int64_t> expected;
    for (int i = 1; i <= n; ++i)
      expected.push_back(i);
    EXPECT_EQ(forward, expected);

    ds.Last();
    EXPECT_TRUE(ds.Eof());
    // After Last, Eof is set at once, and Bof is also true only when there are no rows.
    EXPECT_EQ(ds.Bof(), n == 0);
    std::vector<int64_t> backward;
    while (!ds.Bof()) {
      backward.push_back(ds.FieldByName("ID").AsInteger());
      ds.Prior();
    }
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(backward, expected);

    ds.First();
    // MoveBy returns how far it really moved. From the first of 5 records it stops after 4 steps,
    // so 10 gives 4 and -10 gives -4. With 0 or 1 row both give 0.
    EXPECT_EQ(ds.MoveBy(10), std::max(n - 1, 0));
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.MoveBy(-10), -std::max(n - 1, 0));
    EXPECT_TRUE(ds.Bof());
    // On an empty dataset the field reads as an empty string.
    EXPECT_EQ(ds.FieldByName("Title").AsString(), n == 0 ? "" : "Title 1");
  }
}

TEST_F(DataSetNavigationTest, ScrollingRunsScrollEventsOnlyWhenItCanMove) {
  AddRows(ds_, 2);
  ds_.Open();
  RecordEvents(ds_, log_);
  ds_.Next();
  EXPECT_EQ(log_, (std::vector<std::string>{"BeforeScroll", "AfterScroll"}));
  ds_.Next();  // runs into the end: a scroll that moved nothing
  EXPECT_TRUE(ds_.Eof());
  log_.clear();
  EXPECT_EQ(ds_.MoveBy(1), 0);  // already at the end
  // A MoveBy that cannot move runs no scroll events.
  EXPECT_TRUE(log_.empty());
  ds_.First();
  // First does move here, so both scroll events run.
  EXPECT_EQ(log_, (std::vector<std::string>{"BeforeScroll", "AfterScroll"}));
}

TEST_F(DataSetNavigationTest, AGridLinkSeesItsRowsFollowTheActiveRecord) {
  AddRows(ds_, 10);
  TDataSource source(&ds_);
  TGridLink grid;
  grid.SetBufferCount(3);
  grid.SetDataSource(&source);
  TGridLink edit;  // one row: always the active record
  edit.SetDataSource(&source);
  ds_.Open();
  // The dataset takes the grid's count of 3.
  EXPECT_EQ(ds_.BufferCount(), 3);
  EXPECT_EQ(grid.RowIds(), (std::vector<int64_t>{1, 2, 3}));
  // ActiveRecord is the index of the current record within the grid's window.
  EXPECT_EQ(grid.ActiveRecord(), 0);

  grid.heard.clear();
  ds_.Next();
  ds_.Next();
  EXPECT_EQ(grid.RowIds(), (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(grid.ActiveRecord(), 2);
  EXPECT_EQ(edit.RowIds(), (std::vector<int64_t>{3}));
  // Moving inside the window scrolls it by 0; only ActiveRecord changes, from 0 to 2.
  EXPECT_EQ(grid.heard, (std::vector<std::string>{"scrolled 0", "scrolled 0"}));

  grid.heard.clear();
  ds_.Next();  // past the last row: the rows move down one
  EXPECT_EQ(grid.RowIds(), (std::vector<int64_t>{2, 3, 4}));
  EXPECT_EQ(grid.ActiveRecord(), 2);
  // ID 4 enters at the bottom, so the window shifts by 1 and the active row stays 2.
  EXPECT_EQ(grid.heard, (std::vector<std::string>{"scrolled 1"}));
  EXPECT_EQ(edit.RowIds(), (std::vector<int64_t>{4}));

  ds_.Last();
  EXPECT_EQ(grid.RowIds(), (std::vector<int64_t>{8, 9, 10}));
  EXPECT_EQ(grid.ActiveRecord(), 2);
  grid.heard.clear();
  // From ID 10 on row 2, moving back 3 reaches ID 7, one above the top row 8. The window shifts by
  // -1 to 7, 8, 9 and the active row becomes 0.
  EXPECT_EQ(ds_.MoveBy(-3), -3);
  EXPECT_EQ(grid.RowIds(), (std::vector<int64_t>{7, 8, 9}));
  EXPECT_EQ(grid.ActiveRecord(), 0);
  EXPECT_EQ(grid.heard, (std::vector<std::string>{"scrolled -1"}));
  EXPECT_EQ(ds_.FieldByName("ID").AsInteger(), 7);

  // A taller grid at the end of the records fills its rows from above.
  ds_.Last();
  grid.SetBufferCount(5);
  EXPECT_EQ(grid.RowIds(), (std::vector<int64_t>{6, 7, 8, 9, 10}));
  // The active ID 10 sits on row 4, and resizing does not move the current record.
  EXPECT_EQ(grid.ActiveRecord(), 4);
  EXPECT_EQ(ds_.FieldByName("ID").AsInteger(), 10);
  grid.SetBufferCount(2);
  // Shrinking keeps the active record in the window, on its last row.
  EXPECT_EQ(grid.RowIds(), (std::vector<int64_t>{9, 10}));
  ds_.Prior();
  ds_.Prior();
  // From 9, 10 with 10 active, the first Prior stays inside the window. The second reaches 8 and
  // shifts the window up one.
  EXPECT_EQ(grid.RowIds(), (std::vector<int64_t>{8, 9}));
  EXPECT_EQ(edit.RowIds(), (std::vector<int64_t>{8}));
}

// The generic rows by position walk the view from its first record: rows
// skip what OnFilterRecord hides, reading one moves neither the active
// record nor the grid's rows, and a jump to a row is a scroll.
TEST_F(DataSetNavigationTest, RowsByPositionWalkTheViewWithoutMovingIt) {
  AddRows(ds_, 12);
  TDataSource source(&ds_);
  TGridLink grid;
  grid.SetDataSource(&source);
  grid.SetBufferCount(4);
  ds_.OnFilterRecord = [](TDataSet& data_set, bool& accept) {
    // Every third ID is hidden, which leaves the view 1, 2, 4, 5, 7, 8, 10, 11.
    accept = data_set.FieldByName("ID").AsInteger() % 3 != 0;
  };
  ds_.SetFiltered(true);
  ds_.Open();
  const std::vector<int64_t> view = {1, 2, 4, 5, 7, 8, 10, 11};
  // Five steps through the view from ID 1 land on ID 8, view row 5.
  ds_.MoveBy(5);
  ASSERT_EQ(ds_.FieldByName("ID").AsInteger(), 8);
  std::vector<int64_t> rows = grid.RowIds();
  RecordEvents(ds_, log_);
  grid.heard.clear();
  // Positions count the filtered view, not the raw IDs; the callback reads while that row is
  // current.
  for (size_t row = 0; row < view.size(); ++row) {
    std::string title;
    ASSERT_TRUE(ds_.ReadViewRow(static_cast<int>(row),
                                [&] { title = ds_.FieldByName("Title").AsString(); }));
    EXPECT_EQ(title, "Title " + std::to_string(view[row]));
  }
  // A position past the end or below zero returns false without calling the reader.
  EXPECT_FALSE(ds_.ReadViewRow(static_cast<int>(view.size()), [] { FAIL(); }));
  EXPECT_FALSE(ds_.ReadViewRow(-1, [] { FAIL(); }));
  // After all the reads, the view row, the events and the grid window are as before.
  EXPECT_EQ(ds_.ViewRow(), 5);
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(grid.heard.empty());
  EXPECT_EQ(grid.RowIds(), rows);
  ds_.Next();  // the cursor is put back where the window needs it
  EXPECT_EQ(ds_.FieldByName("ID").AsInteger(), 10);

  log_.clear();
  // GotoViewRow is a real scroll: it moves to view row 2, which is ID 4, and runs both scroll
  // events.
  ASSERT_TRUE(ds_.GotoViewRow(2));
  EXPECT_EQ(ds_.FieldByName("ID").AsInteger(), 4);
  EXPECT_EQ(ds_.ViewRow(), 2);
  EXPECT_EQ(log_, (std::vector<std::string>{"BeforeScroll", "AfterScroll"}));
  log_.clear();
  // The view holds eight rows, numbered 0 to 7, so 8 is out of range: nothing moves and no event
  // runs.
  EXPECT_FALSE(ds_.GotoViewRow(8));
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(ds_.FieldByName("ID").AsInteger(), 4);
  ds_.Insert();
  // A record being inserted has no view row, and neither has a closed dataset.
  EXPECT_EQ(ds_.ViewRow(), -1);
  ds_.Cancel();
  ds_.Close();
  EXPECT_EQ(ds_.ViewRow(), -1);
}

TEST_F(DataSetNavigationTest, BookmarksReturnToTheirRecordUntilItIsDeleted) {
  AddRows(ds_, 5);
  ds_.Open();
  ds_.MoveBy(3);
  // Three steps from ID 1 land on ID 4.
  TBookmark fourth = ds_.GetBookmark();
  ds_.First();
  TBookmark first = ds_.GetBookmark();
  RecordEvents(ds_, log_);
  ds_.GotoBookmark(fourth);
  EXPECT_EQ(ds_.FieldByName("ID").AsInteger(), 4);
  EXPECT_EQ(log_, (std::vector<std::string>{"BeforeScroll", "AfterScroll"}));
  EXPECT_TRUE(ds_.BookmarkValid(fourth));

  EXPECT_EQ(ds_.CompareBookmarks(first, fourth), -1);
  EXPECT_EQ(ds_.CompareBookmarks(fourth, first), 1);
  EXPECT_EQ(ds_.CompareBookmarks(fourth, fourth), 0);
  // CompareBookmarks gives -1, 0 or 1 by position. Two empty bookmarks are equal, and an empty one
  // sorts after any real one.
  EXPECT_EQ(ds_.CompareBookmarks({}, {}), 0);
  EXPECT_EQ(ds_.CompareBookmarks({}, first), 1);
  EXPECT_EQ(ds_.CompareBookmarks(first, {}), -1);

  // Deleting the current record moves on to ID 5 and leaves the old bookmark invalid.
  ds_.Delete();
  EXPECT_EQ(ds_.FieldByName("ID").AsInteger(), 5);
  EXPECT_FALSE(ds_.BookmarkValid(fourth));
  EXPECT_THROW(ds_.GotoBookmark(fourth), EDatabaseError);
  // The failed jump left the dataset usable where it was.
  ds_.Prior();
  // ID 4 is gone, so Prior from ID 5 reaches ID 3.
  EXPECT_EQ(ds_.FieldByName("ID").AsInteger(), 3);
  ds_.Insert();
  EXPECT_TRUE(ds_.GetBookmark().empty());  // a record being inserted has none
}

TEST_F(DataSetNavigationTest, RecNoAndRecordCountFollowTheView) {
  AddRows(ds_, 6);
  ds_.Open();
  EXPECT_EQ(ds_.RecordCount(), 6);
  EXPECT_EQ(ds_.RecNo(), 1);
  ds_.Last();
  EXPECT_EQ(ds_.RecNo(), 6);
  RecordEvents(ds_, log_);
  // Setting RecNo to the current number is no move, so no events run.
  ds_.SetRecNo(6);
  EXPECT_TRUE(log_.empty());
  ds_.SetRecNo(3);
  EXPECT_EQ(ds_.FieldByName("ID").AsInteger(), 3);
  EXPECT_EQ(log_, (std::vector<std::string>{"BeforeScroll", "AfterScroll"}));
  EXPECT_TRUE(ds_.IsSequenced());

  ds_.OnFilterRecord = [](TDataSet& d, bool& accept) {
    // The filter runs while the dataset is in dsFilter; outside the callback it shows Browse
    // again.
    EXPECT_EQ(d.State(), dsFilter);
    accept = d.FieldByName("ID").AsInteger() % 2 == 0;
  };
  ds_.SetFiltered(true);
  EXPECT_EQ(ds_.State(), dsBrowse);
  // Only even IDs stay, 2, 4 and 6, so RecordCount is 3 and the dataset is no longer sequenced.
  EXPECT_EQ(ds_.RecordCount(), 3);
  EXPECT_FALSE(ds_.IsSequenced());
  // The current ID 3 is filtered out, and the dataset lands on ID 2.
  EXPECT_EQ(ds_.FieldByName("ID").AsInteger(), 2);
  ds_.Next();
  EXPECT_EQ(ds_.FieldByName("ID").AsInteger(), 4);
  // RecNo counts within the view, where ID 4 is second.
  EXPECT_EQ(ds_.RecNo(), 2);

  ds_.Insert();
  EXPECT_EQ(ds_.RecNo(), -1);
  ds_.Cancel();
  // Cancel returns to the record that was current before Insert.
  EXPECT_EQ(ds_.FieldByName("ID").AsInteger(), 4);
}

TEST_F(DataSetNavigationTest, DisabledControlsHearOnceWhenEnabledAgain) {
  AddRows(ds_, 5);
  TDataSource source(&ds_);
  TGridLink link;
  link.SetDataSource(&source);
  int source_changes = 0;
  source.OnDataChange = [&](TDataSource&, TField*) { ++source_changes; };
  ds_.Open();
  link.heard.clear();

  ds_.DisableControls();
  // Calls nest, so two EnableControls are needed before links hear anything.
  ds_.DisableControls();
  ds_.Next();
  ds_.Next();
  ds_.Edit();
  ds_.Cancel();
  EXPECT_TRUE(ds_.ControlsDisabled());
  ds_.EnableControls();
  EXPECT_TRUE(link.heard.empty());
  EXPECT_EQ(source_changes, 0);
  ds_.EnableControls();
  EXPECT_FALSE(ds_.ControlsDisabled());
  // The last enable sends a single change for everything held back. The link shows ID 3, two Nexts
  // on from ID 1, since the edit was cancelled.
  EXPECT_EQ(link.heard, (std::vector<std::string>{"changed"}));
  EXPECT_EQ(source_changes, 1);
  EXPECT_EQ(link.RowIds(), (std::vector<int64_t>{3}));

  // A close while disabled reaches the link as its deactivation.
  link.heard.clear();
  ds_.DisableControls();
  ds_.Close();
  EXPECT_TRUE(link.heard.empty());
  ds_.EnableControls();
  // The close, held back while disabled, reaches the link as inactive on the last enable, and the
  // source reports Inactive.
  EXPECT_EQ(link.heard, (std::vector<std::string>{"inactive"}));
  EXPECT_EQ(source.State(), dsInactive);
}

TEST_F(DataSetNavigationTest, LocateAndLookupReadFieldsByName) {
  AddRows(ds_, 4);
  ds_.Open();
  // Field names match regardless of case, and loCaseInsensitive makes the value comparison ignore
  // case too.
  EXPECT_TRUE(ds_.Locate("title", {"TITLE 3"}, {loCaseInsensitive}));
  EXPECT_EQ(ds_.FieldByName("ID").AsInteger(), 3);
  // Without options, TITLE 2 does not match Title 2.
  EXPECT_FALSE(ds_.Locate("Title", {"TITLE 2"}, {}));
  EXPECT_EQ(ds_.FieldByName("ID").AsInteger(), 3);  // a miss stays put
  EXPECT_TRUE(ds_.Locate("Title", {"Title"}, {loPartialKey}));
  // The prefix match found ID 1, the first record, although the cursor was on ID 3.
  EXPECT_EQ(ds_.FieldByName("ID").AsInteger(), 1);
  // Several fields are named with semicolons, taking one value each.
  EXPECT_TRUE(ds_.Locate("ID;Title", {4, "Title 4"}, {}));
  EXPECT_EQ(ds_.RecNo(), 4);

  ds_.First();
  std::vector<TVariant> found = ds_.Lookup("ID", {"2"}, "Title;Notes");
  // The string 2 matched the integer ID, and results come one per named field, in the order named.
  EXPECT_EQ(found, (std::vector<TVariant>{"Title 2", "note 2"}));
  EXPECT_EQ(ds_.FieldByName("ID").AsInteger(), 1);  // Lookup does not move
  ds_.Next();
  EXPECT_EQ(ds_.FieldByName("ID").AsInteger(), 2);
  // No matching record gives an empty result.
  EXPECT_TRUE(ds_.Lookup("ID", {9}, "Title").empty());

  try {
    ds_.Locate("Nope", {1}, {});
    FAIL() << "unknown field accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'Nope' not found");
  }
  // A value that cannot convert to the field's type throws a conversion error rather than just
  // missing.
  EXPECT_THROW(ds_.Locate("ID", {"x"}, {}), EConvertError);
}

}  // namespace
}  // namespace cairn::test
