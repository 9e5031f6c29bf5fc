// A table written byte by byte, without the engine's own encoders, read by
// the cairn tool: shows that the engine reads the file formats as they are,
// not only as it writes them itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/cairn/child_process.h"
#include "tools/cairn/json.h"

namespace cairn {
namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, size_t at, int v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(Bytes& b, size_t at, int64_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutCounted(Bytes& b, size_t at, const std::string& s) {
  b[at] = static_cast<uint8_t>(s.size());
  for (size_t i = 0; i < s.size(); ++i)
    b[at + 1 + i] = static_cast<uint8_t>(s[i]);
}

// The table cipher, written out again here on purpose.
void Encipher(uint8_t* p, size_t n, uint8_t lo, uint8_t hi) {
  for (size_t i = 0; i < n; ++i, ++lo, --hi)
    p[i] ^= static_cast<uint8_t>(lo ^ hi);
}

void Save(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// "hand": ID autoinc, Name string 10, Memo blob; no primary index; BLOB
// blocks of 64 bytes; enciphered with the password "pw". One record (ID 7)
// whose memo of 100 bytes spans three blocks.
void WriteHandmadeTable(const std::string& base, const std::string& memo) {
  // Data file: header, three descriptors, one record of 26 bytes.
  Bytes data(127 + 3 * 768 + 26, 0);
  Put32(data, 4, 64);   // BlobBlockSize
  data[8] = 3;          // FormatVersion
  Put32(data, 13, 2);   // NextRecordNo
  Put32(data, 17, 7);   // LastRecordID
  Put16(data, 21, 26);  // RecordSize
  Put16(data, 23, 3);   // FieldCount
  Put16(data, 25, 1);   // BlobFieldCount
  data[86] = 1;         // Encrypted
  PutCounted(data, 87, "pw");
  Encipher(&data[88], 2, 39, 204);
  struct Field {
    const char* name;
    int type, sub_type, size, phys, offset;
  } fields[] = {{"ID", 6, 29, 0, 4, 5}, {"Name", 1, 0, 10, 11, 9}, {"Memo", 3, 22, 0, 4, 21}};
  for (int i = 0; i < 3; ++i) {
    size_t d = 127 + 768 * static_cast<size_t>(i);
    Put16(data, d, i + 1);
    PutCounted(data, d + 2, fields[i].name);
    data[d + 84] = static_cast<uint8_t>(fields[i].type);
    data[d + 85] = static_cast<uint8_t>(fields[i].sub_type);
    data[d + 86] = static_cast<uint8_t>(fields[i].size);
    data[d + 88] = static_cast<uint8_t>(fields[i].phys);
    Put16(data, d + 90, fields[i].offset);
  }
  Encipher(&data[127], 3 * 768, 23, 170);
  size_t r = 127 + 3 * 768;
  Put32(data, r + 1, 1);  // RecordNo
  Put32(data, r + 5, 7);  // RecordID
  data[r + 9] = 1;
  const char name[] = "H\xC3\xA9llo";  // UTF-8
  for (size_t i = 0; i < 6; ++i)
    data[r + 10 + i] = static_cast<uint8_t>(name[i]);
  data[r + 21] = 1;
  Put32(data, r + 22, 512);  // first block
  Encipher(&data[r], 26, 23, 170);
  Save(base + ".DAT", data);

  // Index file: header only; no primary index; "Sys Deleted" in slot 31.
  Bytes index(4096, 0);
  index[8] = 3;
  Put32(index, 9, 4096);
  size_t sys = 14 + 120 * 31;
  PutCounted(index, sys, "Sys Deleted");
  Put16(index, sys + 31, 5);
  Put32(index, 3974, 1);  // LiveRecordCount
  index[3978] = 1;        // NoPrimaryIndex
  Encipher(index.data(), index.size(), 23, 170);
  Save(base + ".IDX", index);

  // BLOB file: header and three 64-byte blocks (46 data bytes each).
  Bytes blob(512 + 3 * 64, 0);
  blob[8] = 3;
  Put32(blob, 13, 512 + 3 * 64);
  Encipher(blob.data(), 512, 23, 170);
  size_t copied = 0;
  for (int k = 0; k < 3; ++k) {
    size_t at = 512 + 64 * static_cast<size_t>(k);
    size_t used = std::min<size_t>(46, memo.size() - copied);
    Put32(blob, at, k == 0 ? 0 : static_cast<int64_t>(at - 64));
    Put32(blob, at + 4, k == 2 ? 0 : static_cast<int64_t>(at + 64));
    Put16(blob, at + 8, static_cast<int>(used));
    Put32(blob, at + 10, 1);  // OwnerRecord
    Put32(blob, at + 14, k == 0 ? static_cast<int64_t>(memo.size()) : 0);
    for (size_t i = 0; i < used; ++i)
      blob[at + 18 + i] = static_cast<uint8_t>(memo[copied + i]);
    copied += used;
    Encipher(&blob[at], 18, 23, 170);       // the block header: one stream
    Encipher(&blob[at + 18], 46, 23, 170);  // the data bytes: another
  }
  Save(base + ".BLB", blob);
}

TEST(HandmadeTableTest, AnEncipheredTableWithAMultiBlockMemoReadsBack) {
  testing::TTempDir dir;
  std::string memo;
  for (int i = 0; i < 100; ++i)
    memo += static_cast<char>('a' + i % 26);
  WriteHandmadeTable(dir.File("hand"), memo);

  tool::TRunResult dump =
      tool::RunProgram({CAIRN_TOOL_PATH, "dump", dir.File("hand.dat"), "--password", "pw"});
  ASSERT_EQ(dump.exit_status, 0) << dump.err;
  EXPECT_EQ(dump.out, "{\"ID\":7,\"Name\":\"H\xC3\xA9llo\",\"Memo\":\"" + memo + "\"}\n");

  tool::TRunResult info =
      tool::RunProgram({CAIRN_TOOL_PATH, "info", dir.File("hand"), "--password", "pw"});
  ASSERT_EQ(info.exit_status, 0) << info.err;
  tool::TJson json = tool::TJson::Parse(info.out);
  EXPECT_EQ(json.Find("counts")->Find("live_records")->AsInteger(), 1);
  EXPECT_EQ(json.Find("counts")->Find("blob_blocks")->AsInteger(), 3);
  EXPECT_EQ(json.Find("fields")->Items()[2].Find("subtype")->AsInteger(), 22);

  tool::TRunResult refused = tool::RunProgram({CAIRN_TOOL_PATH, "dump", dir.File("hand")});
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_NE(refused.err.find("10498"), std::string::npos);
}

}  // namespace
}  // namespace cairn
