/*
 * Tests the table's data file through TDataFile: the sizes and field layout of a new table, the
 * checks OpenTable runs on a damaged header and the codes they raise, how strings, booleans, BCD
 * values and nulls are stored and read back, defaults and validation on new records, record
 * numbers and IDs, header change counting, and read-only and password-protected tables. Each test
 * builds its table with CreateTable in a temporary directory. It builds records in buffers sized
 * by RecordSize and filled by InitRecord, then uses SetField and InsertRecord.
 */
#include "engine/files/data_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/core/cipher.h"
#include "engine/core/date_time.h"
#include "engine/core/file_session.h"
#include "engine/files/bcd.h"
#include "engine/files/field_types.h"
#include "engine/files/record_header.h"
#include "tests/support/file_offsets.h"
#include "tests/support/raised.h"
#include "tests/support/table_fixture.h"
#include "tests/support/temp_dir.h"

namespace cairn {
namespace {

using testing::kDescriptorFieldNoAt;
using testing::kDescriptorOffsetAt;
using testing::kFirstDescriptor;
using testing::kFormatVersionAt;
using testing::kLanguageIdAt;
using testing::kLastRecordIdAt;
using testing::kNextRecordNoAt;
using testing::kRecordSizeAt;

using testing::ErrorCodeOf;
using testing::MessageOf;

using testing::Field;
using testing::TTempDir;

class DataFileTest : public ::testing::Test {
 protected:
  // A table of three plain fields, without a primary index.
  TTableDef SmallDefinition() {
    TTableDef def;
    // The BCD cases below depend on this count of two decimals.
    TTableFieldDef amount = Field("Amount", TypeBCD);
    amount.decimals = 2;
    def.fields = {Field("Name", TypeString, 30), Field("Count", TypeInteger), amount,
                  Field("Flag", TypeBoolean)};
    return def;
  }

  // Returns an opened table; a failed open propagates as the engine error OpenTable throws.
  std::unique_ptr<TDataFile> Open(const std::string& name) {
    auto table = std::make_unique<TDataFile>();
    table->SetTableName(name);
    table->OpenTable();
    return table;
  }

  // A buffer of exactly RecordSize bytes with the defaults InitRecord fills in, so default tests
  // go through the same path as inserts.
  std::vector<uint8_t> NewRecord(TDataFile& table) {
    std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
    table.InitRecord(record.data());
    return record;
  }

  void SetString(TDataFile& table, std::vector<uint8_t>& record, const std::string& field,
                 const std::string& text) {
    // The value is zero-padded 64 bytes past the field's stored size, so text longer than the
    // field reaches SetField whole and terminated, leaving the cut to SetField.
    std::vector<uint8_t> value(table.FieldDescriptor(field).PhysSize + 64, 0);
    std::memcpy(value.data(), text.data(), text.size());
    table.SetField(record.data(), table.FieldNumber(field), value.data());
  }

  void SetInt32(TDataFile& table, std::vector<uint8_t>& record, const std::string& field,
                int32_t v) {
    uint8_t value[4];
    StoreI32(value, v);
    table.SetField(record.data(), table.FieldNumber(field), value);
  }

  int32_t InsertNamed(TDataFile& table, const std::string& name) {
    std::vector<uint8_t> record = NewRecord(table);
    SetString(table, record, "Name", name);
    // Returns the record number InsertRecord gave the new record.
    return table.InsertRecord(record.data());
  }

