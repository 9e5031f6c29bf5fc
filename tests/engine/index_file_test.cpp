/*
 * Tests that TIndexFile keeps a record's keys in the primary index, the two Name indexes and the
 * SysDeleted index in step through insert, duplicate check, delete, slot reuse and edit, and that
 * a refused change leaves every tree as it was. The fixture creates an index file from a header
 * built by Open over a two-field layout, and Record builds a record with a chosen code, name,
 * record ID and record number. Counts reads each tree's entry count, with -1 for a slot that has
 * no tree. Further tests cover partial-key ranges, a table without a primary index, a descriptor
 * that does not fit the layout, write-back and reopening, resetting every tree, and key comparison
 * under the selected index.
 */
#include "engine/files/index_file.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/cairn_error.h"
#include "engine/core/file_session.h"
#include "tests/engine/index_test_support.h"
#include "tests/support/raised.h"

namespace cairn {
namespace {

using index_test::CreateIndexFile;
using index_test::Hex;
using index_test::MakeHeader;
using index_test::MakeLayout;
using index_test::TBytes;
using index_test::TTreeChecker;
using index_test::TTreeShape;

// Index numbers as passed to Tree, BuildKey and HasTree; 1 and 2 follow the order in which Open
// passes the secondary descriptors.
constexpr int kPrimary = 0;
constexpr int kByName = 1;  // not unique, case-insensitive
constexpr int kUName = 2;   // unique, case-sensitive

// The key length is not computed here, so the caller must give the one the layout yields, or the
// file refuses the descriptor, as ADescriptorThatDoesNotFitTheTableIsRefused shows.
TIndexDescriptor OnFields(const std::string& name, std::initializer_list<int16_t> fields,
                          int key_length, bool unique, bool case_insensitive = false) {
  TIndexDescriptor d;
  d.IndexName = name;
  d.KeyLength = static_cast<uint16_t>(key_length);
  d.Unique = unique ? 1 : 0;
  d.CaseInsensitive = case_insensitive ? 1 : 0;
  for (int16_t f : fields)
    d.KeyFields[d.KeyFieldCount++] = f;
  return d;
}

using testing::ErrorOf;

// A table (Code integer, Name string of 20) with a primary index on Code and
// two indexes on Name.
class IndexFileTest : public ::testing::Test {
 protected:
  IndexFileTest() : layout_(MakeLayout({{TypeInteger}, {TypeString, 20}})) {}

  void Open(bool primary = true) {
    // Key lengths: the integer Code keys as 1 flag byte plus 4 bytes, giving 5; the 20-character
    // Name as 1 plus 21, giving 22, which is UName's length; ByName is not unique and so adds a
    // 4-byte record ID, giving 26.
    TIndexHeader header =
        MakeHeader(OnFields("", {1}, 5, true),
                   {OnFields("ByName", {2}, 26, false, true), OnFields("UName", {2}, 22, true)});
    if (!primary) {
      // Slot 0 is also reset to an empty descriptor, so the file keeps no primary tree and Tree(0)
      // raises an error.
      header.NoPrimaryIndex = 1;
      header.Indexes[0] = TIndexDescriptor();
    }
    CreateIndexFile(file_, "people", header, &layout_);
  }

  TBytes Record(int32_t code, const std::string& name, int32_t id, int32_t record_no = 0) {
    // The record ID and record number are header fields, separate from Code, so tests can make
    // them differ from the field values.
    TBytes record(layout_.RecordSize(), 0);
    SetRecordId(record.data(), id);
    SetRecordNumber(record.data(), record_no);
    uint8_t value[4];
    // Code goes to SetField in its stored byte form, not as an int32_t.
    StoreI32(value, code);
    layout_.SetField(record.data(), 1, value);
    layout_.SetField(record.data(), 2, reinterpret_cast<const uint8_t*>(name.c_str()));
    return record;
  }

