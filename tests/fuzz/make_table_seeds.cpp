// Writes the seed corpus of the table fuzz target: small valid tables made
// with the engine (empty, with records and BLOB values, with deleted
// records, without a primary index, enciphered), each as one input file.
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/core/file_session.h"
#include "engine/files/data_file.h"
#include "engine/files/field_types.h"
#include "tests/fuzz/table_input.h"
#include "tests/support/sample_table.h"
#include "tests/support/table_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace cairn;

// Reads the table's data, index and BLOB files by extension and joins them into the input the
// table fuzz target splits again; the stream is binary, so no byte is changed.
void Save(const std::string& table, const std::string& seed) {
  fuzz::TTableFiles files;
  files.data = testing::ReadBytes(table + ".DAT");
  files.index = testing::ReadBytes(table + ".IDX");
  files.blob = testing::ReadBytes(table + ".BLB");
  std::vector<uint8_t> bytes = fuzz::JoinTableInput(files);
  std::ofstream(seed, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Inserts records 1 to the count, then deletes the listed numbers, which name records just
// inserted; text lengths follow i*23 mod 130, so record 6 gets 138 mod 130 = 8 bytes.
void Fill(const std::string& table, int records, std::initializer_list<int32_t> deleted) {
  TDataFile file;
  file.SetTableName(table);
  file.OpenTable();
  for (int32_t i = 1; i <= records; ++i) {
    testing::InsertSample(file, i, "t" + std::to_string(i % 4),
                          testing::SampleText(i, static_cast<size_t>(i * 23 % 130)));
  }
  for (int32_t n : deleted)
    file.DeleteRecord(n);
  file.CloseTable();
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the output directory, is taken; any other count exits with 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_table_seeds DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  TEngineScope engine;
  testing::TTempDir work;
  std::string table = work.File("t");

  // Each CreateTable starts over at the same path, so a seed holds only what was done since.
  CreateTable(table, testing::SampleDefinition());
  Save(table, dir + "/empty");
  Fill(table, 6, {2, 5});
  Save(table, dir + "/sample");

  CreateTable(table, testing::SampleDefinition());
  Fill(table, 40, {3, 17, 30});
  Save(table, dir + "/sample40");

  TTableDef log = testing::LogDefinition(false);
  CreateTable(table, log);
  Save(table, dir + "/natural");

  TTableDef secret = testing::SampleDefinition();
  // The table fuzz target adds this password to its session, so it can open this seed.
  secret.password = "pw";
  CreateTable(table, secret);
  Save(table, dir + "/enciphered");
  return 0;
}
