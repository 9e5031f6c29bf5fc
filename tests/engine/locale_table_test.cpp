// A log whose table has a locale, through the table component with a grid
// attached, as the program uses a log: values in UTF-8 at the fields, the
// code page in the files, the Title index in the language's order, and key
// searches, locates and filters that follow its collation.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/table_locale.h"
#include "engine/dataset/data_source.h"
#include "engine/dataset/field.h"
#include "engine/files/data_file.h"
#include "engine/files/field_types.h"
#include "engine/files/table_verifier.h"
#include "engine/table/cairn_session.h"
#include "engine/table/cairn_table.h"
#include "tests/support/grid_link.h"
#include "tests/support/table_fixture.h"
#include "tests/support/temp_dir.h"

namespace cairn {
namespace {

using testing::TGridLink;
using Ids = std::vector<int64_t>;

constexpr uint16_t kRussian = 0x0419;

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

class LocaleTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TCairnSessionList::Shutdown();
    TTableDef def = testing::LogDefinition();
    def.fields[1].size = 12;  // Title
    def.language_id = kRussian;
    def.indexes = {MakeIndexDef("Title", {"Title"}, false, true),
                   MakeIndexDef("Exact title", {"Title"}, false, false)};
    CreateTable(dir_.File("log"), def);
    table_.SetTableName(dir_.File("log.dat"));
    source_.SetDataSet(&table_);
    grid_.SetDataSource(&source_);
    grid_.SetBufferCount(4);
    table_.Open();
    for (const char* title : kTitles) {
      table_.Append();
      table_.FieldByName("Title").SetAsString(title);
      table_.Post();
    }
  }

  void TearDown() override {
    table_.Close();
    TCairnSessionList::Shutdown();
  }

  Ids View() {
    Ids ids;
    table_.First();
    while (!table_.Eof()) {
      ids.push_back(table_.FieldByName("ID").AsInteger());
      table_.Next();
    }
    return ids;
  }

  int64_t ActiveId() { return table_.FieldByName("ID").AsInteger(); }

  // IDs 1 to 7, in this order.
  static constexpr const char* kTitles[] = {"жук",    "Ёлка", "ель",  "арбуз",
                                            "Яблоко", "ЖУК",  "Zebra"};

  testing::TTempDir dir_;
  TCairnTable table_;
  TDataSource source_;
  TGridLink grid_;
};

TEST_F(LocaleTableTest, TitlesAreKeptInTheCodePageAndShownInUtf8) {
  table_.First();
  EXPECT_EQ(table_.FieldByName("Title").AsString(), "жук");
  // A title longer than the field keeps its first twelve characters, a byte
  // each in the code page.
  table_.Append();
  table_.FieldByName("Title").SetAsString("Достопримечательность");
  table_.Post();
  EXPECT_EQ(table_.FieldByName("Title").AsString(), "Достопримеча");
  table_.Close();

  std::string data = ReadWholeFile(dir_.File("log.DAT"));
  EXPECT_NE(data.find("\xE6\xF3\xEA"), std::string::npos);  // "жук" in Windows-1251
  EXPECT_EQ(data.find("жук"), std::string::npos);
  TDataFile file;
  file.SetTableName(dir_.File("log"));
  // The check reads the three files and the order of every index.
  EXPECT_EQ(TTableVerifier(file).Run(), std::vector<std::string>{});
  table_.Open();
}

TEST_F(LocaleTableTest, IndexesFollowTheLanguageAndTheirLetterCase) {
  // Cyrillic before Latin in Russian; "ё" sorts with "е"; letter case
  // decides only ties.
  table_.SetIndexName("Title");
  Ids by_title = View();
  ASSERT_EQ(by_title.size(), 7u);
  EXPECT_EQ(Ids(by_title.begin(), by_title.begin() + 3), (Ids{4, 2, 3}));
  // The two beetles are one key in the case-insensitive index.
  Ids beetles(by_title.begin() + 3, by_title.begin() + 5);
  std::sort(beetles.begin(), beetles.end());
  EXPECT_EQ(beetles, (Ids{1, 6}));
  EXPECT_EQ(Ids(by_title.begin() + 5, by_title.end()), (Ids{5, 7}));

  table_.SetIndexName("Exact title");
  EXPECT_EQ(View(), (Ids{4, 2, 3, 1, 6, 5, 7}));
  table_.First();
  EXPECT_EQ(grid_.RowIds(), (Ids{4, 2, 3, 1}));
}

TEST_F(LocaleTableTest, SearchesMatchTheWayTheLanguageDoes) {
  table_.SetIndexName("Title");
  struct TCase {
    const char* what;
    std::function<bool()> search;
    Ids found;  // the active record may be any of these
  } cases[] = {
      {"FindKey ignoring case", [&] { return table_.FindKey({TVariant("ЯБЛОКО")}); }, {5}},
      {"FindKey, a beetle", [&] { return table_.FindKey({TVariant("Жук")}); }, {1, 6}},
      {"partial Locate ignoring case",
       [&] {
         return table_.Locate("Title", {TVariant("ЁЛ")}, {loCaseInsensitive, loPartialKey});
       },
       {2}},
      {"partial Locate past the last letter",
       [&] {
         return table_.Locate("Title", {TVariant("я")}, {loCaseInsensitive, loPartialKey});
       },
       {5}},
  };
  for (const TCase& c : cases) {
    table_.First();
    ASSERT_TRUE(c.search()) << c.what;
    EXPECT_NE(std::find(c.found.begin(), c.found.end(), ActiveId()), c.found.end()) << c.what;
  }
  table_.First();
  EXPECT_FALSE(table_.FindKey({TVariant("ёж")}));

  struct TFilterCase {
    const char* filter;
    TFilterOptions options;
    Ids ids;
  } filters[] = {
      {"[Title] = 'жук'", {}, {1}},
      {"[Title] = 'ЖУК'", {foCaseInsensitive}, {1, 6}},
      {"[Title] = 'е*'", {foCaseInsensitive}, {3}},
      {"[Title] = 'Ё*'", {}, {2}},
      {"[Title] > 'ель' and [Title] < 'з'", {}, {1, 6}},
      // Latin letters sort after Cyrillic ones in Russian.
      {"[Title] <> 'Яблоко' and [Title] >= 'Я'", {}, {7}},
  };
  table_.SetIndexName("");
  for (const TFilterCase& f : filters) {
    table_.SetFilterOptions(f.options);
    table_.SetFilter(f.filter);
    table_.SetFiltered(true);
    EXPECT_EQ(View(), f.ids) << f.filter;
  }
}

}  // namespace
}  // namespace cairn
