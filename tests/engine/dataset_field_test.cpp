// Fields: reading and writing each type in each form, the conversion errors,
// finding fields by name, field and index definitions, and TVariant.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/date_time.h"
#include "engine/core/format_settings.h"
#include "engine/dataset/db_errors.h"
#include "engine/dataset/field.h"
#include "engine/dataset/value_text.h"
#include "tests/engine/memory_dataset.h"

namespace cairn::test {
namespace {

// Day number for 31 December 2001; as a date value it reads back as 37256.
const int32_t kNewYearsEve2001 = EncodeDayNumber(2001, 12, 31);
// Milliseconds since midnight, 47,109,000.
constexpr int32_t kFivePastOne = ((13 * 60 + 5) * 60 + 9) * 1000;  // 13:05:09
// Milliseconds since midnight for 6:30, 23,400,000.
constexpr int32_t kHalfPastSix = (6 * 60 + 30) * 60 * 1000;

// 18 columns, one per field type, plus a second string Y, a null integer NI and a null memo NM.
// The string size is 10, the bytes size 3 and the BCD size 2.
std::vector<TColumn> AllTypes() {
  return {{"S", ftString, 10}, {"Y", ftString, 10}, {"SI", ftSmallint}, {"I", ftInteger},
          {"W", ftWord},       {"L", ftLargeint},   {"B", ftBoolean},   {"F", ftFloat},
          {"C", ftCurrency},   {"N", ftBCD, 2},     {"D", ftDate},      {"T", ftTime},
          {"DT", ftDateTime},  {"BY", ftBytes, 3},  {"M", ftMemo},      {"NI", ftInteger},
          {"NM", ftMemo},      {"A", ftAutoInc}};
}

// Fixture with one row holding every type, opened in browse state.
class DataSetFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved because a test changes the process-wide formats; TearDown restores them so later tests
    // see the defaults.
    saved_formats_ = TFormatSettings::Process();
    // Values go in column order. NI and NM get null variants, and DT combines the day with 6:30.
    ds_.AddRow({"42", "yes", -7, 123456, 65535, int64_t{5000000000}, 1, 2.5, 1234.5,
                TVariant::Currency(123400), kNewYearsEve2001, kFivePastOne,
                ToTimeStamp(kNewYearsEve2001, kHalfPastSix), "abc", "hello", TVariant(), TVariant(),
                5});
    ds_.Open();
  }
  void TearDown() override { TFormatSettings::Process() = saved_formats_; }

