// The table's journal: its records are recognised whole or not at all, and a
// change whose writer died at any moment is rolled back by the next process
// that takes the table's lock, before that process reads anything.
#include "engine/files/change_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/core/error_codes.h"
#include "engine/core/file_session.h"
#include "engine/files/data_file.h"
#include "engine/files/journal_format.h"
#include "engine/files/record_header.h"
#include "engine/files/table_files.h"
#include "engine/files/table_verifier.h"
#include "tests/support/change_series.h"
#include "tests/support/raised.h"
#include "tests/support/sample_table.h"
#include "tests/support/temp_dir.h"
#include "tools/cairn/child_process.h"

namespace cairn {
namespace {

// ---------------------------------------------------------------------------
// The layout

constexpr uint32_t kSalt = 0x5A17u;

// A journal of a change with three entries: a length and two runs of bytes.
std::vector<uint8_t> ThreeEntryJournal(uint32_t salt, std::vector<size_t>* entry_starts) {
  std::vector<uint8_t> entries;
  const uint8_t first[] = {1, 2, 3, 4, 5};
  const uint8_t second[] = {9, 8, 7};
  std::vector<TJournalEntry> list = {{TJournalKind::kLength, kJournalIndexFile, 8192},
                                     {TJournalKind::kBytes, kJournalDataFile, 127, first, 5},
                                     {TJournalKind::kBytes, kJournalBlobFile, 512, second, 3}};
  for (uint32_t i = 0; i < list.size(); ++i) {
    entry_starts->push_back(kJournalHeaderSize + entries.size());
    AppendJournalEntry(entries, salt, i, list[i]);
  }
  std::vector<uint8_t> journal(kJournalHeaderSize);
  EncodeJournalHeader(salt, static_cast<uint32_t>(entries.size()), journal.data());
  journal.insert(journal.end(), entries.begin(), entries.end());
  return journal;
}

// How many entries of the change a journal holds, as recovery reads it
// (-1: the header holds no change).
int EntriesCounted(const std::vector<uint8_t>& journal) {
  TJournalHeader header = DecodeJournalHeader(journal.data(), journal.size());
  if (header.salt == 0) return -1;
  size_t length = std::min<size_t>(header.length, journal.size() - kJournalHeaderSize);
  return static_cast<int>(
      DecodeJournalEntries(journal.data() + kJournalHeaderSize, length, header.salt).size());
}

TEST(JournalFormatTest, ARecordCountsOnlyWhenWholeAndOfItsOwnChange) {
  std::vector<size_t> starts;
  const std::vector<uint8_t> intact = ThreeEntryJournal(kSalt, &starts);
  ASSERT_EQ(EntriesCounted(intact), 3);
  {
    std::vector<TJournalEntry> entries = DecodeJournalEntries(
        intact.data() + kJournalHeaderSize, intact.size() - kJournalHeaderSize, kSalt);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].kind, TJournalKind::kLength);
    EXPECT_EQ(entries[0].offset, 8192u);
    EXPECT_EQ(entries[1].file, kJournalDataFile);
    EXPECT_EQ(entries[1].offset, 127u);
    EXPECT_EQ(std::vector<uint8_t>(entries[1].bytes, entries[1].bytes + entries[1].count),
              std::vector<uint8_t>({1, 2, 3, 4, 5}));
  }
  std::vector<uint8_t> other_change_entries;
  {
    std::vector<size_t> ignored;
    other_change_entries = ThreeEntryJournal(kSalt + 1, &ignored);
  }
  struct TCase {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    int counted;
  } cases[] = {
      {"a clear header", [](auto& j) { std::fill(j.begin(), j.begin() + 32, 0); }, -1},
      {"a header cut short", [](auto& j) { j.resize(20); }, -1},
      {"a torn magic", [](auto& j) { j[3] ^= 1; }, -1},
      {"a torn salt", [](auto& j) { j[13] ^= 1; }, -1},
      {"a length that fails its check", [](auto& j) { j[16] ^= 4; }, -1},
      {"a length that counts two entries",
       [&](auto& j) {
         EncodeJournalLength(kSalt, static_cast<uint32_t>(starts[2] - kJournalHeaderSize),
                             j.data() + kJournalLengthOffset);
       },
       2},
      {"the last entry cut short", [](auto& j) { j.resize(j.size() - 1); }, 2},
      {"the second entry's fields damaged", [&](auto& j) { j[starts[1] + 8] ^= 1; }, 1},
      {"the second entry from an earlier change",
       [&](auto& j) {
         std::copy(other_change_entries.begin() + long(starts[1]), other_change_entries.end(),
                   j.begin() + long(starts[1]));
       },
       1},
      {"the entries in another order",
       [&](auto& j) {
         std::vector<uint8_t> reordered(j.begin(), j.begin() + long(starts[0]));
         reordered.insert(reordered.end(), j.begin() + long(starts[1]),
                          j.begin() + long(starts[2]));
         reordered.insert(reordered.end(), j.begin() + long(starts[0]),
                          j.begin() + long(starts[1]));
         reordered.insert(reordered.end(), j.begin() + long(starts[2]), j.end());
         j = reordered;
       },
       0},
  };
  for (const TCase& c : cases) {
    std::vector<uint8_t> journal = intact;
    c.damage(journal);
    EXPECT_EQ(EntriesCounted(journal), c.counted) << c.what;
  }
}