  std::vector<int32_t> Counts() {
    std::vector<int32_t> counts;
    // The tests expect -1 for SysDeleted as well as for the primary index when the table has no
    // primary index.
    for (int i : {kPrimary, kByName, kUName, kSysDeletedIndex}) {
      counts.push_back(file_.HasTree(i) ? file_.Tree(i).EntryCount() : -1);
    }
    return counts;
  }

  bool Has(int index, const TBytes& key) { return file_.Tree(index).FindExact(key.data()); }

  TEngineScope engine_;
  TRecordLayout layout_;
  TIndexFile file_;
};

// Code 5 sorts before 10 and 20, so record 3 comes first in the primary index. ByName treats
// "alpha" and "Alpha" as equal and orders them by the record ID suffix, giving 1 then 3. UName is
// case-sensitive, so it finds record 3's own key.
TEST_F(IndexFileTest, ANewRecordGetsAKeyInEveryIndex) {
  Open();
  TBytes a = Record(10, "alpha", 1), b = Record(20, "beta", 2), c = Record(5, "Alpha", 3);
  file_.InsertRecordKeys(a.data(), 1);
  file_.InsertRecordKeys(b.data(), 2);
  file_.InsertRecordKeys(c.data(), 3);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{3, 3, 3, 3}));
  TIndexPosition at;
  ASSERT_TRUE(file_.Tree(kUName).FindExact(file_.BuildKey(kUName, c.data()).data(), &at));
  EXPECT_EQ(at.RecordNo, 3);
  ASSERT_TRUE(
      file_.Tree(kSysDeletedIndex).FindExact(TIndexFile::SysDeletedKey(false, 2).data(), &at));
  EXPECT_EQ(at.RecordNo, 2);
  // The primary index orders by Code; ByName ignores case and then orders
  // equal names by record ID.
  ASSERT_TRUE(file_.Tree(kPrimary).First(at));
  EXPECT_EQ(at.RecordNo, 3);
  ASSERT_TRUE(file_.Tree(kByName).First(at));
  EXPECT_EQ(at.RecordNo, 1);
  ASSERT_TRUE(file_.Tree(kByName).Next(at));
  EXPECT_EQ(at.RecordNo, 3);
}

// Record 2 clashes with record 1 either in UName (same name) or in the primary index (same Code).
// ByName is not unique and accepts the name. Both CheckRecordKeys and InsertRecordKeys must raise
// kErrDuplicateKey and name the index, and the counts must not change, so an insert leaves no key
// behind in any index.
TEST_F(IndexFileTest, ARejectedRecordLeavesNoKeysBehind) {
  Open();
  TBytes a = Record(10, "alpha", 1);
  file_.InsertRecordKeys(a.data(), 1);
  const std::vector<int32_t> before = Counts();
  struct TCase {
    TBytes record;
    const char* index;
  };
  const TCase cases[] = {
      {Record(11, "alpha", 2), "UName"},    // the unique name
      {Record(10, "other", 2), "Primary"},  // the primary key
  };
  for (const TCase& c : cases) {
    for (bool check_only : {true, false}) {
      auto [code, message] = ErrorOf([&] {
        if (check_only) {
          file_.CheckRecordKeys(c.record.data());
        } else {
          file_.InsertRecordKeys(c.record.data(), 2);
        }
      });
      EXPECT_EQ(code, kErrDuplicateKey);
      // The primary index is reported as "Primary", even though its descriptor name is empty.
      EXPECT_NE(message.find(std::string("index ") + c.index + " "), std::string::npos) << message;
      EXPECT_EQ(Counts(), before);
    }
  }
  TBytes fresh = Record(11, "other", 2);
  EXPECT_NO_THROW(file_.CheckRecordKeys(fresh.data()));
  // The check must also pass when record a is given as a second argument.
  EXPECT_NO_THROW(file_.CheckRecordKeys(fresh.data(), a.data()));
  EXPECT_EQ(Counts(), before);
}

