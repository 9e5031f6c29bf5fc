/*
 * Checks how parsed filters pass or reject records. TRecordBuilder fills the fixture layout field
 * by field to make four records, R1 to R4. Compile runs expression text through TExprParser and
 * hands the resulting buffer to TFilter::FromBuffer, which binds it to a layout. Each expected
 * result is a string with one '1' or '0' per record. Most cases are checked both through
 * TFilter::Test and through TCompiledFilter, so the two evaluation paths must agree. Further tests
 * cover the raw string comparison, binding fields by name, rejecting malformed buffers, callback
 * filters and deep copies.
 */
#include "engine/filter/filter_eval.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/core/date_time.h"
#include "engine/core/file_session.h"
#include "engine/files/record_header.h"
#include "engine/filter/compiled_filter.h"
#include "engine/filter/expr_parser.h"
#include "engine/filter/filter.h"
#include "tests/engine/filter_test_support.h"

namespace cairn {
namespace {

using filter_test::TBytes;
using namespace filter_test;  // field numbers of the fixture

// FromBuffer takes this name for its errors; the binding and malformed-buffer tests check that it
// appears in the message.
const char kFileName[] = "/data/log.DAT";

// Builds a stored record field by field through TRecordLayout::SetField.
class TRecordBuilder {
 public:
  explicit TRecordBuilder(const TRecordLayout& layout)
      : layout_(layout), bytes_(static_cast<size_t>(layout.RecordSize()), 0) {}

  // The buffer is zero-filled and at most PhysSize - 1 bytes of text are copied, so the last byte
  // always stays 0 as a terminator. Longer text is cut.
  TRecordBuilder& Text(int field, const std::string& text) {
    TBytes value(layout_.Field(field).PhysSize, 0);
    std::memcpy(value.data(), text.data(), std::min(text.size(), value.size() - 1));
    return Set(field, value);
  }
  // Only the low 16 bits are kept, as unsigned, which lets the test store 65535 in the word field
  // W.
  TRecordBuilder& I16(int field, int v) {
    TBytes value(2);
    StoreU16(value.data(), static_cast<uint16_t>(v));
    return Set(field, value);
  }
  TRecordBuilder& I32(int field, int32_t v) {
    TBytes value(4);
    StoreI32(value.data(), v);
    return Set(field, value);
  }
  TRecordBuilder& Date(int field, int year, int month, int day) {
    return I32(field, EncodeDayNumber(year, month, day));
  }
  // The time of day is passed in milliseconds, (hour * 60 + minute) * 60000; for example 12:00
  // gives 720 * 60000 = 43,200,000.
  TRecordBuilder& Stamp(int field, int year, int month, int day, int hour, int minute) {
    TBytes value(8);
    StoreDouble(value.data(),
                ToTimeStamp(EncodeDayNumber(year, month, day), (hour * 60 + minute) * 60000));
    return Set(field, value);
  }
  // The caller passes the already-stored 64-bit value; the builder does no scaling or conversion.
  TRecordBuilder& Bcd(int field, int64_t stored) {
    TBytes value(8);
    StoreI64(value.data(), stored);
    return Set(field, value);
  }
  // This writes straight into the record at kRecordIDOffset, bypassing SetField; the
  // auto-increment field in OtherTypesCompareByTheirOwnRules reads its value from there.
  TRecordBuilder& RecordID(int32_t id) {
    StoreI32(&bytes_[kRecordIDOffset], id);
    return *this;
  }
  TBytes Bytes() const { return bytes_; }

 private:
  // Fields never passed through here keep the zero bytes the constructor wrote, and the test cases
  // treat such fields as null.
  TRecordBuilder& Set(int field, const TBytes& value) {
    layout_.SetField(bytes_.data(), field, value.data());
    return *this;
  }

