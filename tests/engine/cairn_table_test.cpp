// The table component as the program uses it: opening by path, browsing,
// editing with locks, keys and indexes, BLOB streams, passwords, ranges.
#include "engine/table/cairn_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/core/cairn_error.h"
#include "engine/core/date_time.h"
#include "engine/dataset/data_source.h"
#include "engine/dataset/field.h"
#include "engine/files/field_types.h"
#include "engine/table/cairn_session.h"
#include "tests/support/counting_file_system.h"
#include "tests/support/raised.h"
#include "tests/support/table_fixture.h"
#include "tests/support/temp_dir.h"

namespace cairn {
namespace {

using testing::ErrorCodeOf;
using testing::MessageOf;

using testing::Field;

// Each test gets a freshly created log of three records, plan by ann, idea by bob and trip by ann,
// all on the same date. The User index finds "BOB" as "bob", and the Title index rejects a second
// "idea", as the tests below show.
class CairnTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts from no sessions, so that a password added to the default session by an earlier test
    // is not known here; TearDown does the same for the next test.
    TCairnSessionList::Shutdown();
    TTableDef def = testing::LogDefinition();
    TTableIndexDef user = MakeIndexDef("User", {"User"}, false, true);
    TTableIndexDef title = MakeIndexDef("Title", {"Title"}, true);
    def.indexes = {user, title};
    // Making Title required is what lets the locking test make a post fail: it clears the title
    // and posts.
    def.fields[1].required = true;  // Title
    CreateTable(dir_.File("log"), def);
    table_.SetTableName(dir_.File("log.dat"));
    table_.Open();
    // Records are appended in this order, and the tests rely on their IDs following it: plan is 1,
    // idea is 2 and trip is 3.
    for (auto [row_title, row_user] : std::vector<std::pair<std::string, std::string>>{
             {"plan", "ann"}, {"idea", "bob"}, {"trip", "ann"}}) {
      table_.Append();
      table_.FieldByName("Title").SetAsString(row_title);
      // The field name is written in lower case here and still found, so field lookups ignore
      // letter case.
      table_.FieldByName("user").SetAsString(row_user);
      // A day number less kDateDelta is the date-time value the Date field takes, and the same
      // value AsDateTime returns.
      table_.FieldByName("Date").SetAsDateTime(EncodeDayNumber(2001, 12, 24) - kDateDelta);
      table_.Post();
    }
  }

  void TearDown() override {
    table_.Close();
    TCairnSessionList::Shutdown();
  }

  // Walks the table's current view from First to Eof under whatever index or range it has, and
  // leaves the cursor past the end.
  std::vector<std::string> Titles(TCairnTable& table) {
    std::vector<std::string> titles;
    for (table.First(); !table.Eof(); table.Next()) {
      titles.push_back(table.FieldByName("Title").AsString());
    }
    return titles;
  }

  testing::TTempDir dir_;
  TCairnTable table_;
};

using Names = std::vector<std::string>;

TEST_F(CairnTableTest, OpensByPathAndBrowsesWithCountsAndNumbers) {
  EXPECT_EQ(table_.RecordCount(), 3);
  EXPECT_EQ(Titles(table_), (Names{"plan", "idea", "trip"}));
  table_.First();
  table_.Next();
  EXPECT_EQ(table_.RecNo(), 2);
  EXPECT_EQ(table_.FieldByName("ID").AsInteger(), 2);
  EXPECT_EQ(table_.FieldByName("Date").AsDateTime(), EncodeDayNumber(2001, 12, 24) - kDateDelta);
  EXPECT_TRUE(table_.FieldByName("Remind date").IsNull());
  EXPECT_EQ(table_.FieldDefs().Count(), 7);
  EXPECT_EQ(table_.FieldByName("Description").DataType(), ftFmtMemo);

  // A second component on the same table sees the same records.
  TCairnTable other;
  // The path has no extension and different capitals, and the index name is in lower case; both
  // still resolve, and the titles come back in title order.
  other.SetTableName(dir_.File("LOG"));
  other.SetIndexName("title");
  other.Open();
  EXPECT_EQ(Titles(other), (Names{"idea", "plan", "trip"}));
  std::vector<std::string> names;
  other.GetIndexNames(names);
  // The names come back in the order of the table definition, not in alphabetical order.
  EXPECT_EQ(names, (Names{"User", "Title"}));
}