TEST_F(IndexFileTest, DeletingAndReusingARecordKeepsSysDeletedWhole) {
  Open();
  TBytes a = Record(10, "alpha", 1), b = Record(20, "beta", 2);
  file_.InsertRecordKeys(a.data(), 1);
  file_.InsertRecordKeys(b.data(), 2);
  // Deleting removes b's keys from the three user indexes but keeps an entry for its slot in
  // SysDeleted, now keyed as deleted; the counts become 1, 1, 1, 2.
  file_.DeleteRecordKeys(b.data(), 2);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{1, 1, 1, 2}));
  EXPECT_TRUE(Has(kSysDeletedIndex, TIndexFile::SysDeletedKey(true, 2)));
  EXPECT_FALSE(Has(kSysDeletedIndex, TIndexFile::SysDeletedKey(false, 2)));
  EXPECT_FALSE(Has(kPrimary, file_.BuildKey(kPrimary, b.data())));

  // Deleting it again: its keys are gone, so nothing changes.
  auto [code, message] = ErrorOf([&] { file_.DeleteRecordKeys(b.data(), 2); });
  EXPECT_EQ(code, kErrKeyNotFound);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{1, 1, 1, 2}));

  // A new record in slot 2 replaces (1, 2) by (0, 3).
  TBytes c = Record(30, "gamma", 3);
  // Passing the old record b lets the file replace b's deleted entry in SysDeleted, so its count
  // stays 2 while each other index gains one key.
  file_.InsertRecordKeys(c.data(), 2, b.data());
  EXPECT_EQ(Counts(), (std::vector<int32_t>{2, 2, 2, 2}));
  EXPECT_FALSE(Has(kSysDeletedIndex, TIndexFile::SysDeletedKey(true, 2)));
  TIndexPosition at;
  ASSERT_TRUE(
      file_.Tree(kSysDeletedIndex).FindExact(TIndexFile::SysDeletedKey(false, 3).data(), &at));
  EXPECT_EQ(at.RecordNo, 2);
}

// UpdateRecordKeys returns whether any key changed: identical records give false.
TEST_F(IndexFileTest, AnEditReplacesOnlyTheKeysThatChanged) {
  Open();
  TBytes a = Record(10, "alpha", 1), b = Record(20, "beta", 2);
  file_.InsertRecordKeys(a.data(), 1);
  file_.InsertRecordKeys(b.data(), 2);
  EXPECT_FALSE(file_.UpdateRecordKeys(a.data(), a.data(), 1));

  // Only the case changes: ByName ignores it, UName does not.
  TBytes upper = Record(10, "ALPHA", 1);
  // An unchanged Generation shows the tree was not written to at all, not just left with equal
  // contents.
  const uint64_t by_name = file_.Tree(kByName).Generation();
  const uint64_t primary = file_.Tree(kPrimary).Generation();
  EXPECT_TRUE(file_.UpdateRecordKeys(a.data(), upper.data(), 1));
  EXPECT_EQ(file_.Tree(kByName).Generation(), by_name);
  EXPECT_EQ(file_.Tree(kPrimary).Generation(), primary);
  EXPECT_TRUE(Has(kUName, file_.BuildKey(kUName, upper.data())));
  EXPECT_FALSE(Has(kUName, file_.BuildKey(kUName, a.data())));

  // Taking the other record's name is refused with every key as it was.
  TBytes clash = Record(11, "beta", 1);
  // Record 1 would take code 11 and the name "beta", which record 2 holds in UName. Afterwards the
  // primary index still holds code 10 and not 11, so no index kept a partial update.
  EXPECT_EQ(ErrorOf([&] { file_.UpdateRecordKeys(upper.data(), clash.data(), 1); }).first,
            kErrDuplicateKey);
  EXPECT_TRUE(Has(kPrimary, file_.BuildKey(kPrimary, upper.data())));
  EXPECT_FALSE(Has(kPrimary, file_.BuildKey(kPrimary, clash.data())));
  EXPECT_EQ(Counts(), (std::vector<int32_t>{2, 2, 2, 2}));
}

