// The cairn tool as its users run it: a real process, its output and its
// exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "tests/support/temp_dir.h"
#include "tools/cairn/child_process.h"
#include "tools/cairn/json.h"

namespace cairn {
namespace {

using tool::TJson;
using tool::TRunResult;

// A table with an autoinc primary key on ID, a case-insensitive secondary index on Title with
// compression 3, a BCD field with limits and a default, and one BLOB field. The info test below
// checks the record size, offsets and key lengths that this schema produces.
constexpr char kExampleSchema[] = R"({"fields": [{"name": "ID", "type": "autoinc"},
            {"name": "Title", "type": "string", "size": 100},
            {"name": "Amount", "type": "bcd", "decimals": 2, "required": true, "min": "0", "max": "1000", "default": "5"},
            {"name": "Description", "type": "blob", "subtype": 24}],
 "primary": {"fields": ["ID"], "descending": false, "case_insensitive": false, "field_descending": [false], "compression": 0},
 "indexes": [{"name": "Title", "fields": ["Title"], "unique": false, "descending": false, "case_insensitive": true, "field_descending": [false], "compression": 3}],
 "options": {"blob_block_size": 512, "password": "", "language_id": 0, "sort_id": 0}})";

// Every value form, in a table without a primary index.
constexpr char kAllTypesSchema[] = R"({"fields": [
  {"name": "ID", "type": "autoinc"}, {"name": "Name", "type": "string", "size": 20},
  {"name": "Day", "type": "date"}, {"name": "Time", "type": "time"},
  {"name": "Stamp", "type": "timestamp"}, {"name": "Small", "type": "smallint"},
  {"name": "Int", "type": "integer"}, {"name": "Word", "type": "word"},
  {"name": "Long", "type": "longword"}, {"name": "Real", "type": "float"},
  {"name": "Money", "type": "currency"}, {"name": "Amount", "type": "bcd", "decimals": 3},
  {"name": "Flag", "type": "boolean"}, {"name": "Raw", "type": "bytes", "size": 4},
  {"name": "Memo", "type": "blob", "subtype": 22}, {"name": "Picture", "type": "blob", "subtype": 26}],
  "options": {"blob_block_size": 64}})";

