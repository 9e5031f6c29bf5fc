// The locale of a table with a LanguageID: its code page, its key mapping,
// its collation and its formats, for locales of several scripts.
#include "engine/core/table_locale.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/text_convert.h"

namespace cairn {
namespace {

constexpr uint16_t kGerman = 0x0407;
constexpr uint16_t kGreek = 0x0408;
constexpr uint16_t kRussian = 0x0419;
constexpr uint16_t kJapanese = 0x0411;
constexpr uint16_t kTurkish = 0x041F;

std::shared_ptr<const TTableLocale> Locale(uint16_t language_id, uint16_t sort_id = 0) {
  auto locale = TTableLocale::Find(language_id, sort_id);
  EXPECT_NE(locale, nullptr) << language_id;
  return locale;
}

TEST(TableLocaleTest, EachLanguageTakesItsCodePageAndUnknownOnesAreNotFound) {
  struct TCase {
    uint16_t language_id;
    int code_page;
    std::string text;    // in UTF-8
    std::string stored;  // the same in the code page
  } cases[] = {
      {kGerman, 1252, "Äpfel ß", "\xC4pfel \xDF"},
      {kGreek, 1253, "Ωμέγα", "\xD9\xEC\xDD\xE3\xE1"},
      {kRussian, 1251, "Жук ёж", "\xC6\xF3\xEA \xB8\xE6"},
      {kJapanese, 932, "日本", "\x93\xFA\x96\x7B"},
      {0x0415, 1250, "Żaneta",
       "\xAF"
       "aneta"},
      {kTurkish, 1254, "Işık", "I\xFE\xFDk"},
      // A language whose Windows locale has no ANSI code page keeps UTF-8.
      {0x0439, 65001, "हिन्दी", "हिन्दी"},
  };
  for (const TCase& c : cases) {
    auto locale = Locale(c.language_id);
    if (!locale) continue;
    EXPECT_EQ(locale->CodePage(), c.code_page) << locale->Name();
    EXPECT_EQ(locale->FromUtf8(c.text), c.stored) << locale->Name();
    EXPECT_EQ(locale->ToUtf8(c.stored), c.text) << locale->Name();
  }
  // A character the code page lacks is stored as '?'.
  EXPECT_EQ(Locale(kRussian)->FromUtf8("ж日"), "\xE6?");
  for (uint16_t unknown : {0x1234, 0x00FF, 0x7FFF}) {
    EXPECT_EQ(TTableLocale::Find(unknown, 0), nullptr) << unknown;
  }
}

TEST(TableLocaleTest, CutsKeepWholeCharactersOfTheCodePage) {
  auto japanese = Locale(kJapanese);
  // "日本語" is three double-byte characters; "aｱ" a byte each.
  std::string stored = japanese->FromUtf8("a日本語ｱ");
  ASSERT_EQ(stored.size(), 8u);
  struct TCase {
    size_t max;
    size_t kept;
  } cases[] = {{1, 1}, {2, 1}, {3, 3}, {4, 3}, {6, 5}, {7, 7}, {8, 8}, {20, 8}};
  for (const TCase& c : cases) {
    EXPECT_EQ(japanese->CutLength(stored, c.max), c.kept) << c.max;
  }
  // Single-byte code pages cut anywhere.
  EXPECT_EQ(Locale(kRussian)->CutLength(Locale(kRussian)->FromUtf8("Жук"), 2), 2u);
}

TEST(TableLocaleTest, KeysAreHalfWidthAndCapitalisedWhenCaseIsIgnored) {
  auto japanese = Locale(kJapanese);
  auto russian = Locale(kRussian);
  struct TCase {
    const TTableLocale* locale;
    std::string text;
    bool upper;
    size_t max;
    std::string key;
  } cases[] = {
      {japanese.get(), "ＡＢＣ１", false, 10, "ABC1"}, {japanese.get(), "ａｂｃ", true, 10, "ABC"},
      {japanese.get(), "日本ｄ", true, 10, "日本D"},   {russian.get(), "ёжик", true, 10, "ЁЖИК"},
      {russian.get(), "ёжик", false, 10, "ёжик"},      {russian.get(), "ёжик", true, 2, "ЁЖ"},
  };
  for (const TCase& c : cases) {
    std::string key = c.locale->KeyText(c.locale->FromUtf8(c.text), c.upper, c.max);
    EXPECT_EQ(c.locale->ToUtf8(key), c.key) << c.text;
  }
  // A key cut in the middle of a double-byte character keeps it out.
  std::string cut = japanese->KeyText(japanese->FromUtf8("a日本"), false, 4);
  EXPECT_EQ(japanese->ToUtf8(cut), "a日");
}

TEST(TableLocaleTest, StringsCompareByTheLocalesCollation) {
  struct TCase {
    uint16_t language_id;
    uint16_t sort_id;
    std::string lower;
    std::string higher;  // sorts after `lower` in the language, not in bytes
  } cases[] = {
      {kGerman, 0, "Ähre", "Apfel"},
      {kGerman, 0, "Öl", "Zucker"},
      // The phone book order reads "ä" as "ae".
      {kGerman, 1, "Aepfel", "Äpfelchen"},
      {kRussian, 0, "ёлка", "жук"},
      {kRussian, 0, "Яблоко", "ящик"},
      {kGreek, 0, "ωμέγα", "Ωραίο"},
      {kTurkish, 0, "ıslak", "ilik"},
  };
  for (const TCase& c : cases) {
    auto locale = Locale(c.language_id, c.sort_id);
    if (!locale) continue;
    std::string a = locale->FromUtf8(c.lower);
    std::string b = locale->FromUtf8(c.higher);
    EXPECT_LT(locale->Compare(a, b, false), 0) << c.lower << " " << c.higher;
    EXPECT_GT(locale->Compare(b, a, false), 0) << c.lower << " " << c.higher;
    EXPECT_EQ(locale->Compare(a, a, false), 0) << c.lower;
  }
  // Ignoring case keeps accents apart.
  auto russian = Locale(kRussian);
  auto text = [&](const char* utf8) { return russian->FromUtf8(utf8); };
  EXPECT_EQ(russian->Compare(text("ЖУК"), text("жук"), true), 0);
  EXPECT_NE(russian->Compare(text("ЖУК"), text("жук"), false), 0);
  EXPECT_NE(russian->Compare(text("ёж"), text("еж"), true), 0);
}

TEST(TableLocaleTest, FillBytesAreTheLowestAndHighestOfTheCollation) {
  for (uint16_t language_id : {kGerman, kGreek, kRussian, kTurkish}) {
    auto locale = Locale(language_id);
    if (!locale) continue;
    std::string lowest(1, static_cast<char>(locale->LowestByte()));
    std::string highest(1, static_cast<char>(locale->HighestByte()));
    for (int byte = 1; byte < 256; ++byte) {
      std::string one(1, static_cast<char>(byte));
      EXPECT_LE(locale->Compare(lowest, one, false), 0) << locale->Name() << " " << byte;
      EXPECT_LE(locale->Compare(one, highest, false), 0) << locale->Name() << " " << byte;
    }
    // A string followed by the highest byte sorts after any longer string
    // that begins with it.
    std::string prefix = locale->FromUtf8(language_id == kGerman ? "Ap" : "Б");
    EXPECT_GT(locale->Compare(prefix + highest, prefix + locale->FromUtf8("zz"), false), 0)
        << locale->Name();
  }
}

TEST(TableLocaleTest, DefaultsAndLimitsReadWithTheLocalesFormats) {
  auto german = Locale(kGerman);
  const TFormatSettings& formats = german->Formats();
  EXPECT_EQ(formats.decimal_separator, ',');
  EXPECT_DOUBLE_EQ(TextToFloat("1,5", formats), 1.5);
  EXPECT_EQ(TextToDate("31.12.2001", formats), TextToDate("12/31/2001", TFormatSettings::Fixed()));
  EXPECT_EQ(TextToTime("13:45:10", formats), TextToTime("1:45:10 PM", TFormatSettings::Fixed()));
  auto russian = Locale(kRussian);
  EXPECT_EQ(TextToDate("01.02.2003", russian->Formats()),
            TextToDate("2/1/2003", TFormatSettings::Fixed()));
}

}  // namespace
}  // namespace cairn