  // path_ is the table name that CreateTable and SetTableName take; data_path_ is its data file,
  // which the tests measure and patch directly.
  TEngineScope engine_;
  TTempDir dir_;
  std::string path_ = dir_.File("t");
  std::string data_path_ = dir_.File("t.DAT");
};

TEST_F(DataFileTest, NewTableHasNoRecordsAndDenseOffsets) {
  CreateTable(path_, SmallDefinition());
  // 127 header bytes, then one 768-byte descriptor for each of the four fields; a new index file
  // is 4096 bytes and a new blob file 512.
  EXPECT_EQ(testing::FileSize(data_path_), 127 + 768 * 4);
  EXPECT_EQ(testing::FileSize(dir_.File("t.IDX")), 4096);
  EXPECT_EQ(testing::FileSize(dir_.File("t.BLB")), 512);
  auto table = Open(path_);
  // With no records yet, the next record number is 1.
  EXPECT_EQ(table->Header().NextRecordNo, 1);
  EXPECT_EQ(table->Header().FormatVersion, 3);
  EXPECT_EQ(table->PhysicalRecordCount(), 0);
  // Name: string 30 -> 31 bytes; Count: 4; Amount: 8; Flag: 2, each after a flag byte.
  EXPECT_EQ(table->FieldDescriptor(1).Offset, 9);
  EXPECT_EQ(table->FieldDescriptor(2).Offset, 9 + 32);
  EXPECT_EQ(table->FieldDescriptor(3).Offset, 9 + 32 + 5);
  EXPECT_EQ(table->FieldDescriptor(4).Offset, 9 + 32 + 5 + 9);
  // 9 + 32 + 5 + 9 + 3 = 58 bytes, the size the encryption test also uses.
  EXPECT_EQ(table->RecordSize(), 9 + 32 + 5 + 9 + 3);
  // Field numbers run from 1 to the field count, so 5 is past the end here.
  EXPECT_EQ(ErrorCodeOf([&] { table->FieldDescriptor(5); }), kErrInvalidField);
  EXPECT_EQ(ErrorCodeOf([&] { table->FieldNumber("nope"); }), kErrInvalidField);
  // Lookup by name ignores letter case: "count" finds Count.
  EXPECT_EQ(table->FieldNumber("count"), 2);
}

// Each case damages a freshly created data file and expects OpenTable to fail with the code of the
// first check the damage trips.
TEST_F(DataFileTest, OpenChecksRunInOrderWithTheirCodes) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> damage;
    int code;
  } cases[] = {
      {"version", [](const std::string& p) { testing::PatchBytes(p, kFormatVersionAt, {2}); },
       kErrWrongVersion},
      {"version before locale",
       [](const std::string& p) {
         // Version 4 with a changed locale still fails on the version, so the version is checked
         // before the locale.
         testing::PatchBytes(p, kFormatVersionAt, {4});
         testing::PatchU16(p, kLanguageIdAt, 1033);
       },
       kErrWrongVersion},
      {"locale unknown to ICU",
       [](const std::string& p) { testing::PatchU16(p, kLanguageIdAt, 0x1234); },
       kErrLanguageDriver},
      {"field offset",
       [](const std::string& p) {
         // The second descriptor's offset should be 41 (9 + 32); 40 disagrees with the layout the
         // field sizes give.
         testing::PatchU16(p, kFirstDescriptor + 768 + kDescriptorOffsetAt, 40);
       },
       kErrHeaderCorrupt},
      {"field number",
       [](const std::string& p) {
         // The second field claiming to be field 3 breaks the numbering.
         testing::PatchBytes(p, kFirstDescriptor + 768 + kDescriptorFieldNoAt, {3, 0});
       },
       kErrHeaderCorrupt},
      {"record size", [](const std::string& p) { testing::PatchU16(p, kRecordSizeAt, 60); },
       kErrHeaderCorrupt},
      {"record count", [](const std::string& p) { testing::PatchI32(p, kNextRecordNoAt, 3); },
       kErrHeaderCorrupt},
      {"partial record",
       [](const std::string& p) {
         // Three extra bytes leave a file length that is no whole number of records.
         testing::AppendBytes(p, {0, 0, 0});
       },
       kErrHeaderCorrupt},
  };
  // Every case starts from a new table, so one case's damage never reaches the next.
  for (const Case& c : cases) {
    CreateTable(path_, SmallDefinition());
    c.damage(data_path_);
    TDataFile table;
    table.SetTableName(path_);
    EXPECT_EQ(ErrorCodeOf([&] { table.OpenTable(); }), c.code) << c.what;
    // A failed open leaves neither the data file nor its indexes open.
    EXPECT_FALSE(table.IsTableOpen()) << c.what;
    EXPECT_FALSE(table.Indexes().IsOpen()) << c.what;
  }
}

TEST_F(DataFileTest, OneByteTooLongNamesTheDataFile) {
  CreateTable(path_, SmallDefinition());
  {
    auto table = Open(path_);
    InsertNamed(*table, "a");
    table->CloseTable();
  }
  // One record plus a single stray byte: the length no longer fits a whole number of records.
  testing::AppendBytes(data_path_, {0});
  TDataFile table;
  // The name differs from the file's in letter case and extension, yet the message names the data
  // file as data_path_.
  table.SetTableName(dir_.File("T.dat"));
  EXPECT_EQ(MessageOf([&] { table.OpenTable(); }),
            "Cairn Engine Error # 8961 Header information corrupt in data file " + data_path_);
  // Repair mode opens it regardless.
  EXPECT_NO_THROW(table.OpenTable(true));
}

