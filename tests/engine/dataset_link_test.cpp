// Data sources and data links: what a data source reports of its dataset,
// and how a one-field link follows, edits and writes its field.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/dataset/data_link.h"
#include "engine/dataset/data_source.h"
#include "engine/dataset/db_errors.h"
#include "engine/dataset/field.h"
#include "tests/engine/memory_dataset.h"

namespace cairn::test {
namespace {

// Column definitions shared by every test here: an integer key, a string and a memo. The memo is
// the column the stream test writes.
std::vector<TColumn> Columns() {
  return {{"ID", ftInteger}, {"Title", ftString, 20}, {"Notes", ftMemo}};
}

class DataSetLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ds_.AddRow({1, "one", "first note"});
    // This row gives no Notes value; the tests only read its ID and Title.
    ds_.AddRow({2, "two"});
    // The source is bound before the dataset opens, so its handlers hear the open itself.
    source_.SetDataSet(&ds_);
  }

  // Handlers capture it by reference. It is declared first so it is destroyed last, after the
  // source and dataset whose events it records.
  std::vector<std::string> log_;
  TMemoryDataSet ds_{Columns()};
  // Declared after ds_, so it is destroyed first while the dataset still exists.
  TDataSource source_;
};

TEST_F(DataSetLinkTest, TheSourceReportsStatesAndChanges) {
  source_.OnStateChange = [&](TDataSource& s) {
    log_.push_back(std::string("state ") + DataSetStateName(s.State()));
  };
  source_.OnDataChange = [&](TDataSource&, TField* field) {
    // A null field means the whole record changed, as on open, edit, post or close. A field means
    // only that field was set.
    log_.push_back("data " + (field != nullptr ? field->FieldName() : std::string("record")));
  };
  source_.OnUpdateData = [&](TDataSource&) { log_.push_back("update"); };
  ds_.Open();
  ds_.Next();
  ds_.Edit();
  ds_.FieldByName("Title").SetAsString("TWO");
  ds_.Post();
  ds_.Close();
  // Opening gives Browse and then a record change. Edit changes state and then refreshes. Setting
  // Title names that field. Post asks for update before it returns to Browse and refreshes. Close
  // ends in Inactive.
  EXPECT_EQ(log_, (std::vector<std::string>{"state Browse", "data record", "state Edit",
                                            "data record", "data Title", "update", "state Browse",
                                            "data record", "state Inactive"}));
}

TEST_F(DataSetLinkTest, ADisabledSourceIsInactiveAndAutoEditDecidesEditing) {
  ds_.Open();
  // A disabled source reports Inactive even though its dataset is open in Browse.
  source_.SetEnabled(false);
  EXPECT_EQ(source_.State(), dsInactive);
  int changes = 0;
  source_.OnDataChange = [&](TDataSource&, TField*) { ++changes; };
  ds_.Next();
  // While the source is disabled, even a scroll reaches no OnDataChange handler.
  EXPECT_EQ(changes, 0);
  source_.SetEnabled(true);
  EXPECT_EQ(source_.State(), dsBrowse);

  source_.SetAutoEdit(false);
  // With AutoEdit off, Edit on the source leaves the dataset in Browse. With it on, the same call
  // puts the dataset into Edit.
  source_.Edit();
  EXPECT_EQ(ds_.State(), dsBrowse);
  source_.SetAutoEdit(true);
  source_.Edit();
  EXPECT_EQ(ds_.State(), dsEdit);
}

// A detail dataset whose master records come from a data source.
class TDetailDataSet : public TMemoryDataSet {
 public:
  using TMemoryDataSet::TMemoryDataSet;
  // Set after construction. The override reports this source as the one the dataset takes its
  // master records from.
  TDataSource* master = nullptr;
  TDataSource* GetDataSource() const override { return master; }
};