TEST_F(CairnTableTest, EditLocksTheRecordAndAFailingPostKeepsStateAndLock) {
  TCairnTable other;
  other.SetTableName(dir_.File("log.dat"));
  // With no retries, the second cursor's Edit fails at once on the held lock instead of waiting.
  other.SetLockRetryCount(0);
  other.Open();
  table_.First();
  table_.Edit();
  other.First();
  // The message names the data file with the extension in capitals, whatever case the table name
  // was given in.
  EXPECT_EQ(MessageOf([&] { other.Edit(); }), "Cairn Engine Error # 10258 Record in data file " +
                                                  dir_.File("log.DAT") +
                                                  " is in use by another user");
  EXPECT_EQ(other.State(), dsBrowse);

  // A cleared required title makes Post fail with error 9732. The table stays in edit and keeps
  // the record lock, so the other cursor is still refused.
  table_.FieldByName("Title").Clear();
  EXPECT_NE(MessageOf([&] { table_.Post(); }).find("9732"), std::string::npos);
  EXPECT_EQ(table_.State(), dsEdit);
  EXPECT_THROW(other.Edit(), ECairnEngineError);  // still locked

  // Only the Cancel frees the lock. After the other cursor's post, Refresh is what makes table_
  // show the new title.
  table_.Cancel();
  EXPECT_NO_THROW(other.Edit());
  other.FieldByName("Title").SetAsString("renamed");
  other.Post();
  table_.Refresh();
  EXPECT_EQ(table_.FieldByName("Title").AsString(), "renamed");
}

TEST_F(CairnTableTest, ADuplicateKeyLeavesTheInsertPendingAndWritesNothing) {
  table_.Append();
  table_.FieldByName("Title").SetAsString("idea");
  EXPECT_NE(MessageOf([&] { table_.Post(); }).find("Cairn Engine Error # 9729"), std::string::npos);
  EXPECT_EQ(table_.State(), dsInsert);
  // The pending insert has no record number (-1) while it is not yet in the file.
  EXPECT_EQ(table_.RecNo(), -1);
  table_.FieldByName("Title").SetAsString("new");
  table_.Post();
  EXPECT_EQ(table_.RecordCount(), 4);
  // ID 4 after three records shows that the rejected post used up no ID.
  EXPECT_EQ(table_.FieldByName("ID").AsInteger(), 4);
}

TEST_F(CairnTableTest, FindKeyOnTheActiveIndex) {
  table_.SetIndexName("User");
  table_.First();
  table_.Next();
  std::string before = table_.FieldByName("Title").AsString();
  EXPECT_FALSE(table_.FindKey({TVariant("zed")}));
  EXPECT_EQ(table_.FieldByName("Title").AsString(), before);
  ASSERT_TRUE(table_.FindKey({TVariant("BOB")}));  // a case-insensitive index
  EXPECT_EQ(table_.FieldByName("Title").AsString(), "idea");
  // Two key values on an index with a single field are refused with this message instead of a
  // search.
  EXPECT_EQ(MessageOf([&] {
              table_.FindKey({TVariant("a"), TVariant("b")});
            }),
            "Field index out of range");
  // Choosing the index by its field makes IndexName empty. In title order trip is third, so RecNo
  // is 3.
  table_.SetIndexFieldNames("Title");
  EXPECT_EQ(table_.IndexName(), "");
  ASSERT_TRUE(table_.FindKey({TVariant("trip")}));
  EXPECT_EQ(table_.RecNo(), 3);
  EXPECT_EQ(MessageOf([&] { table_.SetIndexName("nope"); }),
            "Cairn Engine Error # 10022 Invalid secondary index name nope specified for data "
            "file " +
                dir_.File("log.IDX"));
}