  // This is a reference, so a builder must not outlive the layout it was given.
  const TRecordLayout& layout_;
  TBytes bytes_;
};

// TLayoutFieldList gives the parser the layout's field names. The parser writes a buffer of
// DataSize bytes, and FromBuffer checks that buffer and builds a tree from it for the same layout.
std::unique_ptr<TFilter> Compile(const TRecordLayout& layout, const std::string& text,
                                 TFilterOptions options = {}) {
  TLayoutFieldList fields(layout);
  TExprParser parser(fields, text, options);
  // The parser and its buffer go before the filter is used.
  return TFilter::FromBuffer(parser.FilterData().data(), parser.DataSize(), layout, kFileName);
}

// "1" or "0" per record: whether it passes.
std::string Passes(const TFilter& filter, const std::vector<TBytes>& records) {
  std::string result;
  // Record numbers start at 1, which is what the callback test expects to be asked with.
  for (size_t i = 0; i < records.size(); ++i)
    result += filter.Test(records[i].data(), static_cast<int32_t>(i + 1)) ? '1' : '0';
  return result;
}

// The same, through the compiled form a record scan uses.
std::string CompiledPasses(const TFilter& filter, const TRecordLayout& layout,
                           const std::vector<TBytes>& records) {
  // The compiled form is built from the filter's tree and the layout; its Test takes no record
  // number.
  TCompiledFilter compiled(*filter.Root(), layout);
  std::string result;
  for (const TBytes& record : records)
    result += compiled.Test(record.data()) ? '1' : '0';
  return result;
}

// Members are built in declaration order, so layout_ exists before the constructor body uses it to
// build records_.
class FilterEvalTest : public ::testing::Test {
 protected:
  // The records leave different fields unset. R2 has no Priority or Remind date. R3 has no Date,
  // Flag, Amount or Stamp. These gaps are what the null cases below depend on.
  FilterEvalTest() {
    // R1..R4; null where a field is not set.
    records_.push_back(TRecordBuilder(layout_)
                           .Text(kTitle, "Plan")
                           .I16(kPriority, 3)
                           .Date(kDate, 2001, 12, 1)
                           .Date(kRemindDate, 2001, 12, 31)
                           .Text(kUser, "Ann")
                           .I16(kFlag, 1)
                           .Bcd(kAmount, 123452)  // 123.45
                           .Stamp(kStamp, 2001, 12, 31, 0, 0)
                           .I32(kCount, 10)
                           .I16(kW, 7)
                           .Bytes());
    records_.push_back(TRecordBuilder(layout_)
                           .Text(kTitle, "Plans")
                           .Date(kDate, 2002, 1, 5)
                           .Text(kUser, "ANN")
                           .I16(kFlag, 0)
                           .Bcd(kAmount, -502)  // -0.5
                           .Stamp(kStamp, 2001, 12, 31, 12, 0)
                           .I32(kCount, -1)
                           .I16(kW, 0)
                           .Bytes());
    // W gets the largest value a word can hold, which the [W] < 65535 case needs.
    records_.push_back(TRecordBuilder(layout_)
                           .Text(kTitle, "   ")  // blanks only: stored as null
                           .I16(kPriority, 5)
                           .Date(kRemindDate, 2002, 1, 1)
                           .Text(kUser, "bob")
                           .I32(kCount, 0)
                           .I16(kW, 65535)
                           .Bytes());
    // R4's remind date is one day before its own date, and its stamp falls late on 12/30; several
    // date-against-timestamp cases turn on these values.
    records_.push_back(TRecordBuilder(layout_)
                           .Text(kTitle, "Pl")
                           .I16(kPriority, 3)
                           .Date(kDate, 2001, 12, 31)
                           .Date(kRemindDate, 2001, 12, 30)
                           .Text(kUser, "ann")
                           .I16(kFlag, 1)
                           .Bcd(kAmount, 7002)  // 7.00
                           .Stamp(kStamp, 2001, 12, 30, 23, 59)
                           .I32(kCount, 7)
                           .I16(kW, 7)
                           .Bytes());
  }