  TField& F(const char* name) { return ds_.FieldByName(name); }
  static std::string What(const std::function<void()>& action) {
    try {
      action();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no error";
  }

  TFormatSettings saved_formats_;
  TMemoryDataSet ds_{AllTypes()};
};

TEST_F(DataSetFieldTest, EachTypeReadsInEachForm) {
  struct TCase {
    const char* field;
    std::string as_string;
    std::optional<int64_t> as_integer;  // nullopt: raises
    std::optional<double> as_float;
    std::optional<bool> as_boolean;
    std::string display_text;
    TVarType variant;
  };
  // Floats round halves away from zero, so 2.5 gives 3 and 1234.5 gives 1235. Currency(123400) has
  // four implied decimals, so N reads 12.34. T's float is 47,109,000 / 86,400,000 of a day. Blob
  // text shows "(MEMO)" for a memo with content and "(Memo)" for a null one. NI reads as 0 for
  // numbers but refuses boolean.
  const TCase cases[] = {
      {"S", "42", 42, 42, std::nullopt, "42", TVarType::String},
      {"Y", "yes", std::nullopt, std::nullopt, true, "yes", TVarType::String},
      {"SI", "-7", -7, -7, std::nullopt, "-7", TVarType::Integer},
      {"I", "123456", 123456, 123456, std::nullopt, "123456", TVarType::Integer},
      {"W", "65535", 65535, 65535, std::nullopt, "65535", TVarType::Integer},
      {"L", "5000000000", 5000000000, 5e9, std::nullopt, "5000000000", TVarType::Integer},
      {"A", "5", 5, 5, std::nullopt, "5", TVarType::Integer},
      {"B", "True", std::nullopt, std::nullopt, true, "True", TVarType::Boolean},
      {"F", "2.5", 3, 2.5, std::nullopt, "2.5", TVarType::Float},
      {"C", "1234.5", 1235, 1234.5, std::nullopt, "1,234.50", TVarType::Float},
      {"N", "12.34", 12, 12.34, std::nullopt, "12.34", TVarType::Currency},
      {"D", "12/31/2001", std::nullopt, 37256, std::nullopt, "12/31/2001", TVarType::DateTime},
      {"T", "1:05:09 PM", std::nullopt, kFivePastOne / 86400000.0, std::nullopt, "1:05:09 PM",
       TVarType::DateTime},
      {"DT", "12/31/2001 6:30:00 AM", std::nullopt, 37256 + 6.5 / 24, std::nullopt,
       "12/31/2001 6:30:00 AM", TVarType::DateTime},
      {"BY", "abc", std::nullopt, std::nullopt, std::nullopt, "(Bytes)", TVarType::String},
      {"M", "hello", std::nullopt, std::nullopt, std::nullopt, "(MEMO)", TVarType::String},
      {"NI", "", 0, 0, std::nullopt, "", TVarType::Null},
      {"NM", "", std::nullopt, std::nullopt, std::nullopt, "(Memo)", TVarType::Null},
  };
  // Every form is tried on every field; a nullopt in the table means that read must throw.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.field);
    TField& field = F(c.field);
    EXPECT_EQ(field.AsString(), c.as_string);
    EXPECT_EQ(field.DisplayText(), c.display_text);
    EXPECT_EQ(field.AsVariant().Type(), c.variant);
    if (c.as_integer) {
      EXPECT_EQ(field.AsInteger(), *c.as_integer);
    } else {
      EXPECT_ANY_THROW(field.AsInteger());
    }
    if (c.as_float) {
      EXPECT_NEAR(field.AsFloat(), *c.as_float, 1e-9);
    } else {
      EXPECT_ANY_THROW(field.AsFloat());
    }
    if (c.as_boolean) {
      EXPECT_EQ(field.AsBoolean(), *c.as_boolean);
    } else {
      EXPECT_ANY_THROW(field.AsBoolean());
    }
  }
  // Text drops the thousand separator that DisplayText adds for currency.
  EXPECT_EQ(F("C").Text(), "1234.50");
  // 12.34 at four implied decimals is 123400, and 2.5 is 25000.
  EXPECT_EQ(F("N").AsCurrency(), 123400);
  EXPECT_EQ(F("F").AsCurrency(), 25000);
  EXPECT_DOUBLE_EQ(F("D").AsDateTime(), 37256);
  // 6.5 hours / 24 = 0.2708333 of a day.
  EXPECT_NEAR(F("DT").AsDateTime(), 37256.2708333, 1e-7);
  EXPECT_TRUE(F("NI").IsNull());
  // A memo with content is not null, even though its display text is a placeholder.
  EXPECT_FALSE(F("M").IsNull());
}

// "Cannot access ... as type" means no conversion exists between the types; "is not a valid" means
// one exists but the text does not parse.
TEST_F(DataSetFieldTest, ConversionsThatDoNotExistOrFailSayWhy) {
  EXPECT_EQ(What([&] { F("B").AsInteger(); }), "Cannot access field 'B' as type Integer");
  EXPECT_EQ(What([&] { F("I").AsDateTime(); }), "Cannot access field 'I' as type DateTime");
  EXPECT_EQ(What([&] { F("D").AsBoolean(); }), "Cannot access field 'D' as type Boolean");
  EXPECT_EQ(What([&] { F("S").AsBoolean(); }), "'42' is not a valid boolean value");
  EXPECT_EQ(What([&] { F("Y").AsInteger(); }), "'yes' is not a valid integer value");
  EXPECT_EQ(What([&] { F("Y").AsDateTime(); }), "'yes' is not a valid date and time");
  EXPECT_THROW(F("Y").AsFloat(), EConvertError);
}