// Each test gets its own temporary folder in dir_. Cairn runs the built tool as a separate
// process, and Table creates a table there through the tool's own create command.
class CairnCliTest : public ::testing::Test {
 protected:
  // args is taken by value, so putting the tool path in front as argv[0] leaves the caller's list
  // unchanged; input is handed to tool::RunProgram along with it.
  TRunResult Cairn(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), CAIRN_TOOL_PATH);
    return tool::RunProgram(args, input);
  }

  // The file is written in binary mode so the tool reads exactly these bytes. Writing to an
  // existing name replaces the file, which is why the loops below can reuse "rows.jsonl".
  std::string WriteFile(const std::string& name, const std::string& text) {
    std::string path = dir_.File(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Returns the table path without an extension; the tool adds ".DAT" itself, as the error
  // messages below show. EXPECT_EQ is used because an ASSERT macro cannot return from a function
  // that returns a value.
  std::string Table(const std::string& schema_text, const std::string& name = "log") {
    std::string schema = WriteFile(name + ".json", schema_text);
    TRunResult created = Cairn({"create", schema, dir_.File(name)});
    EXPECT_EQ(created.exit_status, 0) << created.err;
    return dir_.File(name);
  }

  testing::TTempDir dir_;
};

// The info command reports the header, fields and indexes that create wrote, before any record
// exists.
TEST_F(CairnCliTest, CreateThenInfoShowsTheSchemaAsStored) {
  std::string table = Table(kExampleSchema);
  TRunResult info = Cairn({"info", table + ".dat"});
  ASSERT_EQ(info.exit_status, 0) << info.err;
  TJson json = TJson::Parse(info.out);
  const TJson& header = *json.Find("header");
  EXPECT_EQ(header.Find("FormatVersion")->AsInteger(), 3);
  EXPECT_EQ(header.Find("NextRecordNo")->AsInteger(), 1);
  EXPECT_EQ(header.Find("FieldCount")->AsInteger(), 4);
  EXPECT_EQ(header.Find("BlobFieldCount")->AsInteger(), 1);
  // Total 125 bytes. The first term, 9, matches Title's offset checked below: the autoinc field
  // sits at offsets 5 to 8.
  EXPECT_EQ(header.Find("RecordSize")->AsInteger(), 9 + 102 + 9 + 5);

  const std::vector<TJson>& fields = json.Find("fields")->Items();
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0].Find("type")->AsString(), "autoinc");
  EXPECT_EQ(fields[0].Find("code")->AsInteger(), 6);
  EXPECT_EQ(fields[0].Find("offset")->AsInteger(), 5);
  EXPECT_EQ(fields[1].Find("offset")->AsInteger(), 9);
  EXPECT_EQ(fields[1].Find("size")->AsInteger(), 100);
  const TJson& amount = fields[2];
  EXPECT_EQ(amount.Find("type")->AsString(), "bcd");
  EXPECT_EQ(amount.Find("decimals")->AsInteger(), 2);
  EXPECT_TRUE(amount.Find("required")->AsBool());
  EXPECT_EQ(amount.Find("max")->AsString(), "1000");
  EXPECT_EQ(amount.Find("default")->AsString(), "5");
  EXPECT_EQ(fields[3].Find("subtype")->AsInteger(), 24);

  const std::vector<TJson>& indexes = json.Find("indexes")->Items();
  // The schema declares one secondary index, but info lists three: the primary index first, then
  // Title, then "Sys Deleted", which the tool adds itself.
  ASSERT_EQ(indexes.size(), 3u);
  EXPECT_EQ(indexes[0].Find("key_length")->AsInteger(), 5);
  EXPECT_EQ(indexes[1].Find("name")->AsString(), "Title");
  // The Title key is 106 bytes, longer than the 100-byte field.
  EXPECT_EQ(indexes[1].Find("key_length")->AsInteger(), 1 + 101 + 4);
  EXPECT_EQ(indexes[1].Find("compression")->AsInteger(), 3);
  EXPECT_TRUE(indexes[1].Find("case_insensitive")->AsBool());
  EXPECT_EQ(indexes[2].Find("name")->AsString(), "Sys Deleted");
  EXPECT_EQ(indexes[2].Find("key_length")->AsInteger(), 5);
  // On a table that has no records yet, every index reports root page 0.
  for (const TJson& index : indexes)
    EXPECT_EQ(index.Find("root_page")->AsInteger(), 0);
}

// The dump must equal the imported lines byte for byte. That checks every value, and also the key
// order, number forms and null output of the dump.
TEST_F(CairnCliTest, EveryValueFormSurvivesImportAndDump) {
  std::string table = Table(kAllTypesSchema);
  // With 64-byte BLOB blocks, a 300-byte memo takes at least 5 blocks (300 / 64 = 4.7).
  std::string long_memo(300, 'm');  // several 64-byte blocks
  // The IDs are given explicitly for the autoinc field and must come back unchanged. The second
  // line sets every field to null except Flag, which is false.
  std::string lines =
      R"({"ID":1,"Name":"Café ½","Day":"2001-12-31","Time":"13:45:07.250","Stamp":"1999-01-02T03:04:05.006","Small":-32768,"Int":2147483647,"Word":65535,"Long":4294967295,"Real":-2.5,"Money":12.25,"Amount":"-0.125","Flag":true,"Raw":{"base64":"AP8QIA=="},"Memo":")" +
      long_memo + R"(","Picture":{"base64":"/9j/4AAQ"}})" + "\n" +
      R"({"ID":2,"Name":null,"Day":null,"Time":null,"Stamp":null,"Small":null,"Int":null,"Word":null,"Long":null,"Real":null,"Money":null,"Amount":null,"Flag":false,"Raw":null,"Memo":null,"Picture":null})" +
      "\n";
  std::string records = WriteFile("in.jsonl", lines);
  TRunResult imported = Cairn({"import", table, records});
  ASSERT_EQ(imported.exit_status, 0) << imported.err;
  TRunResult dump = Cairn({"dump", table});
  ASSERT_EQ(dump.exit_status, 0) << dump.err;
  EXPECT_EQ(dump.out, lines);
}