  TEngineScope engine_;
  TRecordLayout layout_ = FixtureLayout();
  std::vector<TBytes> records_;
};

TEST_F(FilterEvalTest, RecordsPassAsTheirStoredValuesCompare) {
  // An omitted options member defaults to no options, so most cases give only text and expected
  // result.
  struct Case {
    const char* text;
    const char* passes;  // R1 R2 R3 R4
    TFilterOptions options = {};
  } cases[] = {
      // The empty constant is null, and so is every empty stored string.
      {"[Title] = ''", "0010"},
      {"[Title] <> ''", "1101"},
      {"[Title] > ''", "1101"},
      {"[Title] = null", "0010"},
      {"[Remind date] <> null", "1011"},
      // Ordering tests read a null field as its zero bytes: day 0, "", 0.
      {"[Remind date] <= '12/31/2001'", "1101"},
      {"[Remind date] <= '12/31/2001' and [Remind date] <> null", "1001"},
      {"[Title] < 'A'", "0010"},
      {"[Priority] < 4", "1101"},
      {"[Amount] <= 0", "0110"},
      // Equality tells null from a value.
      {"[Priority] = 3", "1001"},
      {"[Priority] <> 3", "0110"},
      {"not ([Priority] = 3)", "0110"},
      {"[Date] = '12/31/2001'", "0001"},
      // Case-insensitive equality; ordering stays case-sensitive.
      {"[User] = 'ann'", "1101", foCaseInsensitive},
      {"[User] = 'ann'", "0001"},
      {"[User] <> 'ann'", "0010", foCaseInsensitive},
      {"[User] > 'ann'", "0010", foCaseInsensitive},
      {"[User] < 'ann'", "1100", foCaseInsensitive},
      // Partial comparison: a prefix of the constant's length.
      {"[Title] = 'Pla*'", "1100"},
      {"[Title] <> 'Pla*'", "0011"},
      {"[Title] = 'pla*'", "1100", foCaseInsensitive},
      {"[Title] = 'pla*'", "0000"},
      {"[Title] = 'Pla*'", "0000", foNoPartialCompare},
      {"[Title] = 'Plan'", "1000"},
      {"[Title] = 'Plan '", "0000"},
      {"[Title] > [User]", "1100"},
      // Dates against timestamps: the day number times 86,400,000.
      {"[Remind date] = [Stamp]", "1000"},
      {"[Stamp] > [Remind date]", "0101"},
      {"[Date] >= [Stamp]", "0111"},
      {"[Stamp] < '12/31/2001 12:00'", "1011"},
      {"[Stamp] = '12/31/2001 12:00'", "0100"},
      // BCD as currency, against constants and other numeric fields.
      {"[Amount] > 100", "1000"},
      {"[Amount] = 123.45", "1000"},
      {"[Amount] = 123.454", "1000"},
      {"[Amount] < 0", "0100"},
      {"[Amount] = 7", "0001"},
      {"[Amount] > [Priority]", "1001"},
      {"[Amount] = [W]", "0001"},
      {"[Count] = [W]", "0001"},
      {"[Count] < [Priority]", "0110"},
      {"[W] >= 7", "1011"},
      {"[W] < 65535", "1101"},
      {"[Count] > -1", "1011"},
      {"[Count] <= 0", "0110"},
      {"[Priority] >= 3 and [Priority] <= 3", "1001"},
      {"[Date] < '1/1/2002' or [Priority] > 4", "1011"},
      // Booleans: equal when both are 0 or both are not 0; no ordering.
      {"[Flag]", "1001"},
      {"not [Flag]", "0110"},
      {"[Flag] = False", "0100"},
      {"[Flag] <> True", "0110"},
      {"[Flag] = [Flag]", "1111"},
      {"[Flag] > [Flag]", "0000"},
      {"[Flag] >= False", "0000"},
      // AND and OR.
      {"[User] = 'bob' or [Title] = 'Pl'", "0011"},
      {"[Priority] = 3 and [Flag]", "1001"},
      {"[Priority] = 3 and not [Flag] or [W] = 0", "0100"},
      {"not ([User] = 'bob' or [Priority] = 3)", "0100"},
      {"[Memo] = null", "1111"},
  };
  // For example, "[Remind date] <= '12/31/2001'" gives "1101". R1 is equal and passes. R2 is null,
  // is read as day 0, and passes. R3, on 1/1/2002, fails. R4, on 12/30, passes. Likewise "[User] <
  // 'ann'" with foCaseInsensitive gives "1100", because ordering uses bytes: 'A' (0x41) sorts
  // before 'a', "ann" is equal rather than less, and "bob" sorts after.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::unique_ptr<TFilter> filter = Compile(layout_, c.text, c.options);
    EXPECT_EQ(Passes(*filter, records_), c.passes);
    // Both paths must give the same string, so a change to one evaluator that the other does not
    // share shows up here.
    EXPECT_EQ(CompiledPasses(*filter, layout_, records_), c.passes);
  }
}

// DirectTests counts the comparisons the compiled filter reads straight from the record bytes. A
// NOT around a direct comparison still leaves it direct. In the mixed AND, only one of the two
// comparisons counts, as the expected value of 1 shows.
TEST_F(FilterEvalTest, ScansTestStoredNumbersDatesAndBlanksStraightFromTheRecord) {
  struct Case {
    const char* text;
    int direct;
  } cases[] = {
      {"[Remind date] <= '12/31/2001' and [Remind date] <> null", 2},
      {"not ([Priority] = 3) or [W] >= 7", 2},
      // Other types, and fields against fields, take the general evaluation.
      {"[Title] = 'Pla*'", 0},
      {"[Amount] > 100 and [Count] > -1", 1},
      {"[Count] < [Priority]", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::unique_ptr<TFilter> filter = Compile(layout_, c.text);
    EXPECT_EQ(TCompiledFilter(*filter->Root(), layout_).DirectTests(), c.direct);
  }
}

// Starts from R4, whose stored title is "Pl".
TEST_F(FilterEvalTest, BytesAfterAStoredStringsTerminatorDoNotCount) {
  TBytes record = records_[3];  // Title "Pl"
  const TFieldDescriptor& title = layout_.Field(kTitle);
  // Puts "xyz" inside the Title field past the stored terminator. Both the exact and the partial
  // comparison must still pass, so comparison stops at the zero byte.
  std::memcpy(&record[title.Offset + 1 + 3], "xyz", 3);
  EXPECT_EQ(Passes(*Compile(layout_, "[Title] = 'Pl'"), {record}), "1");
  EXPECT_EQ(Passes(*Compile(layout_, "[Title] = 'Pl*'"), {record}), "1");
}

// A 255-character constant is 256 bytes with its zero: kept whole, it is
// longer than any stored string and sorts after one of 250 equal characters.
TEST_F(FilterEvalTest, ConstantsOf255CharactersCompareWhole) {
  // Each record has one 250-character string field. R1 holds 250 'a' characters and R2 holds "b".
  TRecordLayout layout = MakeFilterLayout({{"Long", TypeString, 250}});
  std::vector<TBytes> records = {TRecordBuilder(layout).Text(1, std::string(250, 'a')).Bytes(),
                                 TRecordBuilder(layout).Text(1, "b").Bytes()};
  std::string a255(255, 'a');
  // R1's 250 equal characters end before the 255 of the constant, so R1 sorts first and passes
  // "<". "b" sorts after any run of 'a' and fails.
  EXPECT_EQ(Passes(*Compile(layout, "[Long] < '" + a255 + "'"), records), "10");
  EXPECT_EQ(Passes(*Compile(layout, "[Long] > '" + a255 + "'"), records), "01");
  EXPECT_EQ(Passes(*Compile(layout, "[Long] = '" + a255 + "'"), records), "00");
  EXPECT_EQ(Passes(*Compile(layout, "[Long] = '" + std::string(250, 'a') + "'"), records), "10");
  // The partial form compares only the 250 characters before the '*', so it matches R1 exactly as
  // the plain 250-character constant does.
  EXPECT_EQ(Passes(*Compile(layout, "[Long] = '" + std::string(250, 'a') + "*'"), records), "10");
}

TEST_F(FilterEvalTest, OtherTypesCompareByTheirOwnRules) {
  TRecordLayout layout = MakeFilterLayout({{"ID", TypeInteger, 0, 0, SubAutoInc},
                                           {"LW", TypeLongWord},
                                           {"Tm", TypeTime},
                                           {"F", TypeFloat}});
  TBytes float_value(8);
  StoreDouble(float_value.data(), 2.5);
  // Field 3 receives 13 * 3600000 milliseconds, which is 13:00. So "> '12:59:59'" passes, and "<
  // '1:00 PM'" fails because the value is equal, not less.
  TBytes record = TRecordBuilder(layout).RecordID(7).I32(2, 5).I32(3, 13 * 3600000).Bytes();
  // The builder has no float setter, so the 8-byte double goes in through SetField directly.
  layout.SetField(record.data(), 4, float_value.data());
  struct Case {
    const char* text;
    const char* passes;
  } cases[] = {
      // The auto-increment field is the record ID and never null.
      {"[ID] = 7", "1"},
      {"[ID] <> null", "1"},
      // A long word gets an integer constant, a pair no comparison takes.
      {"[LW] = 5", "0"},
      {"[LW] <> 5", "0"},
      {"[LW] = null", "0"},
      {"[Tm] > '12:59:59'", "1"},
      {"[Tm] < '1:00 PM'", "0"},
      {"[F] > 2.49", "1"},
      {"[F] = [ID]", "0"},
      {"[F] < [ID]", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Passes(*Compile(layout, c.text), {record}), c.passes);
  }
}

// Sizes include each terminator (strlen + 1). The last argument is the partial length, where 0
// means a whole comparison.
TEST(FilterStringCompareTest, ComparesBytesUpToTheLongerStringOrThePartialLength) {
  auto compare = [](const char* a, const char* b, bool case_insensitive, size_t partial) {
    return CompareFilterStrings(reinterpret_cast<const uint8_t*>(a), std::strlen(a) + 1,
                                reinterpret_cast<const uint8_t*>(b), std::strlen(b) + 1,
                                case_insensitive, partial);
  };
  EXPECT_LT(compare("Pl", "Pla", false, 0), 0);
  EXPECT_GT(compare("Pla", "Pl", false, 0), 0);
  // With partial length 3, only "Pla" of "Plan" is compared, so the two strings are equal.
  EXPECT_EQ(compare("Plan", "Pla", false, 3), 0);
  // Within the partial length, "Pl" ends with its zero byte where "Pla" has 'a', and 0 sorts
  // first.
  EXPECT_LT(compare("Pl", "Pla", false, 3), 0);
  EXPECT_LT(compare("ANN", "ann", false, 0), 0);
  EXPECT_EQ(compare("ANN", "ann", true, 0), 0);
  // Only ASCII letters fold; bytes compare unsigned.
  EXPECT_NE(compare("\xE9", "\xC9", true, 0), 0);
  // 0xE9 sorts after 'z' (0x7A) only because bytes compare as unsigned.
  EXPECT_GT(compare("\xE9", "z", false, 0), 0);
  // A string without its zero byte ends at its size.
  const uint8_t unterminated[] = {'a', 'b'};
  const uint8_t ab[] = {'a', 'b', 0};
  EXPECT_EQ(CompareFilterStrings(unterminated, 2, ab, 3, false, 0), 0);
}

// Filters bind fields by name, ignoring case; the number in the buffer is
// the parsing table's and is not used.
TEST_F(FilterEvalTest, FieldsAreBoundByName) {
  // The parser is built over the fixture, where User is field 5, but the buffer is bound to a
  // layout where USER is field 1.
  TLayoutFieldList fields(layout_);
  TExprParser parser(fields, "[user] = 'bob'", {});
  TRecordLayout other = MakeFilterLayout({{"USER", TypeString, 20}, {"Title", TypeString, 10}});
  auto filter =
      TFilter::FromBuffer(parser.FilterData().data(), parser.DataSize(), other, kFileName);
  // The tree's field node takes its number from the layout it was bound to, not from the buffer.
  EXPECT_EQ(filter->Root()->Left->FieldNo, 1);
  EXPECT_EQ(Passes(*filter, {TRecordBuilder(other).Text(1, "bob").Text(2, "x").Bytes(),
                             TRecordBuilder(other).Text(1, "x").Text(2, "bob").Bytes()}),
            "10");
  // The error message names the field "User", the parser table's spelling, although the expression
  // text was written as "[user]".
  TRecordLayout without = MakeFilterLayout({{"Title", TypeString, 10}});
  try {
    TFilter::FromBuffer(parser.FilterData().data(), parser.DataSize(), without, kFileName);
    ADD_FAILURE() << "nothing raised";
  } catch (const ECairnEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), kErrInvalidField);
    EXPECT_EQ(e.Message(),
              "Cairn Engine Error # 9985 Invalid field number or name User specified for data "
              "file /data/log.DAT");
  }
}