// IDs 3, 6, ... 30 are the ten Smiths. Bit i of the ID upper-cases letter i, so ID 3 gives
// "SMith". All these IDs are below 32 and differ in their low five bits, so every spelling is
// distinct and UName accepts them all.
TEST_F(IndexFileTest, PartialKeysFindAllRecordsOfAName) {
  Open();
  // Every third record is a Smith, each spelt with other capitals (UName is
  // unique and case-sensitive; ByName ignores case).
  for (int32_t id = 1; id <= 30; ++id) {
    std::string smith = "smith";
    for (int i = 0; i < 5; ++i) {
      if ((id >> i) & 1) smith[i] = static_cast<char>(smith[i] - 'a' + 'A');
    }
    TBytes r = Record(id, id % 3 == 0 ? smith : "Jones" + std::to_string(id), id);
    file_.InsertRecordKeys(r.data(), id);
  }
  TBytes probe = Record(0, "SMITH", 0);
  // 26 is ByName's full key length, including the 4-byte ID suffix.
  TBytes low(26), high(26);
  file_.BuildPartialKey(kByName, probe.data(), 1, TKeyBound::kLower, low.data());
  file_.BuildPartialKey(kByName, probe.data(), 1, TKeyBound::kUpper, high.data());
  // The first key field takes 22 bytes (flag plus 21), so the partial bounds vary only in the
  // suffix.
  EXPECT_EQ(file_.KeyFieldsLength(kByName, 1), 22);
  EXPECT_EQ(file_.Tree(kByName).CountRange(low.data(), high.data()), 10);
  TIndexPosition first;
  file_.Tree(kByName).FindNearest(low.data(), &first);
  // All ten Smiths compare equal ignoring case and are ordered by record ID, so the lowest bound
  // reaches ID 3, stored at record number 3.
  EXPECT_EQ(first.RecordNo, 3);
}

TEST_F(IndexFileTest, ATableWithoutPrimaryIndexKeepsOnlyItsSecondaryIndexes) {
  Open(/*primary=*/false);
  TBytes a = Record(10, "alpha", 1, 1);
  file_.InsertRecordKeys(a.data(), 1);
  // Without a primary index there is no SysDeleted tree either, only the two secondary trees.
  EXPECT_EQ(Counts(), (std::vector<int32_t>{-1, 1, 1, -1}));
  EXPECT_EQ(ErrorOf([&] { file_.Tree(0); }).first, kErrIndexPagesCorrupt);
  file_.SelectIndex(0);
  EXPECT_TRUE(file_.IsNaturalOrder());
  // The physical order's key is the record number.
  EXPECT_EQ(file_.KeyLength(0), 4);
  // In natural order the key is the 4-byte record number, with its sign bit flipped and no flag
  // byte: 258 is 0x102, giving 80 00 01 02. The record ID 9 is ignored.
  EXPECT_EQ(Hex(file_.BuildKey(0, Record(0, "", 9, 258).data())), "80 00 01 02");
  file_.DeleteRecordKeys(a.data(), 1);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{-1, 0, 0, -1}));
}

TEST_F(IndexFileTest, ADescriptorThatDoesNotFitTheTableIsRefused) {
  // A non-unique key on a 20-character string needs 26 bytes, so 25 does not fit the layout.
  TIndexHeader header = MakeHeader(OnFields("", {1}, 5, true), {OnFields("Bad", {2}, 25, false)});
  CreateIndexFile(file_, "bad", header, &layout_);
  TBytes a = Record(1, "x", 1);
  EXPECT_EQ(ErrorOf([&] { file_.Tree(1); }).first, kErrHeaderCorrupt);
  EXPECT_EQ(ErrorOf([&] { file_.BuildKey(1, a.data()); }).first, kErrHeaderCorrupt);
  EXPECT_EQ(ErrorOf([&] { file_.InsertRecordKeys(a.data(), 1); }).first, kErrHeaderCorrupt);
  // The failed insert added nothing to the primary index either.
  EXPECT_EQ(file_.Tree(0).EntryCount(), 0);
}