TEST_F(CairnCliTest, VerifyFindsADamageThatRepairFixes) {
  std::string table = Table(kExampleSchema);
  std::string records = WriteFile("in.jsonl", R"({"Title":"a","Description":"one"})"
                                              "\n"
                                              R"({"Title":"b","Description":null})"
                                              "\n");
  // Neither line gives an ID, so the autoinc field numbers the records.
  ASSERT_EQ(Cairn({"import", table, records}).exit_status, 0);
  // This snapshot is taken before the damage; the dump after repair must match it.
  std::string before = Cairn({"dump", table}).out;
  TRunResult clean = Cairn({"verify", table});
  EXPECT_EQ(clean.exit_status, 0) << clean.out << clean.err;
  // A clean verify prints nothing and exits 0.
  EXPECT_EQ(clean.out, "");

  // Ten bytes are appended to the data file of the default table name "log". With the 125-byte
  // records of this schema, the file length is no longer a whole number of records.
  std::ofstream(dir_.File("log.DAT"), std::ios::binary | std::ios::app) << "0123456789";
  TRunResult damaged = Cairn({"verify", table});
  EXPECT_EQ(damaged.exit_status, 1);
  EXPECT_EQ(damaged.out, "Physical records not aligned on even record size boundaries\n");

  // Repair reports each problem it found and adds ", error fixed".
  TRunResult repaired = Cairn({"repair", table});
  EXPECT_EQ(repaired.exit_status, 0) << repaired.err;
  EXPECT_EQ(repaired.out,
            "Physical records not aligned on even record size boundaries, error fixed\n");
  EXPECT_EQ(Cairn({"verify", table}).exit_status, 0);
  // A second repair finds nothing: it prints nothing and still exits 0.
  TRunResult again = Cairn({"repair", table});
  EXPECT_EQ(again.exit_status, 0) << "a repair that finds nothing succeeds too";
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(Cairn({"dump", table}).out, before) << "the records are all there";

  // A table that does not exist makes repair exit 1 with an engine error on stderr.
  TRunResult missing = Cairn({"repair", dir_.File("nothing")});
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_NE(missing.err.find("Cairn Engine Error #"), std::string::npos) << missing.err;
}

// The import is not all-or-nothing: lines that were accepted stay in the table.
TEST_F(CairnCliTest, ImportStopsAtTheFirstFailingLineAndKeepsTheLinesBefore) {
  std::string table =
      Table(R"({"fields": [{"name": "Title", "type": "string", "size": 10, "required": true}]})");
  std::string records = WriteFile(
      "in.jsonl",
      "{\"Title\":\"one\"}\n{\"Title\":\"two\"}\n{\"Title\":null}\n{\"Title\":\"four\"}\n");
  TRunResult imported = Cairn({"import", table, records});
  EXPECT_EQ(imported.exit_status, 1);
  EXPECT_NE(imported.err.find("in.jsonl:3: Cairn Engine Error # 9732 A value must be provided for "
                              "the field Title"),
            std::string::npos)
      << imported.err;
  EXPECT_EQ(Cairn({"dump", table}).out, "{\"Title\":\"one\"}\n{\"Title\":\"two\"}\n");
}

TEST_F(CairnCliTest, EncipheredTablesNeedThePassword) {
  std::string table = Table(
      R"({"fields": [{"name": "Note", "type": "blob"}], "options": {"password": "Open Sesame", "blob_block_size": 100}})");
  // A 500-byte memo in 100-byte BLOB blocks takes at least five blocks, all of them in the
  // enciphered table.
  std::string memo(500, 'z');
  std::string records = WriteFile("in.jsonl", "{\"Note\":\"" + memo + "\"}\n");
  TRunResult refused = Cairn({"import", table, records});
  EXPECT_EQ(refused.exit_status, 1);
  // Without a password, the whole of stderr is this one engine error, naming the data file.
  EXPECT_EQ(refused.err, "Cairn Engine Error # 10498 Insufficient rights to data file " + table +
                             ".DAT, a password is required\n");
  // --password is given twice, a wrong value first and the right one second, and the import
  // succeeds.
  ASSERT_EQ(Cairn({"import", "--password", "wrong", "--password", "Open Sesame", table, records})
                .exit_status,
            0);
  // The "--password=value" form is accepted too, and it may come after the table argument.
  EXPECT_EQ(Cairn({"dump", table, "--password=Open Sesame"}).out, "{\"Note\":\"" + memo + "\"}\n");
}

// IDs of the dumped lines, in order.
std::vector<int64_t> DumpedIds(const std::string& out) {
  std::vector<int64_t> ids;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // Each dump line is a separate JSON object, so lines are parsed one at a time.
    ids.push_back(TJson::Parse(line).Find("ID")->AsInteger());
  }
  return ids;
}

