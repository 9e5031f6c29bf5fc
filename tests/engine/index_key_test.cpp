/*
 * Tests TKeyBuilder and TKeyComparer: how each field type is encoded into index key bytes so that
 * a plain bytewise comparison gives value order. Each field starts with a flag byte that is 0 for
 * null. The tests also cover inverting a descending field, the record-ID suffix of non-unique
 * secondary keys, auto-increment fields taken from the record ID, the SysDeleted key, partial keys
 * padded for a bound, and checking a descriptor against the layout. The helpers build a one-field
 * layout and record, a descriptor whose key length comes from the builder itself, and the
 * resulting key.
 */
#include "engine/files/index_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/files/record_header.h"
#include "tests/engine/index_test_support.h"

namespace cairn {
namespace {

using index_test::Bytes;
using index_test::Hex;
using index_test::MakeLayout;
using index_test::TBytes;

// A descriptor over the given fields (1-based numbers) that fits the layout.
TIndexDescriptor FieldDescriptor(const TRecordLayout& layout, int index,
                                 std::vector<int16_t> fields, bool unique = true) {
  TIndexDescriptor d;
  d.IndexName = "ix";
  d.Unique = unique ? 1 : 0;
  d.KeyFieldCount = static_cast<uint8_t>(fields.size());
  for (size_t i = 0; i < fields.size(); ++i)
    d.KeyFields[i] = fields[i];
  // Taking the length from ComputedKeyLength makes the descriptor consistent by construction. The
  // index number changes it: a non-unique secondary index adds 4 bytes for the record ID.
  d.KeyLength = static_cast<uint16_t>(TKeyBuilder(layout, d, index).ComputedKeyLength());
  return d;
}

TBytes KeyOf(const TRecordLayout& layout, const TIndexDescriptor& d, int index,
             const TBytes& record) {
  TBytes key(d.KeyLength);
  TKeyBuilder(layout, d, index).Build(record.data(), key.data());
  return key;
}

// One field of `type` holding `value` (its stored little-endian bytes; empty
// for null) in a one-field primary index.
TBytes SingleFieldKey(uint8_t type, int size, const TBytes& value, bool case_insensitive = false,
                      bool descending_field = false) {
  TRecordLayout layout = MakeLayout({{type, size}});
  // Index 0 is the primary index and unique, so its key carries no suffix.
  TIndexDescriptor d = FieldDescriptor(layout, 0, {1});
  d.CaseInsensitive = case_insensitive ? 1 : 0;
  d.FieldDescending[0] = descending_field ? 1 : 0;
  TBytes record(layout.RecordSize(), 0);
  // An empty value passes nullptr, which stores the field as null; a null integer keys as flag 00
  // followed by zeros.
  layout.SetField(record.data(), 1, value.empty() ? nullptr : value.data());
  return KeyOf(layout, d, 0, record);
}

TBytes Le32(int32_t v) {
  TBytes b(4);
  StoreI32(b.data(), v);
  return b;
}
TBytes Le16(int v) {
  TBytes b(2);
  StoreU16(b.data(), static_cast<uint16_t>(v));
  return b;
}
TBytes LeDouble(double v) {
  TBytes b(8);
  StoreDouble(b.data(), v);
  return b;
}
TBytes LeI64(int64_t v) {
  TBytes b(8);
  StoreI64(b.data(), v);
  return b;
}
TBytes Text(const std::string& s, size_t width) {
  // Zero-filled to width, so a string shorter than the field is followed by its terminator.
  TBytes b(width, 0);
  std::memcpy(b.data(), s.data(), std::min(s.size(), width));
  return b;
}

struct TEncodingCase {
  const char* name;
  uint8_t type;
  int size;
  TBytes value;
  bool case_insensitive;
  const char* key;
};

// With no value the field is null, so its key is the flag byte 0 alone.
TEST(IndexKeyTest, AFieldOfNoBytesKeysAsItsFlagByteAlone) {
  // A damaged descriptor can declare bytes of size 0; the key still builds.
  EXPECT_EQ(SingleFieldKey(TypeBytes, 0, {}), Bytes({0}));
}

TEST(IndexKeyTest, FieldEncodings) {
  // Signed numbers are stored big-endian with the sign bit flipped: -1 (FFFFFFFF) gives 7F FF FF
  // FF. A positive double flips only its sign bit: 2.5 is 4004..., giving C0 04.... A negative
  // double has every bit inverted: -2.5 gives 3F FB FF.... Word and boolean are written big-endian
  // unchanged. Bytes and long word are copied in stored order. A string takes size + 1 bytes, and
  // case-insensitive keys upper-case only a to z, so FC and '{' pass through.
  const TEncodingCase cases[] = {
      {"integer -1", TypeInteger, 0, Le32(-1), false, "01 7F FF FF FF"},
      {"integer 0", TypeInteger, 0, Le32(0), false, "01 80 00 00 00"},
      {"integer 1", TypeInteger, 0, Le32(1), false, "01 80 00 00 01"},
      {"date", TypeDate, 0, Le32(0x000B42D0), false, "01 80 0B 42 D0"},
      {"time", TypeTime, 0, Le32(1000), false, "01 80 00 03 E8"},
      {"small int -2", TypeSmallInt, 0, Le16(-2), false, "01 7F FE"},
      {"word", TypeWord, 0, Le16(0x1234), false, "01 12 34"},
      {"boolean true", TypeBoolean, 0, Le16(1), false, "01 00 01"},
      {"float 2.5", TypeFloat, 0, LeDouble(2.5), false, "01 C0 04 00 00 00 00 00 00"},
      {"float -2.5", TypeFloat, 0, LeDouble(-2.5), false, "01 3F FB FF FF FF FF FF FF"},
      {"timestamp 0", TypeTimeStamp, 0, LeDouble(0.0), false, "01 80 00 00 00 00 00 00 00"},
      {"bcd 123.45", TypeBCD, 0, LeI64(123452), false, "01 80 00 00 00 00 01 E2 3C"},
      {"bytes copied", TypeBytes, 3, Bytes({3, 1, 2}), false, "01 03 01 02"},
      {"long word copied", TypeLongWord, 0, Le32(0x01020304), false, "01 04 03 02 01"},
      {"string as stored", TypeString, 5, Text("aBc", 6), false, "01 61 42 63 00 00 00"},
      {"string upper-cased a-z only", TypeString, 5, Text("a\xFCz{", 6), true,
       "01 41 FC 5A 7B 00 00"},
      {"null integer", TypeInteger, 0, {}, false, "00 00 00 00 00"},
  };
  for (const TEncodingCase& c : cases) {
    EXPECT_EQ(Hex(SingleFieldKey(c.type, c.size, c.value, c.case_insensitive)), c.key) << c.name;
  }
}

TEST(IndexKeyTest, StringEndsAtItsStoredTerminator) {
  // Bytes after the terminator in a record are not significant.
  TRecordLayout layout = MakeLayout({{TypeString, 5}});
  TIndexDescriptor d = FieldDescriptor(layout, 0, {1});
  TBytes record(layout.RecordSize(), 0);
  const uint8_t stored[] = {1, 'A', 'B', 0, 'Z', 'Z', 0};
  std::memcpy(record.data() + layout.Field(1).Offset, stored, sizeof stored);
  // The ZZ after the terminator becomes zeros, so two records that differ only there get equal
  // keys.
  EXPECT_EQ(Hex(KeyOf(layout, d, 0, record)), "01 41 42 00 00 00 00");
}

TEST(IndexKeyTest, EncodedValuesSortBytewiseInValueOrder) {
  // Ascending values, nulls first: each key must sort strictly after the one
  // before it under the index comparison.
  struct TOrderCase {
    const char* name;
    uint8_t type;
    std::vector<TBytes> ascending;
  };
  const TOrderCase cases[] = {
      {"integers", TypeInteger, {{}, Le32(INT32_MIN), Le32(-1), Le32(0), Le32(1), Le32(INT32_MAX)}},
      {"small ints", TypeSmallInt, {{}, Le16(-32768), Le16(-1), Le16(0), Le16(7)}},
      {"floats",
       TypeFloat,
       {{},
        LeDouble(-1e300),
        LeDouble(-2.5),
        LeDouble(-1),
        LeDouble(0),
        LeDouble(1e-300),
        LeDouble(2.5)}},
      {"bcd", TypeBCD, {{}, LeI64(-502), LeI64(7002), LeI64(123452)}},
  };
  for (const TOrderCase& c : cases) {
    // A null key has the same length as any other key of the type, so the length of the key for
    // ascending[1] serves the whole case.
    TKeyComparer comparer(static_cast<int>(SingleFieldKey(c.type, 0, c.ascending[1]).size()),
                          false);
    for (size_t i = 1; i < c.ascending.size(); ++i) {
      TBytes a = SingleFieldKey(c.type, 0, c.ascending[i - 1]);
      TBytes b = SingleFieldKey(c.type, 0, c.ascending[i]);
      EXPECT_EQ(comparer.Compare(a.data(), b.data()), -1) << c.name << " at " << i;
      EXPECT_EQ(comparer.Compare(b.data(), a.data()), 1) << c.name << " at " << i;
    }
  }
}

// A descending field inverts every byte: flag 01 becomes FE and 80 00 00 01 becomes 7F FF FF FE. A
// null key inverts from all zeros to all FF, so larger values come first and nulls come last.
TEST(IndexKeyTest, DescendingFieldInvertsItsFlagSoNullsSortLast) {
  TBytes one = SingleFieldKey(TypeInteger, 0, Le32(1), false, true);
  TBytes two = SingleFieldKey(TypeInteger, 0, Le32(2), false, true);
  TBytes null = SingleFieldKey(TypeInteger, 0, {}, false, true);
  EXPECT_EQ(Hex(one), "FE 7F FF FF FE");
  EXPECT_EQ(Hex(null), "FF FF FF FF FF");
  TKeyComparer comparer(5, false);
  EXPECT_EQ(comparer.Compare(two.data(), one.data()), -1);
  EXPECT_EQ(comparer.Compare(one.data(), null.data()), -1);
}

// Size 3 takes flag plus 4 bytes: 41 and 42 become BE and BD, the terminator's 00 becomes FF, and
// the last byte stays 00.
TEST(IndexKeyTest, DescendingStringKeepsItsLastByte) {
  // Flag and PhysSize - 1 bytes are inverted; the terminator's place is not.
  EXPECT_EQ(Hex(SingleFieldKey(TypeString, 3, Text("AB", 4), false, true)), "FE BE BD FF 00");
}

// A field marked descending inside a descending index keeps its plain bytes; the descending
// comparer alone reverses the order.
TEST(IndexKeyTest, DescendingFieldIsNotInvertedInADescendingIndex) {
  TRecordLayout layout = MakeLayout({{TypeInteger}});
  TIndexDescriptor d = FieldDescriptor(layout, 0, {1});
  d.Descending = 1;
  d.FieldDescending[0] = 1;
  TBytes record(layout.RecordSize(), 0);
  layout.SetField(record.data(), 1, Le32(1).data());
  EXPECT_EQ(Hex(KeyOf(layout, d, 0, record)), "01 80 00 00 01");
}

TEST(IndexKeyTest, NonUniqueSecondaryKeyEndsWithTheRecordID) {
  TRecordLayout layout = MakeLayout({{TypeString, 20}});
  TIndexDescriptor d = FieldDescriptor(layout, 1, {1}, /*unique=*/false);
  // 1 flag byte + 21 string bytes + 4 ID bytes = 26.
  EXPECT_EQ(d.KeyLength, 26);
  TBytes record(layout.RecordSize(), 0);
  SetRecordId(record.data(), 5);
  layout.SetField(record.data(), 1, Text("X", 21).data());
  TBytes key = KeyOf(layout, d, 1, record);
  // The suffix starts at byte 22 and encodes ID 5 like an integer, with the sign bit flipped.
  EXPECT_EQ(Hex(key.data() + 22, 4), "80 00 00 05");
  // The primary index and unique secondary indexes carry no suffix.
  EXPECT_EQ(FieldDescriptor(layout, 0, {1}, false).KeyLength, 22);
  EXPECT_EQ(FieldDescriptor(layout, 2, {1}, true).KeyLength, 22);
}

TEST(IndexKeyTest, AutoIncrementFieldIsTheRecordID) {
  TRecordLayout layout = MakeLayout({{TypeInteger, 0, SubAutoInc}});
  TIndexDescriptor d = FieldDescriptor(layout, 0, {1});
  TBytes record(layout.RecordSize(), 0);
  SetRecordId(record.data(), 300);
  // The field holds zeros in the record, but the key encodes the record ID 300 (0x12C).
  EXPECT_EQ(Hex(KeyOf(layout, d, 0, record)), "01 80 00 01 2C");
}

TEST(IndexKeyTest, SysDeletedKey) {
  TBytes record(kRecordHeaderSize, 0);
  SetRecordDeleted(record.data(), true);
  SetRecordId(record.data(), 7);
  TBytes key(kSysDeletedKeyLength);
  BuildSysDeletedKey(record.data(), key.data());
  // The key encodes record ID 7 like an integer field, with a leading 01 byte, in
  // kSysDeletedKeyLength bytes.
  EXPECT_EQ(Hex(key), "01 80 00 00 07");
}

TEST(IndexKeyTest, PartialKeysFillTheRestForTheirBound) {
  TRecordLayout layout = MakeLayout({{TypeInteger}, {TypeString, 2}});
  TIndexDescriptor d = FieldDescriptor(layout, 1, {1, 2}, /*unique=*/false);
  // Integer 5, a 2-character string 1 + 3 = 4, and the non-unique suffix 4.
  ASSERT_EQ(d.KeyLength, 5 + 4 + 4);
  TBytes record(layout.RecordSize(), 0);
  layout.SetField(record.data(), 1, Le32(1).data());
  layout.SetField(record.data(), 2, Text("Q", 3).data());
  struct TCase {
    bool descending;
    TKeyBound bound;
    const char* key;
  };
  const TCase cases[] = {
      {false, TKeyBound::kLower, "01 80 00 00 01 00 00 00 00 00 00 00 00"},
      {false, TKeyBound::kUpper, "01 80 00 00 01 FF FF FF FF FF FF FF FF"},
      {true, TKeyBound::kLower, "01 80 00 00 01 FF FF FF FF FF FF FF FF"},
      {true, TKeyBound::kUpper, "01 80 00 00 01 00 00 00 00 00 00 00 00"},
  };
  for (const TCase& c : cases) {
    d.Descending = c.descending ? 1 : 0;
    TBytes key(d.KeyLength);
    TKeyBuilder(layout, d, 1).BuildPartial(record.data(), 1, c.bound, key.data());
    EXPECT_EQ(Hex(key), c.key);
  }
  // A lower and an upper bound on the first field enclose every full key
  // with that value.
  d.Descending = 0;
  TBytes low(d.KeyLength), high(d.KeyLength);
  TKeyBuilder builder(layout, d, 1);
  builder.BuildPartial(record.data(), 1, TKeyBound::kLower, low.data());
  builder.BuildPartial(record.data(), 1, TKeyBound::kUpper, high.data());
  // Any record ID, here 99, puts the full key strictly between the bounds.
  SetRecordId(record.data(), 99);
  TBytes full = KeyOf(layout, d, 1, record);
  TKeyComparer comparer(d.KeyLength, false);
  EXPECT_EQ(comparer.Compare(low.data(), full.data()), -1);
  EXPECT_EQ(comparer.Compare(full.data(), high.data()), -1);
}

TEST(IndexKeyTest, DescriptorMustMatchTheFields) {
  TRecordLayout layout = MakeLayout({{TypeInteger}});
  TIndexDescriptor d = FieldDescriptor(layout, 0, {1});
  EXPECT_TRUE(TKeyBuilder(layout, d, 0).IsConsistent());
  TIndexDescriptor too_short = d;
  // The computed length is 5, so a declared 4 is inconsistent.
  too_short.KeyLength = 4;
  EXPECT_FALSE(TKeyBuilder(layout, too_short, 0).IsConsistent());
  TIndexDescriptor missing_field = d;
  // The layout has only field 1, so field 2 cannot be keyed.
  missing_field.KeyFields[0] = 2;
  EXPECT_FALSE(TKeyBuilder(layout, missing_field, 0).IsConsistent());
}

TEST(IndexKeyTest, ComparisonIsBytewiseAndNegatedWhenDescending) {
  TBytes a = Bytes({0x01, 0x7F});
  TBytes b = Bytes({0x01, 0x80});
  EXPECT_EQ(TKeyComparer(2, false).Compare(a.data(), b.data()), -1);
  // Compare gives -1, 0 or 1 from a byte comparison over the key length, and a descending comparer
  // negates the sign, though equal keys still give 0.
  EXPECT_EQ(TKeyComparer(2, true).Compare(a.data(), b.data()), 1);
  EXPECT_EQ(TKeyComparer(2, true).Compare(a.data(), a.data()), 0);
}

}  // namespace
}  // namespace cairn
