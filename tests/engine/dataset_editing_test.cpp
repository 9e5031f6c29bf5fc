// Inserting, editing, posting, cancelling and deleting through TDataSet:
// the events in order, where records land, failures that leave the state as
// it was, the write checks, set-key state and calculated fields.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/dataset/db_errors.h"
#include "engine/dataset/field.h"
#include "tests/engine/memory_dataset.h"

namespace cairn::test {
namespace {

// Fixture with one dataset of four rows, IDs 1 to 4 titled "Title 1" to "Title 4" with Notes given
// no value; each test opens it itself.
class DataSetEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 1; i <= 4; ++i)
      ds_.AddRow({i, "Title " + std::to_string(i)});
  }
  // Reads the ID through the active record's field, so it shows where the cursor is rather than
  // what storage holds.
  int64_t Id() { return ds_.FieldByName("ID").AsInteger(); }
  // Reads the stored rows directly in row order, bypassing the cursor; a null ID shows as 0 so an
  // unposted or blank row still takes a slot.
  std::vector<int64_t> StoredIds() {
    std::vector<int64_t> ids;
    for (int r = 0; r < ds_.RowCount(); ++r)
      ids.push_back(ds_.Cell(r, 0).IsNull() ? 0 : ds_.Cell(r, 0).AsInteger());
    return ids;
  }
  // Returns the message of whatever the action throws, or "no error", so tests can compare exact
  // wording.
  std::string What(const std::function<void()>& action) {
    try {
      action();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no error";
  }

  // Event names gathered by RecordEvents for tests that watch ds_ itself.
  std::vector<std::string> log_;
  TMemoryDataSet ds_{{{"ID", ftInteger}, {"Title", ftString, 20}, {"Notes", ftMemo}}};
};