// Folds ASCII letters only: 'a' - 32 is 'A'. Bytes outside a to z, including every byte of a UTF-8
// sequence, stay as they are.
std::string Upper(std::string s) {
  for (char& c : s)
    c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return s;
}

TEST_F(CairnCliTest, ImportedTablesReadBackInEveryIndexOrder) {
  // Four Title indexes that differ only in compression (0 to 3) must all give the same order. The
  // descending Priority index tests the order in reverse.
  std::string table = Table(R"({"fields": [{"name": "ID", "type": "autoinc"},
      {"name": "Title", "type": "string", "size": 100}, {"name": "Priority", "type": "smallint"}],
    "primary": {"fields": ["ID"]},
    "indexes": [
      {"name": "T0", "fields": ["Title"], "case_insensitive": true, "compression": 0},
      {"name": "T1", "fields": ["Title"], "case_insensitive": true, "compression": 1},
      {"name": "T2", "fields": ["Title"], "case_insensitive": true, "compression": 2},
      {"name": "T3", "fields": ["Title"], "case_insensitive": true, "compression": 3},
      {"name": "Urgent", "fields": ["Priority"], "descending": true, "compression": 3}]})");
  // The 1500 rows are enough to make the first Title index three levels high, which is checked at
  // the end of the test.
  constexpr int kCount = 1500;
  // The fixed seed makes the same rows on every run.
  std::mt19937 random(7);
  // The list has pairs that differ only in case, which compare equal when case is folded. It also
  // has an empty word, so some titles begin with a space.
  const char* words[] = {"plan", "Plan", "idea", "IDEA", "garden", "Gardens", "x", ""};
  struct Row {
    int64_t id;
    std::string title;
    int priority;
  };
  std::vector<Row> rows;
  std::string lines;
  // i matches the autoinc number the import assigns in line order, because the lines themselves
  // give no ID.
  for (int i = 1; i <= kCount; ++i) {
    // The values inside a braced initializer are evaluated left to right, so the two random()
    // calls for the title come before the one for priority on every compiler.
    Row row{i, std::string(words[random() % 8]) + " " + std::to_string(random() % 500),
            static_cast<int>(random() % 5)};
    lines +=
        "{\"Title\":\"" + row.title + "\",\"Priority\":" + std::to_string(row.priority) + "}\n";
    rows.push_back(row);
  }
  TRunResult imported = Cairn({"import", table, WriteFile("rows.jsonl", lines)});
  ASSERT_EQ(imported.exit_status, 0) << imported.err;

  std::vector<int64_t> by_id;
  for (const Row& row : rows)
    by_id.push_back(row.id);
  // An empty index name dumps in primary-key order, which here is import order 1 to 1500.
  EXPECT_EQ(DumpedIds(Cairn({"dump", table, "--index", ""}).out), by_id);

  // Case-insensitive titles, equal titles in record-ID order (the key's suffix).
  std::vector<Row> sorted = rows;
  // stable_sort keeps rows with equal folded titles in ID order, which matches the record-ID
  // suffix of the index key.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Row& a, const Row& b) { return Upper(a.title) < Upper(b.title); });
  std::vector<int64_t> by_title;
  for (const Row& row : sorted)
    by_title.push_back(row.id);
  // "t1" is lowercase, which shows that index names are looked up without regard to case.
  for (const char* index : {"T0", "t1", "T2", "T3"}) {
    EXPECT_EQ(DumpedIds(Cairn({"dump", table, "--index", index}).out), by_title) << index;
  }
  // A descending index reverses the whole key, record-ID suffix included.
  sorted = rows;
  // Priority descends, and ties are broken by ID descending too, because the descending index
  // reverses the ID suffix as well.
  std::sort(sorted.begin(), sorted.end(), [](const Row& a, const Row& b) {
    return a.priority != b.priority ? a.priority > b.priority : a.id > b.id;
  });
  std::vector<int64_t> urgent;
  for (const Row& row : sorted)
    urgent.push_back(row.id);
  EXPECT_EQ(DumpedIds(Cairn({"dump", table, "--index", "Urgent"}).out), urgent);

  TJson info = TJson::Parse(Cairn({"info", table}).out);
  for (const TJson& index : info.Find("indexes")->Items()) {
    // Every index, including the primary and "Sys Deleted", holds 1500 entries.
    EXPECT_EQ(index.Find("entries")->AsInteger(), kCount) << index.Write();
  }
  // Items()[1] is T0, the uncompressed Title index, because the primary index comes first in the
  // list.
  EXPECT_EQ(info.Find("indexes")->Items()[1].Find("height")->AsInteger(), 3);
  // An unknown index name makes dump exit 1 with engine error 10022.
  TRunResult unknown = Cairn({"dump", table, "--index", "Nope"});
  EXPECT_EQ(unknown.exit_status, 1);
  EXPECT_NE(unknown.err.find("Cairn Engine Error # 10022 Invalid secondary index name Nope"),
            std::string::npos);
}