TEST_F(DataSetFieldTest, TextsAreReadIntoEachTypeOrRefused) {
  struct TCase {
    const char* field;
    const char* text;
    std::string result;  // AsString afterwards, or the error's message
  };
  // Whitespace is trimmed and empty text stores null. Out-of-range numbers name the field's range,
  // and N rounds to four decimals. "f" and "TRU" are both accepted. Impossible dates and hours are
  // refused, a time gains seconds, a date alone is accepted for DT, and S is cut to its 10
  // characters.
  const TCase cases[] = {
      {"I", "  17 ", "17"},
      {"I", "abc", "'abc' is not a valid integer value"},
      {"I", "", ""},
      {"SI", "40000",
       "40000 is not a valid value for field 'SI'. The allowed range is -32768 to "
       "32767"},
      {"W", "-1", "-1 is not a valid value for field 'W'. The allowed range is 0 to 65535"},
      {"L", "9223372036854775807", "9223372036854775807"},
      {"F", "3.25", "3.25"},
      {"F", "x", "'x' is not a valid floating point value"},
      {"C", "1.005", "1.005"},
      {"N", "1.23456", "1.2346"},
      {"B", "f", "False"},
      {"B", "TRU", "True"},
      {"B", "maybe", "'maybe' is not a valid boolean value for field 'B'"},
      {"D", "2/29/2004", "2/29/2004"},
      {"D", "2/30/2001", "'2/30/2001' is not a valid date"},
      {"T", "7:08 PM", "7:08:00 PM"},
      {"T", "25:00", "'25:00' is not a valid time"},
      {"DT", "1/2/2003 4:05:06 AM", "1/2/2003 4:05:06 AM"},
      {"DT", "1/2/2003", "1/2/2003"},
      {"DT", "1/2/2003 soon", "'1/2/2003 soon' is not a valid date and time"},
      {"S", "0123456789ABC", "0123456789"},
      {"M", "memo text", "memo text"},
  };
  // One edit covers every case, so each write lands on whatever earlier cases left; a refused text
  // leaves the previous value.
  ds_.Edit();
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " <- " + c.text);
    std::string error = What([&] { F(c.field).SetAsString(c.text); });
    EXPECT_EQ(error == "no error" ? F(c.field).AsString() : error, c.result);
  }
  // "abc" was refused and left 17; the empty text that followed stored null.
  EXPECT_TRUE(F("I").IsNull());  // the empty text, after the refused one
}

