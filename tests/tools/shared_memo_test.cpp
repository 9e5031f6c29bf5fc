// A memo read by the table component after another process (the cairn tool)
// changed the table: the blocks that are not cached must come from the file
// under the read lock, and a change found there must be read from the record
// as it now stands, not through the chain the row buffer still names.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/dataset/data_source.h"
#include "engine/dataset/field.h"
#include "engine/dataset/stream.h"
#include "engine/files/field_types.h"
#include "engine/files/table_creator.h"
#include "engine/table/cairn_session.h"
#include "engine/table/cairn_table.h"
#include "tests/support/grid_link.h"
#include "tests/support/temp_dir.h"
#include "tools/cairn/child_process.h"

namespace cairn {
namespace {

// Forty blocks: opening the table and standing on its record does not read
// them, so the first read of this memo goes to the file.
const std::string kLongMemo(20000, 'a');

std::string ReadByAsString(TField& memo) {
  return memo.AsString();
}

std::string ReadByStream(TField& memo) {
  std::unique_ptr<TStream> stream = memo.CreateBlobStream(bmRead);
  std::string bytes;
  char chunk[4096];
  while (size_t n = stream->Read(chunk, sizeof chunk))
    bytes.append(chunk, n);
  return bytes;
}

struct TMemoCase {
  const char* name;
  std::string command;  // the cairn tool's: "edit" (of the memo) or "delete"
  const char* recno;    // the record it changes
  std::function<std::string(TField&)> read;
  std::string first_row;  // the memos the grid's rows show afterwards
  std::string second_row;
};

const char kWritten[] = "written by another user";

class SharedMemoTest : public ::testing::TestWithParam<TMemoCase> {
 protected:
  void SetUp() override {
    TCairnSessionList::Shutdown();
    TTableDef def;
    def.fields = {MakeFieldDef("ID", TypeInteger, 0, SubAutoInc),
                  MakeFieldDef("Title", TypeString, 20),
                  MakeFieldDef("Memo", TypeBlob, 0, SubMemo)};
    def.primary = MakeIndexDef("", {"ID"}, true);
    CreateTable(path_, def);
    table_.SetTableName(path_);
    table_.Open();
    for (const auto& [title, memo] : {std::pair{"one", kLongMemo}, {"two", std::string("two")}}) {
      table_.Append();
      table_.FieldByName("Title").SetAsString(title);
      table_.FieldByName("Memo").SetAsString(memo);
      table_.Post();
    }
    table_.Close();
    // Opened again, as the main window shows a log in a grid.
    source_.SetDataSet(&table_);
    grid_.SetDataSource(&source_);
    grid_.SetBufferCount(10);
    table_.Open();
    table_.First();
  }

  void TearDown() override {
    table_.Close();
    TCairnSessionList::Shutdown();
  }

  std::string RowMemo(int row, const TMemoCase& c) {
    grid_.SetActiveRecord(row);
    return c.read(table_.FieldByName("Memo"));
  }

  testing::TTempDir dir_;
  std::string path_ = dir_.File("t");
  TCairnTable table_;
  TDataSource source_;
  testing::TGridLink grid_;
};

TEST_P(SharedMemoTest, AMemoChangedByAnotherProcessIsReadAsItNowStands) {
  const TMemoCase& c = GetParam();
  // The second row's short memo is read, and so cached; the first row's long
  // one is not read yet.
  ASSERT_EQ(RowMemo(1, c), "two");

  std::vector<std::string> args = {CAIRN_TOOL_PATH, c.command, path_, "--recno", c.recno};
  if (c.command == "edit") args.insert(args.end(), {"--set", std::string("Memo=") + kWritten});
  tool::TRunResult changed = tool::RunProgram(args);
  ASSERT_EQ(changed.exit_status, 0) << changed.err;

  // The rows still hold the records as they were read. The long memo misses
  // the cache, which finds the change; from then on the record as stored
  // counts, and no cached block is older than it.
  EXPECT_EQ(RowMemo(0, c), c.first_row);
  EXPECT_EQ(RowMemo(1, c), c.second_row);
  // The first row's reference now names what is stored: a second read agrees.
  EXPECT_EQ(RowMemo(0, c), c.first_row);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SharedMemoTest,
    ::testing::Values(
        TMemoCase{"EditedReadWhole", "edit", "1", ReadByAsString, kWritten, "two"},
        TMemoCase{"EditedReadByStream", "edit", "1", ReadByStream, kWritten, "two"},
        TMemoCase{"OtherEditedReadWhole", "edit", "2", ReadByAsString, kLongMemo, kWritten},
        TMemoCase{"OtherEditedReadByStream", "edit", "2", ReadByStream, kLongMemo, kWritten},
        TMemoCase{"DeletedReadWhole", "delete", "1", ReadByAsString, "", "two"},
        TMemoCase{"DeletedReadByStream", "delete", "1", ReadByStream, "", "two"}),
    [](const ::testing::TestParamInfo<TMemoCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace cairn