// Titles and names in any script are stored as UTF-8: cut on a whole
// character to the field's size in bytes, sorted in code-point order, found
// by filters, field names as bare words included.
TEST_F(CairnCliTest, TextInAnyScriptIsStoredSortedAndFiltered) {
  // The second field has a Cyrillic name. Title holds 20 bytes and that field 10, so the longer
  // values are cut.
  std::string table = Table(R"({"fields": [{"name": "ID", "type": "autoinc"},
      {"name": "Title", "type": "string", "size": 20}, {"name": "Автор", "type": "string", "size": 10}],
    "primary": {"fields": ["ID"]},
    "indexes": [{"name": "Title", "fields": ["Title"], "case_insensitive": true, "compression": 3}]})");
  // The Japanese title is 24 bytes, its 7th character bytes 19 to 21; the
  // Greek name is cut after 9 bytes, its 5th character ending at byte 11.
  std::string rows = WriteFile("rows.jsonl", R"({"Title":"日本語のアイデア","Автор":"Żaneta"}
{"Title":"Идея про кофе","Автор":"Ἀριστοτέλης"}
{"Title":"idea","Автор":"Ann"}
{"Title":"Ωmega ideas","Автор":"Żaneta"}
)");
  TRunResult imported = Cairn({"import", table, rows});
  ASSERT_EQ(imported.exit_status, 0) << imported.err;

  TRunResult dump = Cairn({"dump", table});
  ASSERT_EQ(dump.exit_status, 0) << dump.err;
  // Only Title and the Cyrillic field are kept, as pairs, in the order the records were dumped.
  std::vector<std::pair<std::string, std::string>> stored;
  std::istringstream lines(dump.out);
  for (std::string line; std::getline(lines, line);) {
    TJson record = TJson::Parse(line);
    stored.emplace_back(record.Find("Title")->AsString(), record.Find("Автор")->AsString());
  }
  EXPECT_EQ(stored, (std::vector<std::pair<std::string, std::string>>{{"日本語のアイ", "Żaneta"},
                                                                      {"Идея про ко", "Ἀρισ"},
                                                                      {"idea", "Ann"},
                                                                      {"Ωmega ideas", "Żaneta"}}));

  // Byte order is code-point order: Latin, Greek, Cyrillic, Japanese.
  EXPECT_EQ(DumpedIds(Cairn({"dump", table, "--index", "Title"}).out),
            (std::vector<int64_t>{3, 4, 2, 1}));

  // A trailing * in a constant matches a prefix. A field name can be written bare or in brackets.
  struct TCase {
    const char* filter;
    std::vector<int64_t> ids;
  } cases[] = {
      {"Title = 'Идея*'", {2}},
      {"Title = '日本語*'", {1}},
      {"Автор = 'Żaneta'", {1, 4}},
      {"[Автор] <> 'Żaneta' and Title > 'Ω'", {2}},
  };
  // Row 2 is the only one that passes the last case: rows 2 and 3 have another author, but "idea"
  // sorts below 'Ω' and the Cyrillic title sorts above it.
  for (const TCase& each : cases) {
    TRunResult filtered = Cairn({"dump", table, "--filter", each.filter});
    EXPECT_EQ(filtered.exit_status, 0) << each.filter << ": " << filtered.err;
    EXPECT_EQ(DumpedIds(filtered.out), each.ids) << each.filter;
  }
  // Letter case is folded for ASCII letters only.
  EXPECT_EQ(
      DumpedIds(Cairn({"dump", table, "--filter", "Title = 'IDEA'", "--case-insensitive"}).out),
      (std::vector<int64_t>{3}));
  // A lowercase Cyrillic pattern finds nothing even with --case-insensitive, because only ASCII
  // letters are folded.
  EXPECT_EQ(
      DumpedIds(Cairn({"dump", table, "--filter", "Title = 'идея*'", "--case-insensitive"}).out),
      (std::vector<int64_t>{}));
  // The index keys built from UTF-8 titles must pass verify.
  EXPECT_EQ(Cairn({"verify", table}).exit_status, 0);
}