TEST_F(DataSetFieldTest, NumbersDatesAndVariantsAreWrittenInTheFieldsTerms) {
  ds_.Edit();
  // 2.5 rounds to 3 when stored in an integer field.
  F("I").SetAsFloat(2.5);
  EXPECT_EQ(F("I").AsInteger(), 3);
  // An out-of-range float is refused with the integer field's range.
  EXPECT_EQ(What([&] { F("I").SetAsFloat(1e20); }),
            "1E20 is not a valid value for field 'I'. The allowed range is -2147483648 to "
            "2147483647");
  EXPECT_EQ(What([&] { F("B").SetAsInteger(1); }), "Cannot access field 'B' as type Integer");
  // 123456 at four implied decimals is 12.3456.
  F("F").SetAsCurrency(123456);
  EXPECT_DOUBLE_EQ(F("F").AsFloat(), 12.3456);
  // -0.00005 is -0.5 units of 0.0001.
  F("N").SetAsFloat(-0.00005);
  EXPECT_EQ(F("N").AsCurrency(), -1);  // halves away from zero
  F("D").SetAsDateTime(37256.75);
  EXPECT_DOUBLE_EQ(F("D").AsDateTime(), 37256);  // a date keeps no time
  // A time field keeps only the fraction: 0.75 of a day is 18:00.
  F("T").SetAsDateTime(37256.75);
  EXPECT_EQ(F("T").AsString(), "6:00:00 PM");
  // Day -1 is 12/29/1899, and the 0.25 fraction reads as 6:00 AM from that day's midnight; the
  // value still reads back as -1.25.
  F("DT").SetAsDateTime(-1.25);
  EXPECT_EQ(F("DT").AsString(), "12/29/1899 6:00:00 AM");
  EXPECT_DOUBLE_EQ(F("DT").AsDateTime(), -1.25);
  // A date this far out is refused rather than stored.
  EXPECT_THROW(F("DT").SetAsDateTime(1e7), EConvertError);
  F("S").SetAsBoolean(true);
  EXPECT_EQ(F("S").AsString(), "True");
  // The text "12/31/2001 12:00:00 PM" is cut to its first 10 characters.
  F("S").SetAsDateTime(37256.5);
  EXPECT_EQ(F("S").AsString(), "12/31/2001");  // truncated to the field's 10 characters
  // The size counts bytes of UTF-8, and a cut keeps whole characters.
  F("S").SetAsString("12345678\xC3\xA9");
  EXPECT_EQ(F("S").AsString(), "12345678\xC3\xA9");
  // This text is 11 bytes, and the tenth is the first byte of a two-byte character, so the whole
  // character goes and nine bytes remain.
  F("S").SetAsString("123456789\xC3\xA9");
  EXPECT_EQ(F("S").AsString(), "123456789");
  // The 13-byte text keeps 9 bytes, because cutting at 10 would split a character.
  F("S").SetAsString("x\xD0\x98\xD0\xB4\xD0\xB5\xD1\x8F\xD0\x98\xD0\xB4");
  EXPECT_EQ(F("S").AsString(), "x\xD0\x98\xD0\xB4\xD0\xB5\xD1\x8F");

  F("DT").SetAsVariant(TVariant::DateTime(37256.5));
  EXPECT_EQ(F("DT").AsString(), "12/31/2001 12:00:00 PM");
  // The text "12" is converted to the field's integer kind.
  F("I").SetValue("12");
  EXPECT_EQ(F("I").Value(), TVariant(int64_t{12}));
  F("N").SetValue(TVariant::Currency(50000));
  EXPECT_EQ(F("N").Value(), TVariant::Currency(50000));
  F("I").SetValue(TVariant());
  EXPECT_TRUE(F("I").IsNull());
  // Bytes have a fixed size of 3, so "xy" is padded with a zero byte.
  F("BY").SetAsString("xy");
  EXPECT_EQ(F("BY").AsString(), std::string("xy\0", 3));
  ds_.Post();
  // Cell 3 is I, cleared before Post. Cell 12 is DT, stored in the same ToTimeStamp form that
  // SetUp used.
  EXPECT_EQ(ds_.Cell(0, 3).Type(), TVarType::Null);
  EXPECT_EQ(ds_.Cell(0, 12).AsFloat(), ToTimeStamp(kNewYearsEve2001, 12 * 3600 * 1000));
}

TEST_F(DataSetFieldTest, TextsFollowTheProcessFormats) {
  // The formats are read on each conversion, so changes apply to values already held, when reading
  // and writing.
  TFormatSettings& formats = TFormatSettings::Process();
  formats.decimal_separator = ',';
  formats.thousand_separator = '.';
  formats.date_separator = '.';
  formats.short_date_format = "dd/MM/yyyy";
  formats.long_time_format = "hh:mm:ss";
  EXPECT_EQ(F("F").AsString(), "2,5");
  EXPECT_EQ(F("C").DisplayText(), "1.234,50");
  EXPECT_EQ(F("D").AsString(), "31.12.2001");
  EXPECT_EQ(F("T").AsString(), "13:05:09");
  ds_.Edit();
  F("D").SetAsString("01.02.2003");
  EXPECT_EQ(F("D").AsDateTime(), 37653);  // 1 February 2003
  F("F").SetAsString("0,75");
  EXPECT_DOUBLE_EQ(F("F").AsFloat(), 0.75);
}