TEST_F(CairnTableTest, ADeleteReadsTheRecordThatFollowsUnderItsWriteLock) {
  // After a delete the table stands on the record that followed the deleted
  // one. On a shared table, reading that record must not cost a read lock of
  // its own: a delete takes the same locks whether that record was in memory
  // already or not.
  testing::TCountingFileSystem counting;
  struct Case {
    bool read_before;  // every record read before the lookup
    std::string next_title;
  };
  // Holds the index-file lock count of each case's delete; the two must be equal.
  std::vector<int> index_locks;
  // By User: ann/plan, ann/trip, bob/idea; each case deletes the first ann.
  for (const Case& c : {Case{false, "trip"}, Case{true, "idea"}}) {
    SCOPED_TRACE(c.next_title);
    // Reopening gives each case a fresh open, so only the case's own reads come before the delete.
    table_.Close();
    table_.Open();
    table_.SetIndexName("User");
    if (c.read_before) Titles(table_);
    ASSERT_TRUE(table_.FindKey({TVariant("ann")}));
    // Clears the counts, so that only the delete's file operations are compared.
    counting.Reset();
    table_.Delete();
    index_locks.push_back(counting.CountsFor(".IDX").locks);
    EXPECT_EQ(table_.FieldByName("Title").AsString(), c.next_title);
    EXPECT_GT(counting.CountsFor(".IDX").writes, 0);
  }
  EXPECT_EQ(index_locks[0], index_locks[1]);
  EXPECT_EQ(Titles(table_), (Names{"idea"}));
}

TEST_F(CairnTableTest, MemosAreReadAndWrittenThroughStreams) {
  std::string text(3000, 'x');
  table_.First();
  table_.Edit();
  {
    // The braces end the stream before Post. A write stream on an edited record starts with size
    // 0, not with the stored text.
    std::unique_ptr<TStream> stream = table_.FieldByName("Description").CreateBlobStream(bmWrite);
    EXPECT_EQ(stream->Size(), 0);
    stream->WriteAll(text);
  }
  table_.Post();
  table_.Close();
  table_.Open();
  std::unique_ptr<TStream> stream = table_.FieldByName("description").CreateBlobStream(bmRead);
  EXPECT_EQ(stream->ReadAll(), text);
  char byte;
  // At the end of the stream a read returns no bytes, not an error.
  stream->Seek(0, soEnd);
  EXPECT_EQ(stream->Read(&byte, 1), 0u);
  EXPECT_EQ(table_.FieldByName("Description").AsString(), text);
}

TEST_F(CairnTableTest, AMemoReadWholeShowsTheStoredValueOrTheOneBeingEdited) {
  // Fetched anew each time: reopening the table makes new fields.
  auto memo = [&]() -> TField& { return table_.FieldByName("Description"); };
  table_.First();
  EXPECT_TRUE(memo().IsNull());
  EXPECT_EQ(memo().AsString(), "");

  const std::string stored(1500, 's');  // three blocks of the file
  table_.Edit();
  memo().SetAsString(stored);
  table_.Post();
  table_.Close();
  table_.Open();
  table_.First();
  EXPECT_EQ(memo().AsString(), stored);

  // Written through a stream and not posted yet: the value open in the
  // record buffer is the one read, and cancelling brings back the stored.
  table_.Edit();
  // The temporary stream is gone at the end of this statement, so the next line reads what it
  // wrote.
  memo().CreateBlobStream(bmWrite)->WriteAll("draft");
  EXPECT_EQ(memo().AsString(), "draft");
  table_.Cancel();
  EXPECT_EQ(memo().AsString(), stored);

  // Reading leaves nothing open: the value can still be rewritten and posted.
  table_.Edit();
  memo().SetAsString("final");
  table_.Post();
  EXPECT_EQ(memo().AsString(), "final");
}

TEST_F(CairnTableTest, ADetailFollowsItsMastersRecordsAsARange) {
  TCairnTable users;
  users.SetTableName(dir_.File("log.dat"));
  users.SetIndexName("Title");
  users.Open();
  TDataSource source(&users);
  TCairnTable detail;
  detail.SetTableName(dir_.File("log.dat"));
  detail.SetIndexName("User");
  detail.Open();
  // From here on the detail shows only the records whose User equals the master's current user,
  // and it follows each move of the master.
  detail.SetMasterSource(&source);
  detail.SetMasterFields("User");
  // Sorted by title, idea comes first, and its user bob has a single record.
  users.First();  // idea, by bob
  EXPECT_EQ(detail.RecordCount(), 1);
  users.Next();  // plan, by ann
  EXPECT_EQ(Titles(detail), (Names{"plan", "trip"}));
  EXPECT_EQ(detail.RecordCount(), 2);
  detail.Last();
  // The record number counts within the range: trip is second of ann's two, not third in the
  // table.
  EXPECT_EQ(detail.RecNo(), 2);
  detail.Append();
  // A new detail record takes its User from the master's current record.
  EXPECT_EQ(detail.FieldByName("User").AsString(), "ann");
  detail.Cancel();
}