TEST_F(CairnCliTest, TablesWithALocaleKeepItsCodePageAndSortInItsLanguage) {
  // In each case the language ID comes with the code page that info must report. The title bytes
  // come from the data file itself, and a filter is given with the IDs it must return.
  struct TCase {
    const char* language;
    int language_id;
    int code_page;
    std::vector<std::string> titles;  // IDs 1, 2, ...
    std::vector<std::string> stored;  // as dumped: cut at 12 bytes of the code page
    std::string bytes;                // a stored title in the code page
    std::vector<int64_t> by_title;
    std::string filter;  // case-insensitive
    std::vector<int64_t> filtered;
  } cases[] = {
      {"German",
       0x0407,
       1252,
       {"Zucker", "Öl", "Apfel", "Ähre"},
       {},
       "\xD6l",
       {4, 3, 2, 1},
       "Title = 'ÖL'",
       {2}},
      {"Russian",
       0x0419,
       1251,
       {"жук", "ёлка", "ель", "Яблоко", "арбуз"},
       {},
       "\xE6\xF3\xEA",
       {5, 2, 3, 1, 4},
       "Title = 'ЖУ*'",
       {1}},
      {"Greek",
       0x0408,
       1253,
       {"Ωραίο", "ωμέγα", "Άλφα", "βήτα"},
       {},
       "\xE2\xDE\xF4\xE1",
       {3, 4, 2, 1},
       "Title = 'ΒΉΤΑ'",
       {4}},
      {"Japanese",
       0x0411,
       932,
       {"日本語のアイデア", "ＡＢＣ", "abd"},
       {"日本語のアイ", "ＡＢＣ", "abd"},
       "\x93\xFA\x96\x7B",
       {2, 3, 1},
       "Title = 'abc'",
       {2}},
  };
  // SCOPED_TRACE adds the language to any failure inside the loop.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.language);
    // The table is named after the language, so each case has its own files in the shared folder.
    std::string table = Table(R"({"fields": [{"name": "ID", "type": "autoinc"},
        {"name": "Title", "type": "string", "size": 12}],
      "primary": {"fields": ["ID"]},
      "indexes": [{"name": "Title", "fields": ["Title"], "case_insensitive": true}],
      "options": {"language_id": )" +
                                  std::to_string(c.language_id) + "}}",
                              c.language);
    std::string rows;
    for (const std::string& title : c.titles)
      rows += R"({"Title":")" + title + "\"}\n";
    TRunResult imported = Cairn({"import", table, WriteFile("rows.jsonl", rows)});
    ASSERT_EQ(imported.exit_status, 0) << imported.err;

    TJson info = TJson::Parse(Cairn({"info", table}).out);
    EXPECT_EQ(info.Find("locale")->Find("code_page")->AsInteger(), c.code_page);
    std::vector<std::string> dumped;
    std::istringstream lines(Cairn({"dump", table}).out);
    for (std::string line; std::getline(lines, line);)
      dumped.push_back(TJson::Parse(line).Find("Title")->AsString());
    // An empty stored list means no title was cut, so the titles must come back exactly as
    // imported.
    EXPECT_EQ(dumped, c.stored.empty() ? c.titles : c.stored);
    // The raw data file is searched for the title's bytes in the code page. This shows the titles
    // are stored in that encoding, not as UTF-8.
    std::ifstream data_file(dir_.File(std::string(c.language) + ".DAT"), std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(data_file)), {});
    EXPECT_NE(data.find(c.bytes), std::string::npos);

    EXPECT_EQ(DumpedIds(Cairn({"dump", table, "--index", "Title"}).out), c.by_title);
    EXPECT_EQ(DumpedIds(Cairn({"dump", table, "--filter", c.filter, "--case-insensitive"}).out),
              c.filtered);

    // A repair builds every index again, in the language's order.
    EXPECT_EQ(Cairn({"verify", table}).exit_status, 0);
    // The same 10-byte damage as in the verify test, on this language's data file.
    std::ofstream(dir_.File(std::string(c.language) + ".DAT"), std::ios::binary | std::ios::app)
        << "0123456789";
    EXPECT_EQ(Cairn({"verify", table}).exit_status, 1);
    TRunResult repaired = Cairn({"repair", table});
    EXPECT_EQ(repaired.exit_status, 0) << repaired.err;
    EXPECT_EQ(Cairn({"verify", table}).exit_status, 0);
    // The repair rebuilt the indexes, and the Title order after it must match the language's order
    // from before.
    EXPECT_EQ(DumpedIds(Cairn({"dump", table, "--index", "Title"}).out), c.by_title);
  }
}