TEST_F(DataSetLinkTest, ASourceRefusesADatasetThatTakesItsMastersFromIt) {
  TDetailDataSet detail(Columns());
  TDataSource detail_source(&detail);
  detail.master = &detail_source;
  try {
    source_.SetDataSet(&detail);  // fine: this source is not detail's master
    detail_source.SetDataSet(nullptr);
    // At construction detail.master was still null, so there was no circle. Now it points back, so
    // assigning detail again is refused and the source keeps no dataset.
    detail_source.SetDataSet(&detail);
    FAIL() << "circular link accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Circular datalinks are not allowed");
  }
  EXPECT_EQ(detail_source.DataSet(), nullptr);
  // Detach the fixture's source from the local detail before the test ends.
  source_.SetDataSet(nullptr);
}

// Plays an edit control bound to one field. It records each link notification in heard, shows the
// field's text in shown, and writes typed back when the link asks for an update.
class TEditLink {
 public:
  explicit TEditLink(TDataSource& source) {
    // With no field bound, it shows a placeholder instead of reading a value.
    link.OnDataChange = [this](TFieldDataLink& l) {
      shown = l.Field() != nullptr ? l.Field()->AsString() : "<none>";
      heard.push_back("data");
    };
    link.OnEditingChange = [this](TFieldDataLink& l) {
      heard.push_back(l.Editing() ? "editing" : "not editing");
    };
    link.OnActiveChange = [this](TFieldDataLink& l) {
      heard.push_back(l.Active() ? "active" : "inactive");
    };
    // The tests show this runs on Post only when the link was marked Modified, so typed reaches
    // the field just before the record is written.
    link.OnUpdateData = [this](TFieldDataLink& l) {
      heard.push_back("update");
      l.Field()->SetAsString(typed);
    };
    // Set last so every handler is in place before the link can be notified.
    link.SetDataSource(&source);
  }
  TFieldDataLink link;
  std::string shown;
  std::string typed;
  std::vector<std::string> heard;
};

TEST_F(DataSetLinkTest, AFieldLinkFollowsItsFieldAndWritesWhatWasTyped) {
  TEditLink edit(source_);
  // Before open there is no field to bind. Once open, the lowercase name binds to Title, so names
  // match regardless of case.
  edit.link.SetFieldName("title");
  EXPECT_EQ(edit.link.Field(), nullptr);
  ds_.Open();
  ASSERT_EQ(edit.link.Field(), &ds_.FieldByName("Title"));
  EXPECT_EQ(edit.shown, "one");
  // On open the link first shows the data, then reports itself active.
  EXPECT_EQ(edit.heard, (std::vector<std::string>{"data", "active"}));

  edit.heard.clear();
  ds_.Next();
  EXPECT_EQ(edit.shown, "two");
  ds_.Edit();
  ds_.FieldByName("ID").SetAsInteger(20);  // another field: not this link's business
  EXPECT_EQ(edit.heard, (std::vector<std::string>{"data", "editing", "data"}));
  ds_.Cancel();

  // Typing: the control edits through the link, marks it modified, and the
  // post asks it for its value.
  edit.heard.clear();
  // Edit through the link puts the dataset into Edit and returns true when the field may change.
  EXPECT_TRUE(edit.link.Edit());
  EXPECT_EQ(ds_.State(), dsEdit);
  edit.typed = "typed";
  // The modified mark is what makes the next Post call OnUpdateData.
  edit.link.Modified();
  ds_.Post();
  // Row 1 is the second record, the active one, and column 1 is Title.
  EXPECT_EQ(ds_.Cell(1, 1).AsString(), "typed");
  EXPECT_EQ(edit.shown, "typed");
  // Edit gives editing and a refresh. Post gives the update that writes typed, then the end of
  // editing, then a refresh showing the stored value.
  EXPECT_EQ(edit.heard,
            (std::vector<std::string>{"editing", "data", "update", "not editing", "data"}));

  // Not modified: nothing is written back.
  edit.heard.clear();
  edit.link.Edit();
  edit.typed = "ignored";
  ds_.Post();
  EXPECT_EQ(ds_.Cell(1, 1).AsString(), "typed");
  EXPECT_EQ(std::count(edit.heard.begin(), edit.heard.end(), "update"), 0);

  // Reset drops what was typed and shows the field again.
  edit.link.Edit();
  edit.link.Modified();
  edit.shown = "half typed";
  // Reset sends a data change, so shown is refilled from the field.
  edit.link.Reset();
  EXPECT_EQ(edit.shown, "typed");
  ds_.Post();
  EXPECT_EQ(ds_.State(), dsBrowse);

  edit.heard.clear();
  ds_.Close();
  EXPECT_EQ(edit.link.Field(), nullptr);
  // On close the link drops its field, refreshes to the placeholder, and then reports inactive.
  EXPECT_EQ(edit.heard, (std::vector<std::string>{"data", "inactive"}));
}