// Buffers the parser never writes are refused with 10051, whatever they hold.
TEST_F(FilterEvalTest, MalformedBuffersAreRefused) {
  // Each `at` below is 10 plus a node's offset within the node area plus the offset of a member
  // within that node. So 10 + 36 + 10 is the size member of the constant node.
  TLayoutFieldList fields(layout_);
  // AND @0 (12), equal @12 (12), field @24 (12), constant @36 (14), is-not-blank
  // @50 (10), field @60 (12); literals from 82.
  TBytes good = TExprParser(fields, "[Remind date] <= '12/31/2001' and [Remind date] <> null", {})
                    .FilterData();
  // The offsets in the cases hold only for this exact 110-byte buffer; if the parser's output
  // changes, this assertion fails first.
  ASSERT_EQ(good.size(), 110u);
  struct Case {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;  // little-endian value written at `at`
    size_t size;                 // bytes handed over
  } cases[] = {
      {"shorter than the header", {}, {}, 9},
      {"shorter than its total size", {}, {}, 109},
      {"version", {}, {1, 0}, 110},
      {"node area elsewhere", 6, {12, 0}, 110},
      {"literal area past the end", 8, {111, 0}, 110},
      {"operand pointing at its parent", 10 + 0 + 8, {0, 0}, 110},
      {"operand pointing back", 10 + 12 + 8, {12, 0}, 110},
      {"operand reached twice", 10 + 0 + 10, {12, 0}, 110},
      {"operand past the node area", 10 + 50 + 8, {70, 0}, 110},
      {"unknown class", 10 + 0, {7, 0, 0, 0}, 110},
      {"AND as a comparison operand", 10 + 12 + 4, {10, 0, 0, 0}, 110},
      {"unknown operator", 10 + 50 + 4, {12, 0, 0, 0}, 110},
      {"constant size above 256", 10 + 36 + 10, {0x01, 0x01}, 110},
      {"constant data past the end", 10 + 36 + 12, {200, 0}, 110},
      {"name without its zero byte", 109, {'x'}, 110},
      {"field where a condition belongs", 10 + 0 + 8, {24, 0}, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBytes bad = good;
    // Each case patches a fresh copy of the good buffer. Cases with no bytes only hand over fewer
    // bytes than the buffer holds.
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<ptrdiff_t>(c.at));
    try {
      TFilter::FromBuffer(bad.data(), c.size, layout_, kFileName);
      ADD_FAILURE() << "nothing raised";
    } catch (const ECairnEngineError& e) {
      EXPECT_EQ(e.ErrorCode(), kErrInvalidFilterExpression);
      EXPECT_NE(e.Message().find(kFileName), std::string::npos);
    }
  }
  // The unpatched buffer still loads and gives the same "1001" as the table's case, so each
  // refusal comes from its patch alone.
  EXPECT_EQ(Passes(*TFilter::FromBuffer(good.data(), good.size(), layout_, kFileName), records_),
            "1001");
}