// Trailing blanks are trimmed but leading ones kept, empty or blank text becomes null, text is cut
// to the field's 30 bytes, and a NUL inside the text ends it.
TEST_F(DataFileTest, StringsAreCutTrimmedAndEmptyMeansNull) {
  CreateTable(path_, SmallDefinition());
  auto table = Open(path_);
  struct Case {
    std::string input;
    bool has_value;
    std::string stored;
  } cases[] = {
      {"  two blanks  ", true, "  two blanks"},
      {"", false, ""},
      {"    ", false, ""},
      {std::string(40, 'x'), true, std::string(30, 'x')},
      // UTF-8: a character whose last bytes do not fit is left out whole.
      {std::string(29, 'x') + "\xC3\xA9", true, std::string(29, 'x')},
      {std::string(28, 'x') + "\xE6\x97\xA5", true, std::string(28, 'x')},
      {std::string(27, 'x') + "\xE6\x97\xA5", true, std::string(27, 'x') + "\xE6\x97\xA5"},
      {std::string(26, 'x') + "\xF0\x9F\x92\xA1z", true, std::string(26, 'x') + "\xF0\x9F\x92\xA1"},
      {std::string(27, 'x') + "\xF0\x9F\x92\xA1", true, std::string(27, 'x')},
      {std::string("ab\0cd", 5), true, "ab"},
  };
  // In the UTF-8 cases, 29 x plus the two bytes of the accented letter make 31 bytes, so that
  // letter is dropped. With 27 x, a three-byte character makes exactly 30 bytes and stays. With 26
  // x, a four-byte character fills the 30 bytes, so only the trailing z goes.
  for (const Case& c : cases) {
    std::vector<uint8_t> record = NewRecord(*table);
    SetString(*table, record, "Name", c.input);
    // The 0xEE fill makes the check also prove that GetField writes the terminator.
    std::vector<uint8_t> value(31, 0xEE);
    EXPECT_EQ(table->GetField(record.data(), 1, value.data()), c.has_value) << c.input;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(value.data())), c.stored) << c.input;
    // Null fields have flag 0 and zero data bytes.
    if (!c.has_value) {
      // Byte 9 is Name's flag byte, at the offset the layout test found.
      EXPECT_EQ(record[9], 0);
    }
  }
}

TEST_F(DataFileTest, BooleansBcdAndNullsAreStoredByTheirRules) {
  CreateTable(path_, SmallDefinition());
  auto table = Open(path_);
  std::vector<uint8_t> record = NewRecord(*table);
  // A nonzero boolean is stored as 1: 5 reads back as 1.
  uint8_t five[2] = {5, 0};
  table->SetField(record.data(), 4, five);
  uint8_t value[8] = {};
  EXPECT_TRUE(table->GetField(record.data(), 4, value));
  EXPECT_EQ(LoadU16(value), 1);

  // Currency values carry four decimals. Each stored value here is the hundredths count times ten
  // plus the 2 decimals, signed, so 123.4500 gives 12345 * 10 + 2 = 123452. Digits past the second
  // decimal round to nearest: 1.2345 stores 1.23, 1.2355 stores 1.24, and the negative likewise.
  struct Bcd {
    int64_t currency;
    int64_t stored;
    const char* text;
  } amounts[] = {{1234500, 123452, "123.45"}, {-5000, -502, "-0.50"}, {70000, 7002, "7.00"},
                 {12345, 1232, "1.23"},       {12355, 1242, "1.24"},  {-12355, -1242, "-1.24"}};
  for (const Bcd& a : amounts) {
    int64_t stored = 0;
    ASSERT_TRUE(EncodeBcd(a.currency, 2, &stored));
    EXPECT_EQ(stored, a.stored);
    uint8_t bytes[8];
    StoreI64(bytes, stored);
    table->SetField(record.data(), 3, bytes);
    std::memset(value, 0, sizeof value);
    ASSERT_TRUE(table->GetField(record.data(), 3, value));
    EXPECT_EQ(BcdToText(LoadI64(value)), a.text);
  }

  // A null pointer makes the field null; GetField then returns false and zeroes the output,
  // overwriting the 0xAA fill.
  table->SetField(record.data(), 2, nullptr);
  std::memset(value, 0xAA, sizeof value);
  EXPECT_FALSE(table->GetField(record.data(), 2, value));
  EXPECT_EQ(LoadI32(value), 0);
}