TEST_F(CairnCliTest, ALocaleReadsItsDefaultsAndLimitsAndAnUnknownOneIsRefused) {
  // The default date and the minimum amount are written in the forms this locale reads:
  // day.month.year and a decimal comma. The dumped date 2001-12-31 and the rejection of 1.25 below
  // confirm both.
  std::string table = Table(R"({"fields": [{"name": "ID", "type": "autoinc"},
      {"name": "Title", "type": "string", "size": 20, "default": "Ohne Titel"},
      {"name": "Day", "type": "date", "default": "31.12.2001"},
      {"name": "Amount", "type": "bcd", "decimals": 2, "min": "1,5"}],
    "options": {"language_id": 1031}})");
  // The row gives only Amount, so Title and Day take their defaults.
  TRunResult imported = Cairn({"import", table,
                               WriteFile("rows.jsonl", R"({"Amount":"2.50"})"
                                                       "\n")});
  ASSERT_EQ(imported.exit_status, 0) << imported.err;
  TJson record = TJson::Parse(Cairn({"dump", table}).out);
  // The dump writes dates in ISO form whatever the locale is.
  EXPECT_EQ(record.Find("Day")->AsString(), "2001-12-31");
  EXPECT_EQ(record.Find("Title")->AsString(), "Ohne Titel");
  // 1.25 is below the minimum of 1.5, so the import fails, and stderr carries error number 9730.
  TRunResult below = Cairn({"import", table,
                            WriteFile("low.jsonl", R"({"Amount":"1.25"})"
                                                   "\n")});
  EXPECT_EQ(below.exit_status, 1);
  EXPECT_NE(below.err.find("9730"), std::string::npos) << below.err;

  // create refuses a language ID it does not know, with error 15878, and leaves no data file
  // behind.
  TRunResult unknown =
      Cairn({"create", WriteFile("unknown.json", R"({"fields": [{"name": "N", "type": "integer"}],
                                  "options": {"language_id": 4660}})"),
             dir_.File("unknown")});
  EXPECT_EQ(unknown.exit_status, 1);
  EXPECT_NE(unknown.err.find("Cairn Engine Error # 15878"), std::string::npos) << unknown.err;
  EXPECT_FALSE(std::ifstream(dir_.File("unknown.DAT")).good());
}

