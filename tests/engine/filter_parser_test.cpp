#include <gtest/gtest.h>

#include <string>

#include "engine/core/byte_order.h"
#include "engine/core/exception.h"
#include "engine/filter/expr_parser.h"
#include "engine/filter/filter_buffer.h"
#include "engine/filter/locate_filter.h"
#include "tests/engine/filter_test_support.h"

namespace cairn {
namespace {

using filter_test::FixtureLayout;
using filter_test::FromHex;
using filter_test::Hex;
using filter_test::Parse;
using filter_test::ParseError;
using filter_test::TBytes;

class FilterParserTest : public ::testing::Test {
 protected:
  TRecordLayout layout_ = FixtureLayout();
  TLayoutFieldList fields_{layout_};
  filter_test::TFormatSettingsGuard settings_guard_;
};

// Whole buffers, byte for byte, worked out from the buffer layout: header
// (version, total size, FFFF, 10, literal area offset), nodes in pre-order,
// literals in the order their nodes are written.
TEST_F(FilterParserTest, WritesTheBufferByteForByte) {
  struct Case {
    const char* text;
    TFilterOptions options;
    const char* hex;
  } cases[] = {
      {"[Priority] > 5",
       {},
       "00 00 3B 00 FF FF 0A 00 30 00 | 02 00 00 00 05 00 00 00 0C 00 18 00 |"
       "04 00 00 00 0D 00 00 00 02 00 00 00 | 05 00 00 00 0E 00 00 00 05 00 02 00 09 00 |"
       "50 72 69 6F 72 69 74 79 00 | 05 00"},
      // Date 12/31/2001 is day 730850 (000B26E2).
      {"[Remind date] <= '12/31/2001' and [Remind date] <> null",
       {},
       "00 00 6E 00 FF FF 0A 00 52 00 | 02 00 00 00 0A 00 00 00 0C 00 32 00 |"
       "02 00 00 00 08 00 00 00 18 00 24 00 | 04 00 00 00 0D 00 00 00 04 00 00 00 |"
       "05 00 00 00 0E 00 00 00 02 00 04 00 0C 00 | 01 00 00 00 02 00 00 00 3C 00 |"
       "04 00 00 00 0D 00 00 00 04 00 10 00 |"
       "52 65 6D 69 6E 64 20 64 61 74 65 00 | E2 26 0B 00 |"
       "52 65 6D 69 6E 64 20 64 61 74 65 00"},
      {"[User] = 'ann'", foCaseInsensitive,
       "00 00 3D 00 FF FF 0A 00 34 00 | 03 00 00 00 03 00 00 00 01 00 00 00 10 00 1C 00 |"
       "04 00 00 00 0D 00 00 00 05 00 00 00 | 05 00 00 00 0E 00 00 00 01 00 04 00 05 00 |"
       "55 73 65 72 00 | 61 6E 6E 00"},
      {"[User] = 'ann'",
       {},
       "00 00 39 00 FF FF 0A 00 30 00 | 02 00 00 00 03 00 00 00 0C 00 18 00 |"
       "04 00 00 00 0D 00 00 00 05 00 00 00 | 05 00 00 00 0E 00 00 00 01 00 04 00 05 00 |"
       "55 73 65 72 00 | 61 6E 6E 00"},
      {"[Title] = 'Pla*'",
       {},
       "00 00 3E 00 FF FF 0A 00 34 00 | 03 00 00 00 03 00 00 00 00 00 03 00 10 00 1C 00 |"
       "04 00 00 00 0D 00 00 00 01 00 00 00 | 05 00 00 00 0E 00 00 00 01 00 04 00 06 00 |"
       "54 69 74 6C 65 00 | 50 6C 61 00"},
      {"[Title] = 'Pla*'", foNoPartialCompare,
       "00 00 3B 00 FF FF 0A 00 30 00 | 02 00 00 00 03 00 00 00 0C 00 18 00 |"
       "04 00 00 00 0D 00 00 00 01 00 00 00 | 05 00 00 00 0E 00 00 00 01 00 05 00 06 00 |"
       "54 69 74 6C 65 00 | 50 6C 61 2A 00"},
      {"[Title] = ''",
       {},
       "00 00 37 00 FF FF 0A 00 30 00 | 02 00 00 00 03 00 00 00 0C 00 18 00 |"
       "04 00 00 00 0D 00 00 00 01 00 00 00 | 05 00 00 00 0E 00 00 00 01 00 01 00 06 00 |"
       "54 69 74 6C 65 00 | 00"},
      {"[Flag]",
       {},
       "00 00 37 00 FF FF 0A 00 30 00 | 02 00 00 00 03 00 00 00 0C 00 18 00 |"
       "04 00 00 00 0D 00 00 00 06 00 00 00 | 05 00 00 00 0E 00 00 00 04 00 02 00 05 00 |"
       "46 6C 61 67 00 | FF FF"},
      {"not [Flag]",
       {},
       "00 00 41 00 FF FF 0A 00 3A 00 | 01 00 00 00 09 00 00 00 0A 00 |"
       "02 00 00 00 03 00 00 00 16 00 22 00 | 04 00 00 00 0D 00 00 00 06 00 00 00 |"
       "05 00 00 00 0E 00 00 00 04 00 02 00 05 00 | 46 6C 61 67 00 | FF FF"},
      // 123.45 with 2 decimals is stored as 123452; 10 empty bytes follow.
      {"[Amount] = 123.45",
       {},
       "00 00 49 00 FF FF 0A 00 30 00 | 02 00 00 00 03 00 00 00 0C 00 18 00 |"
       "04 00 00 00 0D 00 00 00 07 00 00 00 | 05 00 00 00 0E 00 00 00 08 00 12 00 07 00 |"
       "41 6D 6F 75 6E 74 00 | 3C E2 01 00 00 00 00 00 | 00 00 00 00 00 00 00 00 00 00"},
      // 730850 * 86400000 + 13.5 hours = 63145488600000 as a double.
      {"[Stamp] >= '12/31/2001 13:30'",
       {},
       "00 00 3E 00 FF FF 0A 00 30 00 | 02 00 00 00 07 00 00 00 0C 00 18 00 |"
       "04 00 00 00 0D 00 00 00 08 00 00 00 | 05 00 00 00 0E 00 00 00 0B 00 08 00 06 00 |"
       "53 74 61 6D 70 00 | 00 E0 65 35 1A B7 CC 42"},
      {"[Title] > [User]",
       {},
       "00 00 39 00 FF FF 0A 00 2E 00 | 02 00 00 00 05 00 00 00 0C 00 18 00 |"
       "04 00 00 00 0D 00 00 00 01 00 00 00 | 04 00 00 00 0D 00 00 00 05 00 06 00 |"
       "54 69 74 6C 65 00 | 55 73 65 72 00"},
      {"null = [Title]",
       {},
       "00 00 26 00 FF FF 0A 00 20 00 | 01 00 00 00 01 00 00 00 0A 00 |"
       "04 00 00 00 0D 00 00 00 01 00 00 00 | 54 69 74 6C 65 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Hex(Parse(fields_, c.text, c.options)), Hex(FromHex(c.hex)));
  }
}

// Texts that must give the same buffer: operands swapped with the operator
// mirrored, keywords in any case, names in any case, numbers as quoted text,
// blanks, parentheses.
TEST_F(FilterParserTest, EquivalentTextsGiveTheSameBuffer) {
  struct Case {
    const char* text;
    const char* same_as;
    TFilterOptions options = {};
    TFilterOptions same_as_options = {};
  } cases[] = {
      {"5 < [Priority]", "[Priority] > 5"},
      {"5 > [Priority]", "[Priority] < 5"},
      {"5 <= [Priority]", "[Priority] >= 5"},
      {"5 >= [Priority]", "[Priority] <= 5"},
      {"5 <> [Priority]", "[Priority] <> 5"},
      {"'12/31/2001' >= [Date]", "[Date] <= '12/31/2001'"},
      {"[Priority] = '5'", "[Priority] = 5"},
      {"Priority=5", "[Priority] = 5"},
      {"\t[Priority]\n=\r5 ", "[Priority] = 5"},
      {"[priority] = 5", "[Priority] = 5"},
      {"[remind DATE] = NULL", "[Remind date] = null"},
      {"NOT Flag AND flag Or FLAG", "not [Flag] and [Flag] or [Flag]"},
      {"(([Flag]))", "[Flag]"},
      {"[Flag] = TRUE", "true = [Flag]"},
      {"[Flag] = 1", "[Flag] = True"},
      {"[Flag] = 'true'", "[Flag] = True"},
      {"[Flag] = 0", "[Flag] = false"},
      // AND binds tighter than OR; both join from left to right.
      {"[Flag] or [Flag] and [Flag] or [Flag]", "([Flag] or ([Flag] and [Flag])) or [Flag]"},
      // "*" alone is never a partial comparison.
      {"[Title] = '*'", "[Title] = '*'", {}, foNoPartialCompare},
      // Without a case-insensitive equality nor a partial length the string
      // comparison stays binary.
      {"[Title] = 'Pla'", "[Title] = 'Pla'", {}, foNoPartialCompare},
      // Ordering tests never become compare nodes.
      {"[User] > 'ann'", "[User] > 'ann'", foCaseInsensitive, {}},
      {"[User] > 'an*'", "[User] > 'an*'", {}, foNoPartialCompare},
      // A string field compared with a number compares with its text.
      {"[Title] = 5", "[Title] = '5'"},
      {"[Title] = True", "[Title] = '1'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Hex(Parse(fields_, c.text, c.options)),
              Hex(Parse(fields_, c.same_as, c.same_as_options)));
  }
}

TEST_F(FilterParserTest, TextEndsAtItsFirstZeroByte) {
  EXPECT_EQ(Hex(Parse(fields_, std::string("[Flag]\0 garbage ''", 18))),
            Hex(Parse(fields_, "[Flag]")));
}

// The buffer of "[field] op constant" composed from the layout: header,
// binary node (operands at 12 and 24), field node, constant node, the name
// and the data.
TBytes ComparisonBuffer(int op, int field_no, const std::string& name, int type,
                        const TBytes& data) {
  TBytes b(10 + 12 + 12 + 14);
  auto u16 = [&](size_t at, int v) { StoreU16(&b[at], static_cast<uint16_t>(v)); };
  auto u32 = [&](size_t at, int v) { StoreU32(&b[at], static_cast<uint32_t>(v)); };
  u16(4, 0xFFFF);
  u16(6, 10);
  u16(8, 48);
  u32(10, 2), u32(14, op), u16(18, 12), u16(20, 24);
  u32(22, 4), u32(26, 13), u16(30, field_no), u16(32, 0);
  u32(34, 5), u32(38, 14), u16(42, type), u16(44, static_cast<int>(data.size()));
  u16(46, static_cast<int>(name.size()) + 1);
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(0);
  b.insert(b.end(), data.begin(), data.end());
  u16(2, static_cast<int>(b.size()));
  return b;
}

// Each field type's constant: data type, size and data.
TEST_F(FilterParserTest, ConstantsTakeTheStorageFormOfTheirField) {
  struct Case {
    const char* text;
    int field_no;
    const char* name;
    int type;
    const char* data;
  } cases[] = {
      {"[Priority] = -32768", 2, "Priority", 5, "00 80"},
      {"[Priority] = 32767", 2, "Priority", 5, "FF 7F"},
      {"[Count] = -5", 9, "Count", 6, "FB FF FF FF"},
      {"[Count] = '$10'", 9, "Count", 6, "10 00 00 00"},
      {"[W] = 65535", 10, "W", 12, "FF FF"},
      {"[W] = 0", 10, "W", 12, "00 00"},
      {"[Flag] = True", 6, "Flag", 4, "01 00"},
      {"[Flag] = 'FALSE'", 6, "Flag", 4, "00 00"},
      {"[Flag] = 7", 6, "Flag", 4, "01 00"},
      {"[Date] = '1/1/0001'", 3, "Date", 2, "01 00 00 00"},
      {"[Amount] = -0.5", 7, "Amount", 8, "0A FE FF FF FF FF FF FF 00 00 00 00 00 00 00 00 00 00"},
      // Rounded half away from zero to the field's 2 decimals: 123.46 is
      // stored as 123462.
      {"[Amount] = 123.455", 7, "Amount", 8,
       "46 E2 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"[Title] = 'it''s'", 1, "Title", 1, "69 74 27 73 00"},
      {"[Title] = '*'", 1, "Title", 1, "2A 00"},
      // Trailing blanks stay: such a constant never equals a stored string.
      {"[Title] = 'Plan '", 1, "Title", 1, "50 6C 61 6E 20 00"},
      {"[Title] = 5-3", 1, "Title", 1, "35 2D 33 00"},
      {"[Title] = -", 1, "Title", 1, "2D 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Hex(Parse(fields_, c.text)),
              Hex(ComparisonBuffer(3, c.field_no, c.name, c.type, FromHex(c.data))));
  }
}

TEST_F(FilterParserTest, ConstantsAreReadWithTheProcessFormatSettings) {
  TFormatSettings& settings = TFormatSettings::Process();
  settings.decimal_separator = ',';
  settings.date_separator = '.';
  settings.short_date_format = "d.M.yyyy";
  TBytes date = {0xE2, 0x26, 0x0B, 0x00};
  EXPECT_EQ(Hex(Parse(fields_, "[Date] = '31.12.2001'")),
            Hex(ComparisonBuffer(3, 3, "Date", 2, date)));
  TBytes amount(18, 0);
  StoreI64(amount.data(), 123452);
  EXPECT_EQ(Hex(Parse(fields_, "[Amount] = '123,45'")),
            Hex(ComparisonBuffer(3, 7, "Amount", 8, amount)));
  EXPECT_EQ(ParseError<EConvertError>(fields_, "[Date] = '12/31/2001'"),
            "'12/31/2001' is not a valid date");
}

TEST_F(FilterParserTest, DatabaseErrorsCarryTheParserMessages) {
  struct Case {
    const char* text;
    const char* message;
    TFilterOptions options = {};
  } cases[] = {
      {"[Title] = 'abc", "Unterminated string constant"},
      {"[Title] = 'it''", "Unterminated string constant"},
      {"[Title = 'a'", "Unterminated field name"},
      {"[Flag] # 1", "Invalid filter expression character: '#'"},
      {"[Flag] and \"x\"", "Invalid filter expression character: '\"'"},
      {"[Priority] = ", "Expression expected but nothing found"},
      {"(", "Expression expected but nothing found"},
      {"", "Expression expected but nothing found"},
      {"[Priority] = )", "Expression expected but ')' found"},
      {"[Priority] = =", "Expression expected but '=' found"},
      {"[Flag] and <>", "Expression expected but '<>' found"},
      {"([Flag]", "')' expected but nothing found"},
      {"([Flag] [Flag])", "')' expected but '[Flag]' found"},
      {"([Priority] = 1 = 2)", "')' expected but '=' found"},
      {"([Title] = 'x' 'y')", "')' expected but ''y'' found"},
      {"[Flag] [Flag]", "Filter expression incorrectly terminated"},
      {"[Flag])", "Filter expression incorrectly terminated"},
      {"[Priority] = 1 = 2", "Filter expression incorrectly terminated"},
      // A second NOT is read as a field name.
      {"not not [Flag]", "Filter expression incorrectly terminated"},
      // A bare word runs over whole UTF-8 characters, wherever they stand.
      {"caf\xC3\xA9 = 1", "Field 'caf\xC3\xA9' not found"},
      {"\xD0\x98\xD0\xB4\xD0\xB5\xD1\x8F_2 = 1",
       "Field '\xD0\x98\xD0\xB4\xD0\xB5\xD1\x8F_2' not found"},
      {"\xE6\x97\xA5\xE6\x9C\xAC = 1", "Field '\xE6\x97\xA5\xE6\x9C\xAC' not found"},
      // A byte that starts no character ends it: caf, then another word.
      {"caf\xE9 = 1", "Filter expression incorrectly terminated"},
      {"[Nope] = 1", "Field 'Nope' not found"},
      {"[and] = 1", "Field 'and' not found"},
      {"[] = 1", "Field '' not found"},
      {"5 = 5", "Field '5' not found"},
      {"[Memo] = 'x'", "Field 'Memo' cannot be used in a filter expression"},
      {"[Priority] >= null", "NULL only allowed with '=' and '<>'"},
      {"null < [Priority]", "NULL only allowed with '=' and '<>'"},
      {"[Priority] = 32768", "Constant out of range"},
      {"[Priority] = -32769", "Constant out of range"},
      {"[W] = -1", "Constant out of range"},
      {"[W] = 65536", "Constant out of range"},
      {"[Title]", "Field 'Title' is not of type Boolean"},
      {"[Flag] and [Priority]", "Field 'Priority' is not of type Boolean"},
      {"5", "Incorrectly formed filter expression"},
      {"null", "Incorrectly formed filter expression"},
      {"[Flag] or 'x'", "Incorrectly formed filter expression"},
      {"not true", "Incorrectly formed filter expression"},
      // A condition has no value to compare.
      {"[Priority] = ([Flag] and [Flag])", "Incorrectly formed filter expression"},
      {"([Flag] or [Flag]) <> [Priority]", "Incorrectly formed filter expression"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseError<EDatabaseError>(fields_, c.text, c.options), c.message);
  }
}

TEST_F(FilterParserTest, ConversionErrorsCarryTheRuntimeMessages) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"[Priority] = 'x'", "'x' is not a valid integer value"},
      {"[Priority] = 1.5", "'1.5' is not a valid integer value"},
      {"[Count] = 5-3", "'5-3' is not a valid integer value"},
      {"[Count] = 3000000000", "'3000000000' is not a valid integer value"},
      {"[Amount] = 'x'", "'x' is not a valid floating point value"},
      {"[Date] = '2/30/2001'", "'2/30/2001' is not a valid date"},
      {"[Stamp] = 'noon'", "'noon' is not a valid date and time"},
      {"[Flag] = 'yes'", "'yes' is not a valid boolean value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseError<EConvertError>(fields_, c.text), c.message);
  }
}

// The words AND, OR, NOT, NULL, True and False are keywords only as bare
// words; in brackets they name fields.
TEST(FilterParserKeywordTest, NamesInBracketsAreNeverKeywords) {
  TRecordLayout layout = filter_test::MakeFilterLayout(
      {{"and", TypeBoolean}, {"null", TypeSmallInt}, {"Flag", TypeBoolean}});
  TLayoutFieldList fields(layout);
  TBytes both = Parse(fields, "[and] and [Flag]");
  EXPECT_EQ(FilterNodeClassAt(&both[10]), 2u);
  EXPECT_EQ(FilterNodeOperatorAt(&both[10]), 10u);
  // Its left operand (at 12) tests field 1, "and", for true.
  EXPECT_EQ(FilterNodeOperatorAt(&both[10 + 12]), 3u);
  EXPECT_EQ(FilterNodeOperandAt(&both[10 + 24], kFieldNumberOperand), 1);
  // [null] = 1 compares the field; bare null is the null constant, whose
  // text names no field when it stands on the left.
  EXPECT_EQ(Hex(Parse(fields, "[null] = 1")), Hex(ComparisonBuffer(3, 2, "null", 5, TBytes{1, 0})));
  EXPECT_EQ(ParseError<EDatabaseError>(fields, "null = 1"), "Field '' not found");
  EXPECT_EQ(ParseError<EDatabaseError>(fields, "[Flag] and"),
            "Expression expected but nothing found");
}

// A field the table surfaces but that is no data field (a calculated or
// lookup field) cannot be filtered on.
TEST(FilterParserKeywordTest, OnlyDataFieldsCanBeFiltered) {
  struct TCalculatedFields : TFilterFieldList {
    std::optional<TFilterField> FindField(std::string_view name) const override {
      if (name != "Total") return std::nullopt;
      TFilterField field;
      field.Name = "Total";
      field.FieldNo = 1;
      field.FieldType = TypeInteger;
      field.IsDataField = false;
      return field;
    }
  } fields;
  EXPECT_EQ(ParseError<EDatabaseError>(fields, "[Total] = 1"),
            "Field 'Total' cannot be used in a filter expression");
}

TEST_F(FilterParserTest, StringConstantsKeep255Characters) {
  // A literal keeps its first 256 characters; the constant the first 255.
  std::string a300(300, 'a');
  TBytes constant = Parse(fields_, "[Title] = '" + a300 + "'");
  TBytes expected(255, 'a');
  expected.push_back(0);
  EXPECT_EQ(Hex(constant), Hex(ComparisonBuffer(3, 1, "Title", 1, expected)));
  // 255 characters and "*" make 256: a prefix of 255 characters.
  TBytes partial = Parse(fields_, "[Title] = '" + std::string(255, 'a') + "*'");
  ASSERT_EQ(partial.size(), 10 + 16 + 12 + 14 + 6 + 256u);
  EXPECT_EQ(FilterNodeClassAt(&partial[10]), 3u);
  EXPECT_EQ(FilterNodeOperandAt(&partial[10], kComparePartialOperand), 255);
  // 300 characters and "*": the "*" is beyond the kept characters.
  TBytes cut = Parse(fields_, "[Title] = '" + a300 + "*'");
  EXPECT_EQ(FilterNodeClassAt(&cut[10]), 2u);
}

// Every offset and the total size are 16-bit: a buffer above 65,535 bytes is
// refused. Each "[Title] = 'S'" term costs 45 + len(S) bytes (binary, field
// and constant nodes, "Title" and S with their zero bytes), each OR 12, the
// header 10: 211 terms with 53,510 characters in all make exactly 65,535.
TEST_F(FilterParserTest, BufferAbove65535BytesIsRefused) {
  auto filter = [](int last_length) {
    std::string text;
    for (int i = 0; i < 211; ++i) {
      int length = i < 209 ? 255 : i == 209 ? 200 : last_length;
      if (i > 0) text += " or ";
      text += "[Title] = '" + std::string(static_cast<size_t>(length), 'a') + "'";
    }
    return text;
  };
  TBytes largest = Parse(fields_, filter(15));
  ASSERT_EQ(largest.size(), 65535u);
  EXPECT_EQ(LoadU16(&largest[2]), 65535);
  EXPECT_EQ(ParseError<EDatabaseError>(fields_, filter(16)), "Filter expression too long");
  // Far beyond: many short terms.
  std::string many = "[Flag]";
  for (int i = 0; i < 20000; ++i)
    many += " and [Flag]";
  EXPECT_EQ(ParseError<EDatabaseError>(fields_, many), "Filter expression too long");
}

TEST_F(FilterParserTest, NestingIsBounded) {
  auto nested = [](int depth) {
    return std::string(static_cast<size_t>(depth), '(') + "[Flag]" +
           std::string(static_cast<size_t>(depth), ')');
  };
  EXPECT_EQ(Hex(Parse(fields_, nested(kMaxFilterNesting))), Hex(Parse(fields_, "[Flag]")));
  EXPECT_EQ(ParseError<EDatabaseError>(fields_, nested(kMaxFilterNesting + 1)),
            "Filter expression nested too deeply");
  // Depth counts open parentheses, not all parentheses of the text.
  std::string siblings = "[Flag]";
  for (int i = 0; i < kMaxFilterNesting + 10; ++i)
    siblings += " and ([Flag])";
  EXPECT_EQ(ParseError<EDatabaseError>(fields_, siblings), "");
}

// The locate's tree: equalities joined by AND from left to right, "*" never
// special, the last string compared as a prefix for a partial key.
TEST_F(FilterParserTest, LocateBuildsTheTreeWithoutText) {
  struct Case {
    std::vector<TLocateKey> keys;
    bool case_insensitive;
    bool partial;
    const char* text;
    TFilterOptions options;
  } cases[] = {
      {{{"User", std::string("ann")}, {"Title", std::string("Pla")}},
       true,
       true,
       "[User] = 'ann' and [Title] = 'Pla*'",
       foCaseInsensitive},
      {{{"Title", std::string("Pla*")}}, false, false, "[Title] = 'Pla*'", foNoPartialCompare},
      {{{"Title", std::string("Pla")}}, false, true, "[Title] = 'Pla*'", {}},
      {{{"Priority", int64_t{3}}, {"Remind date", TFilterValue{}}, {"Flag", int64_t{1}}},
       false,
       true,
       "[Priority] = 3 and [Remind date] = null and [Flag] = true",
       {}},
      // A date value is the runtime's date-time: 37256 is 12/31/2001.
      {{{"Date", 37256.0}, {"Stamp", 37256.5625}},
       false,
       false,
       "[Date] = '12/31/2001' and [Stamp] = '12/31/2001 13:30'",
       {}},
      {{{"Title", std::string("")}}, true, true, "[Title] = ''", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Hex(BuildLocateFilter(fields_, c.keys, c.case_insensitive, c.partial)),
              Hex(Parse(fields_, c.text, c.options)));
  }
  EXPECT_THROW(BuildLocateFilter(fields_, {{"Nope", int64_t{1}}}, false, false), EDatabaseError);
}

}  // namespace
}  // namespace cairn