TEST_F(DataFileTest, DefaultsFillANewRecord) {
  // "date" takes today's day number, and a date text is read as month/day/year. "True" gives 1,
  // and BCD "5" with two decimals stores 500 * 10 + 2 = 5002. A field without a default stays
  // null.
  TTableDef def;
  TTableFieldDef day = Field("Day", TypeDate);
  day.default_value = "date";
  TTableFieldDef when = Field("When", TypeDate);
  when.default_value = "12/31/2001";
  TTableFieldDef count = Field("Count", TypeSmallInt);
  count.default_value = "42";
  TTableFieldDef flag = Field("Flag", TypeBoolean);
  flag.default_value = "True";
  TTableFieldDef name = Field("Name", TypeString, 10);
  name.default_value = "anon";
  TTableFieldDef amount = Field("Amount", TypeBCD);
  amount.decimals = 2;
  amount.default_value = "5";
  def.fields = {day, when, count, flag, name, amount, Field("Empty", TypeInteger)};
  CreateTable(path_, def);
  auto table = Open(path_);
  std::vector<uint8_t> record = NewRecord(*table);
  uint8_t value[16] = {};
  ASSERT_TRUE(table->GetField(record.data(), 1, value));
  EXPECT_EQ(LoadI32(value), LocalNow().day_number);
  ASSERT_TRUE(table->GetField(record.data(), 2, value));
  EXPECT_EQ(LoadI32(value), EncodeDayNumber(2001, 12, 31));
  ASSERT_TRUE(table->GetField(record.data(), 3, value));
  EXPECT_EQ(LoadI16(value), 42);
  ASSERT_TRUE(table->GetField(record.data(), 4, value));
  EXPECT_EQ(LoadU16(value), 1);
  ASSERT_TRUE(table->GetField(record.data(), 5, value));
  EXPECT_STREQ(reinterpret_cast<char*>(value), "anon");
  ASSERT_TRUE(table->GetField(record.data(), 6, value));
  EXPECT_EQ(LoadI64(value), 5002);
  EXPECT_FALSE(table->GetField(record.data(), 7, value));
}

TEST_F(DataFileTest, ABadBooleanDefaultFailsWithTheConversionMessage) {
  TTableDef def;
  def.fields = {Field("Flag", TypeBoolean)};
  CreateTable(path_, def);
  // Creation refuses such a default, so put it into the file afterwards.
  testing::PatchBytes(data_path_, kFirstDescriptor + testing::kDescriptorDefaultAt,
                      {3, 'y', 'e', 's'});
  // The length-prefixed "yes" is not checked at open. It fails only when InitRecord converts the
  // defaults, with the plain conversion message and no engine error number.
  auto table = Open(path_);
  std::vector<uint8_t> record(static_cast<size_t>(table->RecordSize()));
  EXPECT_EQ(MessageOf([&] { table->InitRecord(record.data()); }),
            "'yes' is not a valid boolean value");
}