// ---------------------------------------------------------------------------
// A writer that dies in the middle of an insert, at every write

constexpr int32_t kDyingCode = 900;

class LeftChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::TChangeSeries series;
    series.MakeBase(path_);
    records_ = series.Model().size();
    for (const char* extension : {".DAT", ".IDX", ".BLB"})
      base_.push_back(testing::ReadBytes(path_ + extension));
  }

  void RestoreBase() {
    const char* extensions[] = {".DAT", ".IDX", ".BLB"};
    for (size_t i = 0; i < base_.size(); ++i)
      testing::WriteBytes(path_ + extensions[i], base_[i]);
    std::remove((path_ + ".JNL").c_str());
  }

  // Runs the dying writer; returns its exit status (9 when it died).
  int DieAtWrite(int k) {
    return tool::RunProgram({tool::BinaryDirectory() + "/dying_writer", path_, std::to_string(k),
                             std::to_string(kDyingCode)})
        .exit_status;
  }

  // Leaves the table as a writer that died at its last write before the
  // end of its change leaves it: every byte of the change written, the
  // journal still holding it.
  void DieLastBeforeTheEnd() {
    int last = 0;
    for (int k = 1;; ++k) {
      RestoreBase();
      int status = DieAtWrite(k);
      if (status == 0) break;
      ASSERT_EQ(status, 9);
      if (JournalHoldsAChange()) last = k;
    }
    ASSERT_GT(last, 0);
    RestoreBase();
    ASSERT_EQ(DieAtWrite(last), 9);
    ASSERT_NE(testing::ReadBytes(path_ + ".DAT"), base_[0]) << "the change reached the data file";
  }

  bool JournalHoldsAChange() {
    std::vector<uint8_t> journal = testing::ReadBytes(path_ + ".JNL");
    return DecodeJournalHeader(journal.data(), journal.size()).salt != 0;
  }

  testing::TSampleContent Content() { return testing::ReadSampleContent(path_); }

  TEngineScope engine_;
  testing::TTempDir dir_;
  std::string path_ = dir_.File("left");
  std::vector<std::vector<uint8_t>> base_;
  size_t records_ = 0;
};

TEST_F(LeftChangeTest, AnotherProcessRollsBackAChangeLeftAtAnyWriteBeforeItReads) {
  int left = 0;
  int k = 1;
  for (;; ++k) {
    SCOPED_TRACE("the writer died at write " + std::to_string(k));
    RestoreBase();
    int status = DieAtWrite(k);
    if (status == 0) break;
    ASSERT_EQ(status, 9);
    left += JournalHoldsAChange() ? 1 : 0;
    // A reader in another process: it takes the read lock, finds the change
    // and puts the old bytes back before it counts.
    tool::TChildProcess reader(
        std::vector<std::string>{tool::BinaryDirectory() + "/table_probe", path_});
    ASSERT_EQ(reader.ReadLine(), "ready");
    std::string count = reader.Ask("count");
    reader.CloseInput();
    reader.Wait();
    EXPECT_FALSE(JournalHoldsAChange());
    // Its last write clears the journal: a writer that dies before it has
    // changed nothing at all.
    EXPECT_EQ(count, "count " + std::to_string(records_));
    testing::TSampleContent content = Content();
    EXPECT_EQ(content.size(), records_);
    EXPECT_FALSE(content.contains(kDyingCode));
    TDataFile verified;
    verified.SetTableName(path_);
    ASSERT_EQ(TTableVerifier(verified).Run(), std::vector<std::string>{});
  }
  EXPECT_GT(k, 5) << "an insert with a memo takes several writes";
  EXPECT_GT(left, 0) << "some deaths leave a change in the journal";
  // The writer that lived stored its record whole.
  EXPECT_EQ(Content()[kDyingCode], testing::SampleText(kDyingCode, 700));
}