TEST_F(DataSetLinkTest, AFieldLinkDoesNotEditAReadOnlyField) {
  TEditLink edit(source_);
  edit.link.SetFieldName("Title");
  ds_.Open();
  ds_.FieldByName("Title").SetReadOnly(true);
  // For a read-only field CanModify is false, and Edit through the link refuses without changing
  // the dataset's state.
  EXPECT_FALSE(edit.link.CanModify());
  EXPECT_FALSE(edit.link.Edit());
  EXPECT_EQ(ds_.State(), dsBrowse);
  ds_.Edit();  // the dataset edits; this link still may not
  EXPECT_FALSE(edit.link.Editing());
  ds_.Cancel();

  TEditLink unknown(source_);
  // With the dataset open, an unknown name is checked at once and rejected.
  EXPECT_THROW(unknown.link.SetFieldName("Nope"), EDatabaseError);
}

TEST_F(DataSetLinkTest, AMemoWrittenThroughItsStreamReachesTheLinks) {
  TEditLink memo(source_);
  memo.link.SetFieldName("notes");
  ds_.Open();
  EXPECT_EQ(memo.shown, "first note");
  ds_.Edit();
  memo.heard.clear();
  // A write stream is opened while the dataset is in Edit.
  std::unique_ptr<TStream> stream = ds_.FieldByName("Notes").CreateBlobStream(bmWrite);
  stream->Write("rich text", 9);
  // Bytes written so far reach no link; the change is reported only when the stream is destroyed.
  EXPECT_TRUE(memo.heard.empty());
  stream.reset();  // the stream reports its change when it is done
  EXPECT_EQ(memo.heard, (std::vector<std::string>{"data"}));
  EXPECT_EQ(memo.shown, "rich text");
  EXPECT_TRUE(ds_.Modified());
  ds_.Post();
  // Row 0 is the first record and column 2 is Notes.
  EXPECT_EQ(ds_.Cell(0, 2).AsString(), "rich text");

  // Back in Browse after Post, a write stream is refused while a read stream still works.
  EXPECT_THROW(ds_.FieldByName("Notes").CreateBlobStream(bmWrite), EDatabaseError);
  EXPECT_EQ(ds_.FieldByName("Notes").CreateBlobStream(bmRead)->ReadAll(), "rich text");
}

TEST_F(DataSetLinkTest, LinksSourcesAndDatasetsMayGoInAnyOrder) {
  auto dataset = std::make_unique<TMemoryDataSet>(Columns());
  dataset->AddRow({1, "one"});
  auto source = std::make_unique<TDataSource>(dataset.get());
  auto link = std::make_unique<TEditLink>(*source);
  link->link.SetFieldName("Title");
  dataset->Open();
  EXPECT_TRUE(link->link.Active());

  dataset.reset();  // the source forgets it, the link goes inactive
  EXPECT_EQ(source->DataSet(), nullptr);
  EXPECT_FALSE(link->link.Active());
  source.reset();  // the link forgets it
  EXPECT_EQ(link->link.DataSource(), nullptr);
  link.reset();

  TEditLink early(source_);  // a link that dies before its source
  { TEditLink brief(source_); }
  ds_.Open();
  EXPECT_TRUE(early.link.Active());
}

}  // namespace
}  // namespace cairn::test