TEST_F(DataFileTest, ValidationNamesTheFieldAndStopsAtTheFirstFailure) {
  TTableDef def;
  TTableFieldDef title = Field("Title", TypeString, 20);
  title.required = true;
  TTableFieldDef priority = Field("Priority", TypeSmallInt);
  priority.min_value = "1";
  priority.max_value = "5";
  TTableFieldDef amount = Field("Amount", TypeBCD);
  amount.decimals = 2;
  amount.max_value = "1000";
  def.fields = {title, priority, amount};
  CreateTable(path_, def);
  auto table = Open(path_);

  std::vector<uint8_t> record = NewRecord(*table);
  // An untouched record leaves the required Title null, and InsertRecord validates before it
  // writes.
  EXPECT_EQ(MessageOf([&] { table->InsertRecord(record.data()); }),
            "Cairn Engine Error # 9732 A value must be provided for the field Title in data file " +
                data_path_);
  SetString(*table, record, "Title", "x");
  // A null value takes part as zero: below the minimum of 1.
  EXPECT_EQ(ErrorCodeOf([&] { table->ValidateRecord(record.data()); }), kErrBelowMinimum);
  uint8_t six[2];
  StoreI16(six, 6);
  // Six is above Priority's maximum of 5; Amount, still null and so zero, passes its own maximum,
  // so Priority is the field named.
  table->SetField(record.data(), 2, six);
  EXPECT_EQ(MessageOf([&] { table->ValidateRecord(record.data()); }),
            "Cairn Engine Error # 9731 The value for the field Priority in data file " +
                data_path_ + " is above the maximum allowable value");
  StoreI16(six, 5);
  table->SetField(record.data(), 2, six);
  int64_t stored = 0;
  ASSERT_TRUE(EncodeBcd(10000100, 2, &stored));  // 1000.01
  uint8_t amount_bytes[8];
  StoreI64(amount_bytes, stored);
  table->SetField(record.data(), 3, amount_bytes);
  EXPECT_EQ(ErrorCodeOf([&] { table->ValidateRecord(record.data()); }), kErrAboveMaximum);
  // The maximum is inclusive, so exactly 1000.00 passes.
  ASSERT_TRUE(EncodeBcd(10000000, 2, &stored));  // 1000.00
  StoreI64(amount_bytes, stored);
  table->SetField(record.data(), 3, amount_bytes);
  EXPECT_NO_THROW(table->InsertRecord(record.data()));
  // Rejected posts wrote nothing.
  EXPECT_EQ(table->PhysicalRecordCount(), 1);
  // LastRecordID 1 shows the rejected inserts took no record ID either.
  EXPECT_EQ(table->Header().LastRecordID, 1);
}

// Without a primary index, deleted slots are not reused: after records 3 and 2 are deleted, the
// sixth insert still appends as record 6.
TEST_F(DataFileTest, RecordsSurviveReopeningAndDeletesAreNotReusedWithoutPrimaryIndex) {
  CreateTable(path_, SmallDefinition());
  {
    auto table = Open(path_);
    for (int i = 1; i <= 5; ++i)
      EXPECT_EQ(InsertNamed(*table, "r" + std::to_string(i)), i);
    // The header's FirstFreeRecord ends at 2, the later of the two deletes, and keeps it after
    // reopening.
    table->DeleteRecord(3);
    table->DeleteRecord(2);
    EXPECT_EQ(InsertNamed(*table, "r6"), 6);
    EXPECT_EQ(table->LiveRecordCount(), 4);
    table->CloseTable();
  }
  auto table = Open(path_);
  EXPECT_EQ(table->PhysicalRecordCount(), 6);
  EXPECT_EQ(table->LiveRecordCount(), 4);
  EXPECT_EQ(table->Header().FirstFreeRecord, 2);
  std::vector<uint8_t> record(static_cast<size_t>(table->RecordSize()));
  table->ReadRecord(2, record.data());
  EXPECT_TRUE(RecordIsDeleted(record.data()));
  // Without a primary index the free chain is not kept: NextFree is 0.
  EXPECT_EQ(RecordNumberOf(record.data()), 0);
  // A deleted record keeps its record ID.
  EXPECT_EQ(RecordIdOf(record.data()), 2);
  table->ReadRecord(6, record.data());
  EXPECT_EQ(RecordIdOf(record.data()), 6);
  EXPECT_STREQ(reinterpret_cast<char*>(record.data() + 10), "r6");
  // Deleting a record that is already deleted is refused as not found.
  EXPECT_EQ(ErrorCodeOf([&] { table->DeleteRecord(2); }), kErrRecordNotFound);
}

TEST_F(DataFileTest, RecordIdWrapsAfterTheLargestValue) {
  CreateTable(path_, SmallDefinition());
  // LastRecordID is set to the largest int32, so the next ID has to wrap.
  testing::PatchI32(data_path_, kLastRecordIdAt, 2147483647);
  auto table = Open(path_);
  std::vector<uint8_t> record = NewRecord(*table);
  int32_t n = table->InsertRecord(record.data());
  // The ID wraps to 1 rather than to a negative or zero value, and the record's stored number is
  // the one InsertRecord returned.
  EXPECT_EQ(RecordIdOf(record.data()), 1);
  EXPECT_EQ(RecordNumberOf(record.data()), n);
  EXPECT_EQ(table->Header().LastRecordID, 1);
}