TEST_F(DataSetFieldTest, FieldsAreFoundByNameWithoutRegardToCase) {
  EXPECT_EQ(&ds_.FieldByName("dt"), &F("DT"));
  EXPECT_EQ(ds_.FindField("bY"), &F("BY"));
  EXPECT_EQ(ds_.FindField("nope"), nullptr);
  EXPECT_EQ(What([&] { ds_.FieldByName("Nope"); }), "Field 'Nope' not found");

  TField& i = F("I");
  // FieldNo counts from 1, Index from 0.
  EXPECT_EQ(i.FieldNo(), 4);
  EXPECT_EQ(i.Index(), 3);
  EXPECT_EQ(i.DisplayLabel(), "I");
  i.SetDisplayLabel("Count");
  EXPECT_EQ(i.DisplayLabel(), "Count");
  EXPECT_EQ(i.DisplayWidth(), 11);
  // A string field's width equals its size of 10.
  EXPECT_EQ(F("S").DisplayWidth(), 10);
  i.SetIndex(0);
  EXPECT_EQ(ds_.Fields()[0].FieldName(), "I");
  EXPECT_EQ(ds_.Fields()[1].FieldName(), "S");
  EXPECT_EQ(F("S").Index(), 1);
  EXPECT_TRUE(F("M").IsBlob());
  EXPECT_FALSE(F("S").IsBlob());
}

TEST_F(DataSetFieldTest, FieldDefinitionsComeFromTheCursor) {
  TFieldDefs& defs = ds_.FieldDefs();
  // One definition per column of AllTypes, in the same order.
  ASSERT_EQ(defs.Count(), 18);
  EXPECT_EQ(defs[9].Name(), "N");
  EXPECT_EQ(defs[9].DataType(), ftBCD);
  EXPECT_EQ(defs[9].Size(), 2);
  EXPECT_EQ(defs[9].FieldNo(), 10);
  // IndexOf ignores case and gives -1 when absent; Find raises instead.
  EXPECT_EQ(defs.IndexOf("dt"), 12);
  EXPECT_EQ(defs.IndexOf("nope"), -1);
  EXPECT_EQ(What([&] { defs.Find("nope"); }), "Field 'nope' not found");

  TMemoryDataSet closed({{"A", ftInteger}, {"B", ftString, 5}});
  // A closed dataset has no definitions until Update, which reads them without opening it.
  EXPECT_EQ(closed.FieldDefs().Count(), 0);
  closed.FieldDefs().Update();  // a closed dataset reads its definitions on demand
  ASSERT_EQ(closed.FieldDefs().Count(), 2);
  EXPECT_EQ(closed.FieldDefs().Find("b").Size(), 5);
  EXPECT_FALSE(closed.Active());
}

