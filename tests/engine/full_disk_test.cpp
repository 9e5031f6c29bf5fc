// A full disk under the table component, as the record editor meets it: a
// post that needs more room than is left fails with the write error and
// leaves the three files byte for byte as they were, whatever the point at
// which the room ran out; once room is made, the same post, pressed again,
// stores the record once, description included.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/cairn_error.h"
#include "engine/core/error_codes.h"
#include "engine/dataset/data_source.h"
#include "engine/dataset/field.h"
#include "engine/files/data_file.h"
#include "engine/files/table_verifier.h"
#include "engine/table/cairn_session.h"
#include "engine/table/cairn_table.h"
#include "tests/support/grid_link.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/table_fixture.h"

namespace cairn {
namespace {

constexpr char kLog[] = "/disk/log";
constexpr int kRecords = 6;

std::string Description(int id, size_t length) {
  std::string text;
  while (text.size() < length)
    text += "idea " + std::to_string(id) + " line " + std::to_string(text.size()) + "; ";
  text.resize(length);
  return text;
}

// What the log holds: Title -> Description.
using TContent = std::map<std::string, std::string>;

class FullDiskTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseLog(); }

  // A log of kRecords records with descriptions on a disk that has `room`
  // bytes left once it is written.
  void MakeLog(int64_t room) {
    CloseLog();
    fs_ = std::make_unique<testing::TMemoryFileSystem>();
    CreateTable(kLog, testing::LogDefinition());
    table_ = std::make_unique<TCairnTable>();
    source_ = std::make_unique<TDataSource>(table_.get());
    grid_ = std::make_unique<testing::TGridLink>();
    grid_->SetDataSource(source_.get());
    grid_->SetBufferCount(20);
    table_->SetTableName(std::string(kLog) + ".dat");
    table_->Open();
    model_.clear();
    // The last description is long: an insert writes new blocks, which the
    // journal need not keep, but a delete rewrites every block of it.
    for (int id = 1; id <= kRecords; ++id)
      Insert("title " + std::to_string(id), Description(id, id < kRecords ? 100 * id : 20000));
    table_->First();
    fs_->SetCapacity(fs_->UsedBytes() + room);
  }

  void CloseLog() {
    if (table_) table_->Close();
    grid_.reset();
    source_.reset();
    table_.reset();
    TCairnSessionList::Shutdown();
    fs_.reset();
  }

  void Insert(const std::string& title, const std::string& description) {
    table_->Append();
    table_->FieldByName("Title").SetAsString(title);
    table_->FieldByName("Description").SetAsString(description);
    table_->Post();
    model_[title] = description;
  }

  std::map<std::string, std::vector<uint8_t>> TableFiles() const {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const char* extension : {".DAT", ".IDX", ".BLB"})
      files[extension] = fs_->Bytes(std::string(kLog) + extension);
    return files;
  }

  TContent Content() {
    TContent content;
    for (table_->First(); !table_->Eof(); table_->Next()) {
      content[table_->FieldByName("Title").AsString()] =
          table_->FieldByName("Description").AsString();
    }
    return content;
  }

  std::vector<std::string> Verify() {
    TDataFile file;
    file.SetTableName(kLog);
    return TTableVerifier(file).Run();
  }

  // Runs `change` (which posts) with `room` bytes left on the disk after the
  // log, for every room from none up to what the change needs. Where the
  // post fails, the files must be as they were; the disk then gets room and
  // `post_again` must store the change once. Returns how often it failed.
  template <typename TChange, typename TPostAgain>
  int ForEveryRoom(int64_t step, TChange&& change, TPostAgain&& post_again,
                   const std::function<void(TContent&)>& expected_change) {
    int failures = 0;
    for (int64_t room = 0;; room += step) {
      SCOPED_TRACE("room " + std::to_string(room));
      MakeLog(room);
      auto before = TableFiles();
      TContent expected = model_;
      expected_change(expected);
      try {
        change();
      } catch (const ECairnEngineError& e) {
        ++failures;
        EXPECT_EQ(e.ErrorCode(), kErrWriteFailed);
        EXPECT_EQ(TableFiles(), before) << "a failed post left part of itself";
        EXPECT_EQ(Verify(), std::vector<std::string>{});
        fs_->SetCapacity(0);
        post_again();
        EXPECT_EQ(Content(), expected);
        EXPECT_EQ(Verify(), std::vector<std::string>{});
        if (HasFailure()) return failures;
        continue;
      }
      // Room enough: the change is stored, once.
      EXPECT_EQ(Content(), expected);
      EXPECT_EQ(Verify(), std::vector<std::string>{});
      return failures;
    }
  }

  std::unique_ptr<testing::TMemoryFileSystem> fs_;
  std::unique_ptr<TCairnTable> table_;
  std::unique_ptr<TDataSource> source_;
  std::unique_ptr<testing::TGridLink> grid_;
  TContent model_;
};

TEST_F(FullDiskTest, AnInsertThatFindsTheDiskFullIsStoredOnceWhenPostedAgain) {
  const std::string description = Description(99, 3000);
  int failures = ForEveryRoom(
      97,
      [&] {
        table_->Append();
        table_->FieldByName("Title").SetAsString("the new idea");
        table_->FieldByName("Description").SetAsString(description);
        table_->Post();
      },
      [&] { table_->Post(); }, [&](TContent& expected) { expected["the new idea"] = description; });
  EXPECT_GT(failures, 10);
}

TEST_F(FullDiskTest, AnEditThatFindsTheDiskFullKeepsTheOldValuesUntilPostedAgain) {
  const std::string description = Description(98, 4000);
  int failures = ForEveryRoom(
      113,
      [&] {
        ASSERT_TRUE(table_->Locate("Title", {TVariant("title 3")}, {}));
        table_->Edit();
        table_->FieldByName("Title").SetAsString("title 3, longer");
        table_->FieldByName("Description").SetAsString(description);
        table_->Post();
      },
      [&] { table_->Post(); },
      [&](TContent& expected) {
        expected.erase("title 3");
        expected["title 3, longer"] = description;
      });
  EXPECT_GT(failures, 10);
}

TEST_F(FullDiskTest, ADeleteThatFindsTheDiskFullDeletesNothingUntilDoneAgain) {
  int failures = ForEveryRoom(
      997,
      [&] {
        ASSERT_TRUE(table_->Locate("Title", {TVariant("title 6")}, {}));
        table_->Delete();
      },
      [&] { table_->Delete(); }, [&](TContent& expected) { expected.erase("title 6"); });
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace cairn