// Runs each operation on its own fresh two-row dataset and checks the exact sequence of events and
// the state left behind.
TEST_F(DataSetEditingTest, EachOperationRunsItsEventsInOrder) {
  struct TCase {
    const char* name;
    std::function<void(TDataSet&)> action;
    std::vector<std::string> events;
    TDataSetState state_after;
  };
  // Changes a field so the edit is modified before Post or Cancel runs.
  auto set_title = [](TDataSet& d) { d.FieldByName("Title").SetAsString("changed"); };
  const TCase cases[] = {
      {"insert",
       [](TDataSet& d) { d.Insert(); },
       {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"},
       dsInsert},
      {"append",
       [](TDataSet& d) { d.Append(); },
       {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"},
       dsInsert},
      {"edit", [](TDataSet& d) { d.Edit(); }, {"BeforeEdit", "AfterEdit"}, dsEdit},
      {"post an edit",
       [&](TDataSet& d) {
         d.Edit();
         set_title(d);
         d.Post();
       },
       {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"},
       dsBrowse},
      {"cancel an edit",
       [&](TDataSet& d) {
         d.Edit();
         set_title(d);
         d.Cancel();
       },
       {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"},
       dsBrowse},
      {"delete",
       [](TDataSet& d) { d.Delete(); },
       {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"},
       dsBrowse},
      {"delete while inserting cancels",
       [](TDataSet& d) {
         d.Insert();
         d.Delete();
       },
       {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforeCancel",
        "AfterCancel"},
       dsBrowse},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    // A new dataset per case keeps the cursor, rows and handlers of earlier cases out of this
    // case's log.
    TMemoryDataSet ds({{"ID", ftInteger}, {"Title", ftString, 20}});
    ds.AddRow({1, "one"});
    ds.AddRow({2, "two"});
    ds.Open();
    // Events are recorded only after Open, so the log starts with this case's own action.
    RecordEvents(ds, log);
    c.action(ds);
    EXPECT_EQ(log, c.events);
    EXPECT_EQ(ds.State(), c.state_after);
    // Clears the close handlers before ds is destroyed at the end of the iteration.
    ds.BeforeClose = ds.AfterClose = nullptr;
  }
}

TEST_F(DataSetEditingTest, InsertGoesBeforeTheActiveRecordAndAppendAfterTheLast) {
  ds_.Open();
  // From the first record, MoveBy(2) lands on ID 3, so the insert goes before it and the posted
  // row ends up at index 2.
  ds_.MoveBy(2);
  ds_.Insert();
  // A new record starts with blank fields.
  EXPECT_TRUE(ds_.FieldByName("Title").IsNull());
  ds_.FieldByName("ID").SetAsInteger(10);
  ds_.Post();
  EXPECT_EQ(StoredIds(), (std::vector<int64_t>{1, 2, 10, 3, 4}));
  EXPECT_EQ(Id(), 10);
  // The record that was active before the insert follows the new one.
  ds_.Next();
  EXPECT_EQ(Id(), 3);

  ds_.First();
  // Append ignores the active record, adds at the end and leaves the cursor on the new row, so
  // Next reaches Eof.
  ds_.Append();
  ds_.FieldByName("ID").SetAsInteger(20);
  ds_.Post();
  EXPECT_EQ(StoredIds().back(), 20);
  EXPECT_EQ(Id(), 20);
  ds_.Next();
  EXPECT_TRUE(ds_.Eof());

  // A cancelled insert leaves the record that was active.
  ds_.First();
  ds_.Next();
  ds_.Insert();
  // The cursor is on ID 2; cancelling drops the unposted row and restores it, so the count stays
  // at six: four rows plus 10 and 20.
  ds_.Cancel();
  EXPECT_EQ(Id(), 2);
  EXPECT_EQ(ds_.RowCount(), 6);
  EXPECT_EQ(ds_.Calls().back(), "InternalCancel insert");

  // InsertRecord fills and posts in one call, landing before the active ID 2.
  ds_.InsertRecord({30, "thirty"});
  EXPECT_EQ(StoredIds(), (std::vector<int64_t>{1, 30, 2, 10, 3, 4, 20}));
  // Only ID is given; AppendRecord still posts, leaving the dataset in browse state.
  ds_.AppendRecord({40});
  EXPECT_EQ(StoredIds().back(), 40);
  EXPECT_EQ(ds_.State(), dsBrowse);
}

TEST_F(DataSetEditingTest, InsertingIntoAnEmptyDatasetAndEditingOneStartsAnInsert) {
  TMemoryDataSet empty({{"ID", ftInteger}});
  empty.Open();
  // With no record to edit, Edit starts an insert instead.
  empty.Edit();
  EXPECT_EQ(empty.State(), dsInsert);
  // Cancelling the only, unposted record leaves the dataset empty, with Bof and Eof both true.
  empty.Cancel();
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(empty.Bof());
  EXPECT_TRUE(empty.Eof());
  empty.Insert();
  empty.FieldByName("ID").SetAsInteger(7);
  empty.Post();
  EXPECT_EQ(empty.RecordCount(), 1);
  EXPECT_EQ(empty.FieldByName("ID").AsInteger(), 7);
}

TEST_F(DataSetEditingTest, EditingAndDeletingKeepTheNeighbours) {
  ds_.Open();
  ds_.Next();
  ds_.Edit();
  EXPECT_EQ(ds_.Calls().back(), "InternalEdit");
  ds_.FieldByName("Title").SetAsString("second");
  EXPECT_TRUE(ds_.Modified());
  // OldValue keeps the stored title until the edit is posted.
  EXPECT_EQ(ds_.FieldByName("Title").OldValue(), TVariant("Title 2"));
  ds_.Post();
  EXPECT_FALSE(ds_.Modified());
  EXPECT_EQ(ds_.Cell(1, 1).AsString(), "second");

  ds_.Edit();
  ds_.FieldByName("Title").SetAsString("dropped");
  // Cancel restores the buffer from the stored row, here the posted "second".
  ds_.Cancel();
  EXPECT_EQ(ds_.FieldByName("Title").AsString(), "second");
  EXPECT_EQ(ds_.Calls().back(), "InternalCancel edit");

  // Deleting ID 2 makes the following record, ID 3, active.
  ds_.Delete();
  EXPECT_EQ(Id(), 3);
  ds_.Last();
  // Deleting the last record moves the cursor back to the one before it.
  ds_.Delete();
  EXPECT_EQ(Id(), 3);  // the new last record
  // Rows 1 and 3 remain; these two calls empty the dataset.
  ds_.Delete();
  ds_.Delete();
  EXPECT_TRUE(ds_.IsEmpty());
  EXPECT_TRUE(ds_.Eof());
  // Deleting from an empty dataset raises instead of doing nothing.
  EXPECT_EQ(What([&] { ds_.Delete(); }), SDataSetEmpty);
}

TEST_F(DataSetEditingTest, AFailingPostLeavesTheEditOrInsertPending) {
  ds_.Open();
  ds_.Edit();
  ds_.FieldByName("Title").SetAsString("kept");
  // As used here, FailPosts(1) makes one post fail and lets the next one succeed.
  ds_.FailPosts(1);
  RecordEvents(ds_, log_);
  EXPECT_EQ(What([&] { ds_.Post(); }), "Post refused");
  // Only BeforePost ran: AfterPost is skipped when the write fails.
  EXPECT_EQ(log_, (std::vector<std::string>{"BeforePost"}));
  EXPECT_EQ(ds_.State(), dsEdit);
  EXPECT_EQ(ds_.FieldByName("Title").AsString(), "kept");
  // No failures are left, so this post writes the buffer that survived the failure.
  ds_.Post();
  EXPECT_EQ(ds_.Cell(0, 1).AsString(), "kept");

  ds_.Insert();
  ds_.FieldByName("ID").SetAsInteger(9);
  ds_.FailPosts(1);
  EXPECT_THROW(ds_.Post(), EDatabaseError);
  EXPECT_EQ(ds_.State(), dsInsert);
  // The failed insert added no row.
  EXPECT_EQ(ds_.RowCount(), 4);
  EXPECT_EQ(ds_.FieldByName("ID").AsInteger(), 9);

  // OnPostError may retry or abort.
  int errors = 0;
  // Called for each failed post. ++errors gives 1, then 2, so the first two failures retry, and
  // with two failures queued the third attempt succeeds.
  ds_.OnPostError = [&](TDataSet&, EDatabaseError&, TDataAction& action) {
    action = ++errors < 3 ? daRetry : daAbort;
  };
  ds_.FailPosts(2);
  ds_.Post();
  EXPECT_EQ(errors, 2);
  EXPECT_EQ(ds_.RowCount(), 5);
  ds_.Edit();
  ds_.FieldByName("Title").SetAsString("x");
  // errors is already 2, so the first failure here makes it 3 and the handler aborts at once,
  // raising EAbort and keeping the edit pending.
  ds_.FailPosts(5);
  EXPECT_THROW(ds_.Post(), EAbort);
  EXPECT_EQ(ds_.State(), dsEdit);
}

TEST_F(DataSetEditingTest, AnExceptionFromABeforeEventAbortsTheOperation) {
  ds_.Open();
  auto refuse = [](TDataSet&) { throw EDatabaseError("refused"); };
  ds_.BeforeInsert = refuse;
  EXPECT_THROW(ds_.Insert(), EDatabaseError);
  EXPECT_EQ(ds_.State(), dsBrowse);
  // A refused insert leaves no extra record buffer behind.
  EXPECT_EQ(ds_.BufferedRecordCount(), 1);

  ds_.BeforeDelete = refuse;
  EXPECT_THROW(ds_.Delete(), EDatabaseError);
  EXPECT_EQ(ds_.RowCount(), 4);

  ds_.Edit();
  ds_.FieldByName("Title").SetAsString("pending");
  ds_.BeforePost = refuse;
  EXPECT_THROW(ds_.Post(), EDatabaseError);
  EXPECT_EQ(ds_.State(), dsEdit);
  // The refused post stored nothing; the change lives only in the buffer.
  EXPECT_EQ(ds_.Cell(0, 1).AsString(), "Title 1");

  ds_.BeforeScroll = refuse;
  ds_.BeforePost = nullptr;
  // Scrolling posts the pending edit before BeforeScroll runs; the refusal then stops the move, so
  // the write stays and the cursor stays on ID 1.
  EXPECT_THROW(ds_.Next(), EDatabaseError);  // the pending edit was posted first
  EXPECT_EQ(ds_.Cell(0, 1).AsString(), "pending");
  EXPECT_EQ(Id(), 1);
}

TEST_F(DataSetEditingTest, WritesAreCheckedAgainstStateAndReadOnly) {
  ds_.Open();
  TField& title = ds_.FieldByName("Title");
  // In browse state every write is refused, memo fields and Post included.
  EXPECT_EQ(What([&] { title.SetAsString("x"); }), "Dataset not in edit or insert mode");
  EXPECT_EQ(What([&] { ds_.FieldByName("Notes").SetAsString("x"); }),
            "Dataset not in edit or insert mode");
  EXPECT_EQ(What([&] { ds_.Post(); }), "Dataset not in edit or insert mode");

  // A read-only field refuses both writes and Clear, even during an edit.
  title.SetReadOnly(true);
  ds_.Edit();
  EXPECT_EQ(What([&] { title.SetAsString("x"); }), "Field 'Title' cannot be modified");
  EXPECT_EQ(What([&] { title.Clear(); }), "Field 'Title' cannot be modified");
  ds_.Cancel();

  // A read-only dataset refuses to enter edit or insert, and its state stays browse.
  ds_.SetReadOnly(true);
  EXPECT_EQ(What([&] { ds_.Edit(); }), "Cannot modify a read-only dataset");
  EXPECT_EQ(What([&] { ds_.Append(); }), "Cannot modify a read-only dataset");
  EXPECT_EQ(ds_.State(), dsBrowse);
}

TEST_F(DataSetEditingTest, CheckBrowseModePostsOnlyWhatWasModified) {
  ds_.Open();
  RecordEvents(ds_, log_);
  ds_.Edit();
  // An edit with nothing changed is cancelled, not posted.
  ds_.CheckBrowseMode();
  EXPECT_EQ(log_,
            (std::vector<std::string>{"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}));
  log_.clear();
  ds_.Edit();
  ds_.FieldByName("Title").SetAsString("via refresh");
  // Refresh first posts the modified edit, then refreshes; InternalRefresh is the last call made.
  ds_.Refresh();
  EXPECT_EQ(log_, (std::vector<std::string>{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}));
  EXPECT_EQ(ds_.Cell(0, 1).AsString(), "via refresh");
  EXPECT_EQ(ds_.Calls().back(), "InternalRefresh");
}

TEST_F(DataSetEditingTest, SetKeyStateWritesTheKeyBufferNotTheRecord) {
  ds_.Open();
  ds_.Next();
  std::vector<TDataSetState> seen;
  // No filter applies to the search.
  ds_.OnFilterRecord = nullptr;
  // OnChange reports the state at the moment of the write, showing that FindKey writes the key
  // value in dsSetKey state.
  ds_.FieldByName("ID").OnChange = [&](TField& f) { seen.push_back(f.DataSet().State()); };
  EXPECT_TRUE(ds_.FindKey({4}));
  EXPECT_EQ(seen, (std::vector<TDataSetState>{dsSetKey}));
  EXPECT_EQ(ds_.State(), dsBrowse);
  EXPECT_EQ(Id(), 4);
  // Row 1 still holds ID 2, though it was the active record when FindKey wrote the key.
  EXPECT_EQ(ds_.Cell(1, 0).AsInteger(), 2);  // the record was never touched
  // A failed search leaves the cursor where it was.
  EXPECT_FALSE(ds_.FindKey({99}));
  EXPECT_EQ(Id(), 4);
  // Two values match ID, then Title; RecNo counts from 1.
  EXPECT_TRUE(ds_.FindKey({1, "Title 1"}));
  EXPECT_EQ(ds_.RecNo(), 1);
}

TEST_F(DataSetEditingTest, CalculatedFieldsAreComputedForEachRecordAndOnChanges) {
  // Fields made before Open are the only fields; no default fields are added alongside them.
  TField& twice = ds_.CreateField("Twice", ftInteger, 0, fkCalculated);
  ds_.CreateField("ID", ftInteger);
  ds_.CreateField("Title", ftString, 20);
  std::string failure;
  // Runs once per record fetched and after field changes, in dsCalcFields state, where writing a
  // data field is refused; the handler keeps the message instead of letting it escape.
  ds_.OnCalcFields = [&](TDataSet& d) {
    EXPECT_EQ(d.State(), dsCalcFields);
    d.FieldByName("Twice").SetAsInteger(d.FieldByName("ID").AsInteger() * 2);
    try {
      d.FieldByName("Title").SetAsString("no");
    } catch (const EDatabaseError& e) {
      failure = e.what();
    }
  };
  ds_.Open();
  EXPECT_EQ(ds_.FieldCount(), 3);  // the fields made before opening, no defaults
  // The first record, ID 1, gives 1 * 2 = 2.
  EXPECT_EQ(twice.AsInteger(), 2);
  EXPECT_EQ(failure, "Dataset not in edit or insert mode");
  ds_.Last();
  EXPECT_EQ(twice.AsInteger(), 8);
  ds_.Edit();
  ds_.FieldByName("ID").SetAsInteger(21);
  // Changing ID during the edit recomputes at once: 21 * 2 = 42, and the refused Title write
  // leaves "Title 4".
  EXPECT_EQ(twice.AsInteger(), 42);
  EXPECT_EQ(ds_.FieldByName("Title").AsString(), "Title 4");
  ds_.Cancel();
  // Cancel brings back ID 4 and recomputes 8.
  EXPECT_EQ(twice.AsInteger(), 8);
  ds_.Close();
  EXPECT_EQ(ds_.FieldCount(), 3);  // made by hand: they outlive closing
  // The fields outlive Close, so a second ID is a duplicate.
  EXPECT_EQ(What([&] { ds_.CreateField("ID", ftInteger); }), "Duplicate field name 'ID'");
}

}  // namespace
}  // namespace cairn::test