TEST(DataSetIndexDefsTest, AnIndexIsFoundForExactFieldsFirstThenForLeadingFields) {
  // No owning dataset is needed for these lookups.
  TIndexDefs defs(nullptr);
  defs.Add("", "ID", {ixPrimary, ixUnique});
  defs.Add("byTitle", "Title;ID");
  defs.Add("titleNoCase", "Title", {ixCaseInsensitive});
  defs.Add("byAmount", "Amount", {ixDescending});
  defs.Add("byDateUser", "Date;User");
  struct TCase {
    const char* fields;
    bool case_insensitive;
    const char* found;  // nullptr: none
  };
  // Exact field lists win over leading fields, so "Title" finds titleNoCase, not byTitle. Names
  // ignore case and spaces. Case-insensitive requests skip indexes without that option, and
  // descending indexes never match. Only whole leading field names count, so "Dat" and "User"
  // fail.
  const TCase cases[] = {
      {"id", false, ""},
      {"Title", false, "titleNoCase"},
      {"TITLE ; id", false, "byTitle"},
      {"Title", true, "titleNoCase"},
      {"ID", true, nullptr},
      {"Amount", false, nullptr},
      {"Date", false, "byDateUser"},
      {"Dat", false, nullptr},
      {"User", false, nullptr},
      {"", false, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.fields);
    const TIndexDef* def = defs.GetIndexForFields(c.fields, c.case_insensitive);
    if (c.found == nullptr) {
      EXPECT_EQ(def, nullptr);
    } else {
      ASSERT_NE(def, nullptr);
      EXPECT_EQ(def->Name(), c.found);
    }
  }
  // IndexOf matches index names ignoring case.
  EXPECT_EQ(defs.IndexOf("BYTITLE"), 1);
  try {
    // The descending index is not a match, and FindIndexForFields raises where GetIndexForFields
    // would return null.
    defs.FindIndexForFields("Amount");
    FAIL() << "descending index accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "No index for fields 'Amount'");
  }
}

TEST(DataSetVariantTest, ValuesConvertBetweenKindsOrSayWhyNot) {
  EXPECT_EQ(TVariant(int64_t{7}).AsString(), "7");
  // Halves round away from zero for both signs and for currency, where -25000 is -2.5.
  EXPECT_EQ(TVariant(2.5).AsInteger(), 3);
  EXPECT_EQ(TVariant(-2.5).AsInteger(), -3);
  EXPECT_EQ(TVariant::Currency(-25000).AsInteger(), -3);
  // Currency has four implied decimals, so 12345 is 1.2345 and "1.5" is 15000.
  EXPECT_EQ(TVariant::Currency(12345).AsString(), "1.2345");
  EXPECT_EQ(TVariant("1.5").AsCurrency(), 15000);
  EXPECT_EQ(TVariant(true).AsString(), "True");
  EXPECT_TRUE(TVariant("false").AsBoolean() == false);
  EXPECT_EQ(TVariant::DateTime(37256.5).AsString(), "12/31/2001 12:00:00 PM");
  EXPECT_DOUBLE_EQ(TVariant("12/31/2001").AsDateTime(), 37256);
  // Equality compares the kind as well as the number.
  EXPECT_NE(TVariant(int64_t{1}), TVariant(1.0));  // same number, different kinds
  EXPECT_THROW(TVariant("x").AsInteger(), EConvertError);
  // Null has no string form; the message names both types.
  try {
    TVariant().AsString();
    FAIL() << "null converted";
  } catch (const EVariantError& e) {
    EXPECT_STREQ(e.what(), "Could not convert variant of type (Null) into type (String)");
  }
  EXPECT_THROW(TVariant::DateTime(1).AsBoolean(), EVariantError);
}

TEST(DataSetValueTextTest, FloatsKeepFifteenDigitsAndUseExponentsOnlyWhenNeeded) {
  const TFormatSettings& fixed = TFormatSettings::Fixed();
  // The sum is not exactly 0.3, but fifteen significant digits show it as 0.3.
  EXPECT_EQ(FloatToText(0.1 + 0.2, fixed), "0.3");
  EXPECT_EQ(FloatToText(-1234.5, fixed), "-1234.5");
  // Exponents appear only for very large or very small magnitudes.
  EXPECT_EQ(FloatToText(1.5e20, fixed), "1.5E20");
  EXPECT_EQ(FloatToText(1e-5, fixed), "1E-5");
  EXPECT_EQ(FloatToFixedText(-1234567.891, 2, true, fixed), "-1,234,567.89");
  // -0.001 rounds to zero at two places and loses its minus sign.
  EXPECT_EQ(FloatToFixedText(-0.001, 2, true, fixed), "0.00");
}

}  // namespace
}  // namespace cairn::test