TEST_F(CairnTableTest, PasswordsComeFromTheSessionOrItsCallback) {
  TTableDef def;
  def.fields = {Field("Note", TypeString, 10)};
  def.password = "Key";
  CreateTable(dir_.File("secret"), def);
  TCairnTable secret;
  secret.SetTableName(dir_.File("secret.dat"));
  // Without a password the open fails with 10498 and leaves the table closed.
  EXPECT_EQ(MessageOf([&] { secret.Open(); }),
            "Cairn Engine Error # 10498 Insufficient rights to data file " +
                dir_.File("secret.DAT") + ", a password is required");
  EXPECT_FALSE(secret.Active());
  TCairnSession& session = TCairnSessionList::Instance().DefaultSession();
  int asked = 0;
  session.OnPassword = [&](TCairnSession& sender, bool& go_on) {
    ++asked;
    // Passwords are compared with letter case, so "key" fails, the callback runs a second time,
    // and "Key" opens the table.
    sender.AddPassword(asked == 1 ? "key" : "Key");  // the first try is wrong
    go_on = true;
  };
  secret.Open();
  EXPECT_EQ(asked, 2);
  secret.Close();
  session.OnPassword = nullptr;
  // With the callback removed, the open succeeds on the password the session kept from the
  // callback.
  secret.Open();  // the session knows it now
  EXPECT_TRUE(secret.Active());
}

TEST_F(CairnTableTest, BcdCrossesAsCurrencyRoundedToTheFieldsDecimals) {
  TTableDef def;
  TTableFieldDef amount = Field("Amount", TypeBCD);
  amount.decimals = 2;
  def.fields = {amount};
  CreateTable(dir_.File("money"), def);
  TCairnTable money;
  money.SetTableName(dir_.File("money.dat"));
  // Forcing buffer flushes makes the data file and the index files write-through, as the next two
  // checks show.
  money.SetForceBufferFlush(true);
  money.Open();
  // Write-through for every file of the table.
  EXPECT_TRUE(money.Handle()->IsWriteThrough());
  EXPECT_TRUE(money.Handle()->Indexes().IsWriteThrough());
  // Currency is the value times 10000, after rounding to the field's 2 decimals: 1.235 becomes
  // 1.24, stored as 12400. The text drops trailing zeros, so -0.5 is shown as "-0.5".
  struct Case {
    double input;
    int64_t currency;
    std::string text;
  } cases[] = {{123.45, 1234500, "123.45"},
               {-0.5, -5000, "-0.5"},
               {1.235, 12400, "1.24"},
               {-1.234, -12300, "-1.23"}};
  for (const Case& c : cases) {
    money.Append();
    money.FieldByName("Amount").SetAsFloat(c.input);
    money.Post();
    EXPECT_EQ(money.FieldByName("Amount").AsCurrency(), c.currency) << c.input;
    EXPECT_EQ(money.FieldByName("Amount").AsString(), c.text) << c.input;
  }
}

TEST_F(CairnTableTest, AReadOnlyFileOpensReadOnly) {
  table_.Close();
  for (const char* ext : {".DAT", ".IDX", ".BLB"}) {
    // All three files of the table are made read-only before it is opened again.
    ASSERT_EQ(chmod(dir_.File(std::string("log") + ext).c_str(), 0444), 0);
  }
  table_.Open();
  EXPECT_TRUE(table_.ReadOnly());
  EXPECT_FALSE(table_.CanModify());
  // An edit on the read-only table is refused with EDatabaseError, while reading still gives the
  // three records.
  EXPECT_THROW(table_.Edit(), EDatabaseError);
  EXPECT_EQ(table_.RecordCount(), 3);
  // Each open decides from its own files: writable again, the table can be
  // changed at its next open.
  table_.Close();
  EXPECT_FALSE(table_.ReadOnly());
  for (const char* ext : {".DAT", ".IDX", ".BLB"}) {
    ASSERT_EQ(chmod(dir_.File(std::string("log") + ext).c_str(), 0644), 0);
  }
  table_.Open();
  EXPECT_FALSE(table_.ReadOnly());
  EXPECT_TRUE(table_.CanModify());
  EXPECT_NO_THROW(table_.Edit());
  table_.Cancel();
}

}  // namespace
}  // namespace cairn