TEST_F(IndexFileTest, KeysSurviveWriteBackAndReopening) {
  Open();
  for (int32_t id = 1; id <= 400; ++id) {
    // 401 is prime and 7 is not a multiple of it, so id * 7 % 401 gives 400 distinct nonzero codes
    // and no duplicate primary key.
    TBytes r = Record(id * 7 % 401, "Name" + std::to_string(id), id);
    file_.InsertRecordKeys(r.data(), id);
    // The live record count lives in the header and must be kept by the caller, separately from
    // the trees.
    file_.AdjustLiveRecordCount(1);
  }
  const int32_t changes = file_.ChangeCount();
  file_.WriteBack();
  // Each WriteBack adds exactly one to the change count.
  EXPECT_EQ(file_.ChangeCount(), changes + 1);
  file_.CloseFile();
  file_.OpenFile();
  EXPECT_EQ(file_.LiveRecordCount(), 400);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{400, 400, 400, 400}));
  for (int i : {kPrimary, kByName, kUName, kSysDeletedIndex}) {
    TTreeShape shape;
    // The checker returns an empty string when it finds no fault in the tree.
    EXPECT_EQ(TTreeChecker(file_.Tree(i)).Check(&shape), "") << i;
  }
  TIndexPosition at;
  TBytes r = Record(123 * 7 % 401, "Name123", 123);
  ASSERT_TRUE(file_.Tree(kByName).FindExact(file_.BuildKey(kByName, r.data()).data(), &at));
  EXPECT_EQ(at.RecordNo, 123);
}

TEST_F(IndexFileTest, ResetIndexesEmptiesEveryTree) {
  Open();
  for (int32_t id = 1; id <= 200; ++id) {
    TBytes r = Record(id, "N" + std::to_string(id), id);
    file_.InsertRecordKeys(r.data(), id);
  }
  file_.WriteBack();
  // 200 keys in four trees need more than four pages beyond the header.
  ASSERT_GT(file_.Size(), 4 * kIndexPageSize);
  file_.ResetIndexes();
  file_.WriteBack();
  // After the reset only the header page remains and new pages are allocated right after it.
  EXPECT_EQ(file_.Size(), kIndexPageSize);
  EXPECT_EQ(file_.Header().NextPageOffset, kIndexPageSize);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{0, 0, 0, 0}));
  TBytes r = Record(1, "again", 1);
  file_.InsertRecordKeys(r.data(), 1);
  // The single key puts one page into each of the four trees: the header plus four pages gives 5
  // pages.
  EXPECT_EQ(file_.Header().NextPageOffset, 5 * kIndexPageSize);
}

TEST_F(IndexFileTest, CurrentIndexComparison) {
  // Down is a non-unique index on Code, so its key length is 5 plus the 4-byte ID suffix, giving
  // 9.
  TIndexHeader header = MakeHeader(OnFields("", {1}, 5, true), {OnFields("Down", {1}, 9, false)});
  header.Indexes[1].Descending = 1;
  CreateIndexFile(file_, "order", header, &layout_);
  TBytes one = file_.BuildKey(0, Record(1, "", 1).data());
  TBytes two = file_.BuildKey(0, Record(2, "", 1).data());
  // CompareKeys uses the currently selected index, which starts as the primary index: ascending,
  // so 1 sorts before 2.
  EXPECT_EQ(file_.CompareKeys(one.data(), two.data()), -1);
  // The lowercase name still selects "Down", so the lookup ignores case.
  file_.SelectIndex(std::string("down"));
  EXPECT_EQ(file_.CurrentIndex(), 1);
  TBytes down_one = file_.BuildKey(1, Record(1, "", 1).data());
  TBytes down_two = file_.BuildKey(1, Record(2, "", 1).data());
  // Both keys carry the same record ID, so only Code decides, and the descending index negates the
  // result.
  EXPECT_EQ(file_.CompareKeys(down_one.data(), down_two.data()), 1);
}

}  // namespace
}  // namespace cairn