TEST_F(CairnCliTest, DumpFilterShowsWhetherAnIndexServedIt) {
  // The same filter runs once with an index on the date field and once without one.
  for (bool indexed : {true, false}) {
    std::string indexes =
        indexed ? R"(, "indexes": [{"name": "Remind", "fields": ["Remind date"]}])" : "";
    std::string table = Table(R"({"fields": [{"name": "ID", "type": "autoinc"},
        {"name": "Title", "type": "string", "size": 20}, {"name": "Remind date", "type": "date"}],
        "primary": {"fields": ["ID"]})" +
                                  indexes + "}",
                              indexed ? "indexed" : "plain");
    std::string rows = WriteFile("rows.jsonl",
                                 R"({"Title":"a","Remind date":"2001-12-30"}
{"Title":"b","Remind date":null}
{"Title":"c","Remind date":"2002-01-02"}
{"Title":"d","Remind date":"2001-06-01"}
)");
    ASSERT_EQ(Cairn({"import", table, rows}).exit_status, 0);
    // By default the date constants use the month/day/year form. A field name with a space needs
    // brackets. --stats writes a JSON summary to stderr, kept apart from the records on stdout.
    TRunResult dump = Cairn({"dump", table, "--filter",
                             "[Remind date] <= '12/31/2001' and [Remind date] <> null", "--stats"});
    ASSERT_EQ(dump.exit_status, 0) << dump.err;
    // Rows 1 and 4 fall on or before 2001-12-31. Row 2 is null, and row 3 is in 2002.
    EXPECT_EQ(DumpedIds(dump.out), (std::vector<int64_t>{1, 4}));
    TJson stats = TJson::Parse(dump.err);
    // With the index, no data record is read. Without it, all four are read.
    EXPECT_EQ(stats.Find("records_read")->AsInteger(), indexed ? 0 : 4);
    EXPECT_EQ(stats.Find("root_level")->AsInteger(), indexed ? 0 : 2);
    EXPECT_EQ(stats.Find("visible")->AsInteger(), 2);
    // Another short date format for the constants.
    TRunResult dated = Cairn(
        {"dump", table, "--filter", "[Remind date] = '2002-01-02'", "--date-format", "yyyy-MM-dd"});
    EXPECT_EQ(DumpedIds(dated.out), (std::vector<int64_t>{3}));
    // A date constant that cannot be read makes dump exit 1.
    TRunResult bad = Cairn({"dump", table, "--filter", "[Remind date] = 'never'"});
    EXPECT_EQ(bad.exit_status, 1);
    EXPECT_NE(bad.err.find("'never' is not a valid date"), std::string::npos) << bad.err;
  }
}

TEST_F(CairnCliTest, TableNamesInAnyFormOpenTheSameTable) {
  std::string table = Table(R"({"fields": [{"name": "N", "type": "integer"}]})", "Mixed");
  // The table was created as "Mixed". It must open without an extension, with ".dat", with ".DAT",
  // and as "MIXED.Dat", where even the base name's case differs.
  for (const std::string& name : {table, table + ".dat", table + ".DAT", dir_.File("MIXED.Dat")}) {
    TRunResult info = Cairn({"info", name});
    EXPECT_EQ(info.exit_status, 0) << name << ": " << info.err;
  }
}

// Exit status 1 is used for engine errors and for a table that already exists. Exit status 2 is
// used for usage and schema-file errors. Field names that differ only in case (N and n) are an
// engine error, so that case exits 1.
TEST_F(CairnCliTest, ExitStatusesAndMessages) {
  std::string table = Table(R"({"fields": [{"name": "N", "type": "integer"}]})");
  struct Case {
    std::vector<std::string> args;
    int exit_status;
    std::string err_contains;
  } cases[] = {
      {{"info", dir_.File("missing")},
       1,
       "Cairn Engine Error # 11010 Invalid path or file name for data file " +
           dir_.File("missing.DAT")},
      {{"create", WriteFile("s.json", R"({"fields": [{"name": "N", "type": "integer"}]})"), table},
       1,
       "already exists"},
      {{"create", WriteFile("bad.json", R"({"fields": [{"name": "N", "type": "number"}]})"),
        dir_.File("new")},
       2,
       "unknown type \"number\""},
      {{"create", WriteFile("broken.json", R"({"fields": [)"), dir_.File("new")},
       2,
       "not valid JSON"},
      {{"create",
        WriteFile(
            "dup.json",
            R"({"fields": [{"name": "N", "type": "integer"}, {"name": "n", "type": "date"}]})"),
        dir_.File("new")},
       1,
       "Cairn Engine Error # 10038 Invalid or duplicate field name n"},
      {{"frobnicate"}, 2, "unknown command"},
      {{"dump", table, "--fast"}, 2, "unknown option --fast"},
      {{"dump"}, 2, "missing arguments"},
      {{}, 2, "usage: cairn"},
  };
  for (const Case& c : cases) {
    TRunResult result = Cairn(c.args);
    // c.args[0] is read only when the list is not empty, because the last case runs with no
    // arguments at all.
    EXPECT_EQ(result.exit_status, c.exit_status) << (c.args.empty() ? "" : c.args[0]) << result.err;
    EXPECT_NE(result.err.find(c.err_contains), std::string::npos) << result.err;
  }
  // --help writes the usage text to stdout and exits 0, unlike the usage errors above.
  TRunResult help = Cairn({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.out.find("usage: cairn"), std::string::npos);
  TRunResult version = Cairn({"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_NE(version.out.find("1.21"), std::string::npos);
}

}  // namespace
}  // namespace cairn