TEST_F(LeftChangeTest, AFileThatCannotTakeTheOldBytesBackIsNotOpened) {
  int k = 1;
  while (true) {
    RestoreBase();
    ASSERT_EQ(DieAtWrite(k), 9);
    if (JournalHoldsAChange()) break;
    ++k;
  }
  const std::string data = path_ + ".DAT";
  ASSERT_EQ(chmod(data.c_str(), 0444), 0);
  TDataFile table;
  table.SetTableName(path_);
  auto [code, message] = testing::ErrorOf([&] { table.OpenTable(); });
  EXPECT_EQ(code, kErrAccessDenied);
  EXPECT_NE(message.find(".JNL"), std::string::npos) << message;
  ASSERT_EQ(chmod(data.c_str(), 0644), 0);
  EXPECT_EQ(Content().size(), records_);
  EXPECT_FALSE(JournalHoldsAChange());
}

// A backup copied over a log's three files while the journal still holds a
// change its writer left: the change was made on other files, so opening
// the restored log must not write that change's old bytes and lengths into
// them. The restored log opens as it was saved, and the journal is cleared.
TEST_F(LeftChangeTest, AChangeLeftOnFilesSinceReplacedIsNotPutIntoTheNewOnes) {
  const std::string backup = dir_.File("backup");
  testing::TChangeSeries later;
  later.MakeBase(backup);
  {
    TDataFile table;
    table.SetTableName(backup);
    table.OpenTable();
    ASSERT_EQ(later.Apply(table, [] { return false; }).kind, 0);
    table.CloseTable();
  }
  DieLastBeforeTheEnd();
  for (const char* extension : {".DAT", ".IDX", ".BLB"})
    testing::WriteBytes(path_ + extension, testing::ReadBytes(backup + extension));

  EXPECT_EQ(Content(), later.Model());
  EXPECT_FALSE(JournalHoldsAChange());
  for (const char* extension : {".DAT", ".IDX", ".BLB"})
    EXPECT_EQ(testing::ReadBytes(path_ + extension), testing::ReadBytes(backup + extension))
        << extension;
  TDataFile verified;
  verified.SetTableName(path_);
  EXPECT_EQ(TTableVerifier(verified).Run(), std::vector<std::string>{});
}

// The copy that Check and Repair keeps of a log before it repairs it, made
// while a writer that died left a change in the journal: the copy takes the
// journal along, so that it opens as the log does, without the change.
TEST_F(LeftChangeTest, ACopyOfATableWithALeftChangeOpensWithoutIt) {
  DieLastBeforeTheEnd();
  const std::string copy = dir_.File("copy");
  CopyTable(path_, copy + ".dat");
  testing::TSampleContent content = testing::ReadSampleContent(copy);
  EXPECT_EQ(content.size(), records_);
  EXPECT_FALSE(content.contains(kDyingCode));
  TDataFile verified;
  verified.SetTableName(copy);
  EXPECT_EQ(TTableVerifier(verified).Run(), std::vector<std::string>{});
  // The log itself still holds the change until somebody opens it.
  EXPECT_TRUE(JournalHoldsAChange());
}

// A change that fails half-way through, in this very process: a damaged
// index is missing the key of the record being deleted, so the delete
// raises 8708 after it changed the other indexes and freed the memo. The
// journal puts every byte back: the files are as they were, and the cursor
// reads the record, memo and all, as before.
TEST_F(LeftChangeTest, AChangeThatFailsHalfWayLeavesTheFilesAsTheyWere) {
  TDataFile table;
  table.SetTableName(path_);
  table.OpenTable();
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  const int32_t n = 2;
  table.ReadRecord(n, record.data());
  const std::string memo = testing::SampleMemo(table, n);
  ASSERT_FALSE(memo.empty());
  // The damage: the record's key taken out of the last index ("Pair") alone,
  // written outside any change.
  const int last = table.Indexes().Header().SecondaryIndexCount;
  table.Indexes().Tree(last).Delete(table.Indexes().BuildKey(last, record.data()).data());
  table.WriteBack();
  std::vector<std::vector<uint8_t>> before;
  for (const char* extension : {".DAT", ".IDX", ".BLB"})
    before.push_back(testing::ReadBytes(path_ + extension));

  EXPECT_EQ(testing::ErrorCodeOf([&] { table.DeleteRecord(n, RecordIdOf(record.data())); }),
            kErrKeyNotFound);
  const char* extensions[] = {".DAT", ".IDX", ".BLB"};
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(testing::ReadBytes(path_ + extensions[i]), before[i]) << extensions[i];
  EXPECT_FALSE(JournalHoldsAChange());
  // What the cursor holds in memory went back too.
  std::vector<uint8_t> again(record.size());
  table.ReadRecord(n, again.data());
  EXPECT_FALSE(RecordIsDeleted(again.data()));
  EXPECT_EQ(testing::SampleMemo(table, n), memo);
  EXPECT_EQ(table.LiveRecordCount(), static_cast<int32_t>(records_));
  table.CloseTable();
}

}  // namespace
}  // namespace cairn