TEST_F(FilterEvalTest, CallbackFiltersAskTheCallback) {
  std::vector<int32_t> asked;
  // The callback logs every record number it is asked about and passes records whose Priority is
  // set, which rejects only R2.
  auto filter = TFilter::FromCallback(layout_, [&](const uint8_t* record, int32_t record_no) {
    asked.push_back(record_no);
    return layout_.HasValue(record, kPriority);
  });
  EXPECT_TRUE(filter->IsCallback());
  // The filter reports kLevelScan at once, before any level computation.
  EXPECT_EQ(filter->Level(), kLevelScan);
  EXPECT_EQ(Passes(*filter, records_), "1011");
  EXPECT_EQ(asked, (std::vector<int32_t>{1, 2, 3, 4}));
  // The copy keeps the callback and gives the same answers.
  EXPECT_EQ(Passes(*filter->Copy(), records_), "1011");
}

// A copy owns a tree of its own: it outlives the filter it was made from.
TEST_F(FilterEvalTest, CopiesAreDeep) {
  // Only R1 passes: R4 also has priority 3, but its "Pl" is shorter than the prefix "Pla".
  auto source = Compile(layout_, "[Priority] = 3 and [Title] = 'Pla*'");
  auto copy = source->Copy();
  EXPECT_NE(copy->Root()->Left.get(), source->Root()->Left.get());
  // Destroying the source before the copy is used shows that the copy shares no nodes with it.
  source.reset();
  EXPECT_EQ(Passes(*copy, records_), "1000");
}

}  // namespace
}  // namespace cairn