TEST_F(DataFileTest, EveryHeaderWriteCountsAChange) {
  CreateTable(path_, SmallDefinition());
  auto table = Open(path_);
  // The two inserts and the delete each write the header once, adding three.
  int32_t before = table->StoredChangeCount();
  InsertNamed(*table, "a");
  InsertNamed(*table, "b");
  table->DeleteRecord(1);
  EXPECT_EQ(table->StoredChangeCount(), before + 3);
  EXPECT_EQ(testing::ReadBytes(data_path_)[113], 1);  // written because it changed
  // A forced write counts a change even when nothing in the header changed.
  table->WriteHeader(true);
  EXPECT_EQ(table->StoredChangeCount(), before + 4);
  EXPECT_EQ(testing::ReadBytes(data_path_)[113], 0);  // forced without a change
}

TEST_F(DataFileTest, ReadOnlyTablesRefuseChanges) {
  CreateTable(path_, SmallDefinition());
  TDataFile table;
  table.SetTableName(path_);
  // Read-only is set before opening. The table opens and InitRecord works, but InsertRecord is
  // refused.
  table.SetReadOnly(true);
  table.OpenTable();
  std::vector<uint8_t> record = NewRecord(table);
  EXPECT_EQ(ErrorCodeOf([&] { table.InsertRecord(record.data()); }), kErrAccessDenied);
}

TEST_F(DataFileTest, EncryptedTablesNeedThePasswordAndCipherEachRecord) {
  TTableDef def = SmallDefinition();
  def.password = "Secret";
  CreateTable(path_, def);
  {
    TDataFile table;
    table.SetTableName(path_);
    // With no password known, the open fails with 10498 naming the data file.
    EXPECT_EQ(MessageOf([&] { table.OpenTable(); }),
              "Cairn Engine Error # 10498 Insufficient rights to data file " + data_path_ +
                  ", a password is required");
    TFileSession::Current()->Passwords().Add("secret");  // letter case matters
    EXPECT_EQ(ErrorCodeOf([&] { table.OpenTable(); }), kErrPasswordRequired);
    int asked = 0;
    // The callback runs when no known password fits. Adding the right one and returning true lets
    // the open go on, and asked shows the callback ran only once.
    table.SetPasswordCallback([&] {
      ++asked;
      TFileSession::Current()->Passwords().Add("Secret");
      return true;
    });
    table.OpenTable();
    EXPECT_EQ(asked, 1);
    InsertNamed(table, "hidden");
    InsertNamed(table, "hidden");
    table.CloseTable();
  }
  std::vector<uint8_t> bytes = testing::ReadBytes(data_path_);
  // Records start after the 127-byte header and four 768-byte descriptors; each record is 58
  // bytes.
  int64_t first = 127 + 768 * 4;
  int record_size = 9 + 32 + 5 + 9 + 3;
  // Both records hold the same plain bytes but for their number and ID; each
  // is its own cipher stream, so deciphering them apart gives the plain text.
  for (int i = 0; i < 2; ++i) {
    // Each record is deciphered on its own from the start of kRecordCipher, which gives plain text
    // only because each record's cipher stream starts again at the seeds.
    std::vector<uint8_t> plain(bytes.begin() + first + i * record_size,
                               bytes.begin() + first + (i + 1) * record_size);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(plain.data()) + 10, 6).find("hidden"),
              std::string::npos);
    Cipher(plain.data(), plain.size(), kRecordCipher);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(plain.data()) + 10, 6), "hidden");
    EXPECT_EQ(RecordIdOf(plain.data()), i + 1);
  }
  // The descriptors are enciphered too; the header is not.
  std::vector<uint8_t> descriptor(bytes.begin() + 127, bytes.begin() + 127 + 768);
  // A descriptor's field name starts at its byte 3, so the enciphered byte is not the N of Name.
  EXPECT_NE(descriptor[3], 'N');
  Cipher(descriptor.data(), descriptor.size(), kRecordCipher);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(descriptor.data()) + 3, 4), "Name");
  // Byte 8 lies in the header, which is not enciphered, so it still reads 3.
  EXPECT_EQ(bytes[8], 3);
}

}  // namespace
}  // namespace cairn
