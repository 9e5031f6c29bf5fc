/*
 * Checks how TPage lays out index pages in bytes: the 13-byte header, the entry layout for each
 * compression mode, the 255 cap on the shared and zero-run counts, and the refusal of malformed
 * bytes. Each test builds a page with Insert, writes it with Encode into a kIndexPageSize buffer,
 * and reads it back with Decode. Most tests compare hex text with hand-worked layouts. The random
 * test checks that decoding and re-encoding give the same keys, refs, used bytes and identical
 * bytes in every mode.
 */
#include "engine/files/index_page.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/core/byte_order.h"
#include "tests/engine/index_test_support.h"

namespace cairn {
namespace {

using index_test::Bytes;
using index_test::Hex;
using index_test::TBytes;

TPageFormat Format(int key_length, int compression, bool suffix = false) {
  TPageFormat f;
  f.KeyLength = key_length;
  f.Compression = compression;
  f.HasSuffix = suffix;
  return f;
}

// A root leaf holding `keys` with record numbers 1, 2, 3, ...
TPage Leaf(const TPageFormat& format, const std::vector<TBytes>& keys) {
  // The offset is not among the encoded header's 13 bytes, which hold type, entry count, prev,
  // next and used bytes.
  TPage page(4096, format);
  page.SetPageType(kRootLeafPage);
  for (size_t i = 0; i < keys.size(); ++i) {
    // Inserting at index i appends, so callers pass keys already sorted; leaf inserts take only
    // the ref, here i + 1.
    page.Insert(static_cast<int>(i), keys[i].data(), static_cast<int32_t>(i + 1));
  }
  return page;
}

TBytes Encoded(const TPage& page) {
  TBytes bytes(kIndexPageSize);
  EXPECT_TRUE(page.Encode(bytes.data()));
  return bytes;
}

// The entry area as hex, up to `used` bytes, and whether the rest is zero.
std::string Entries(const TBytes& bytes, int used) {
  // Any non-zero byte past the used entries replaces the hex with this marker, so stale bytes
  // beyond the end fail the comparison.
  for (size_t i = kPageHeaderSize + used; i < bytes.size(); ++i) {
    if (bytes[i] != 0) return "non-zero byte after the entries";
  }
  return Hex(bytes.data() + kPageHeaderSize, used);
}

TEST(IndexPageTest, LeadingByteCompressionExample) {
  TPage page = Leaf(Format(4, kCompressLeading),
                    {Bytes({0x41, 0x42, 0x43, 0x44}), Bytes({0x41, 0x42, 0x43, 0x45}),
                     Bytes({0x41, 0x42, 0x58, 0x00})});
  TBytes bytes = Encoded(page);
  // PageType 3, EntryCount 3, no links, PageUsedBytes 10 + 7 + 8.
  EXPECT_EQ(Hex(bytes.data(), kPageHeaderSize), "03 03 00 00 00 00 00 00 00 00 00 19 00");
  // Each compressed leaf entry is two count bytes, then the key bytes not shared with the previous
  // key, then a little-endian 4-byte ref: 10 + 7 + 8 = 25.
  EXPECT_EQ(Entries(bytes, 25),
            "00 00 41 42 43 44 01 00 00 00 "  // p = 0, the whole key
            "03 00 45 02 00 00 00 "           // p = 3
            "02 00 58 00 03 00 00 00");       // p = 2
  EXPECT_EQ(page.UsedBytes(), 25);
}

TEST(IndexPageTest, TrailingZeroCompressionSkipsTheSuffix) {
  // The suffix's own zero bytes are never cut.
  TPage page = Leaf(Format(10, kCompressTrailing, true),
                    {Bytes({0x01, 0x41, 0x42, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x07}),
                     Bytes({0x01, 0x41, 0x43, 0x00, 0x00, 0x01, 0x80, 0x00, 0x00, 0x00})});
  // With trailing compression alone, the first count byte is the zero run t and the second stays
  // 0. The run counted ends just before the 4-byte suffix: key 1 cuts 3 zeros (2 + 3 + 4 + 4 =
  // 13), while key 2's body ends in 01 and keeps all 10 bytes (16).
  EXPECT_EQ(Entries(Encoded(page), 13 + 16),
            "03 00 01 41 42 80 00 00 07 01 00 00 00 "
            "00 00 01 41 43 00 00 01 80 00 00 00 02 00 00 00");
  TPage plain = Leaf(Format(6, kCompressTrailing), {Bytes({0x01, 0x41, 0x00, 0x00, 0x00, 0x00})});
  // Without a suffix the run reaches the key's end: cutting 4 zeros from 6 bytes leaves 01 41.
  EXPECT_EQ(Entries(Encoded(plain), 8), "04 00 01 41 01 00 00 00");
}

TEST(IndexPageTest, BothCompressionsWithASuffix) {
  TPage page = Leaf(Format(10, kCompressBoth, true),
                    {Bytes({0x01, 0x41, 0x42, 0x43, 0x44, 0x45, 0x80, 0x00, 0x00, 0x01}),
                     Bytes({0x01, 0x41, 0x42, 0x43, 0x44, 0x45, 0x80, 0x00, 0x00, 0x02}),
                     Bytes({0x01, 0x41, 0x50, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x03}),
                     Bytes({0x01, 0x41, 0x50, 0x00, 0x00, 0x00, 0x81, 0x00, 0x00, 0x00})});
  // Here p comes first and t second, and each entry stores k - p - t key bytes; for the third
  // entry that is 10 - 2 - 3 = 5.
  EXPECT_EQ(Entries(Encoded(page), 16 + 7 + 11 + 10),
            // first entry: p 0, t 0, whole key
            "00 00 01 41 42 43 44 45 80 00 00 01 01 00 00 00 "
            // shares 9 bytes: k - p < 5, so t is 0 and bytes 9 ... 9 follow
            "09 00 02 02 00 00 00 "
            // shares 2 bytes, 3 zero bytes before the suffix are cut
            "02 03 50 80 00 00 03 03 00 00 00 "
            // shares the whole body (p = k - 4): t 0 and the 4 suffix bytes
            "06 00 81 00 00 00 04 00 00 00");
}

TEST(IndexPageTest, BothCompressionsCapCountsAt255) {
  // 300 shared leading bytes and 299 trailing zeros: p and t stop at 255.
  TBytes first(600, 0), second(600, 0);
  first[0] = second[0] = 0x01;
  for (int i = 1; i < 300; ++i)
    first[i] = second[i] = 'A';
  first[300] = 'B';
  second[300] = 'C';
  TPage page = Leaf(Format(600, kCompressBoth), {first, second});
  TBytes bytes = Encoded(page);
  // The first key has 'B' at byte 300 and then 299 zeros, so t caps at 255 and 345 key bytes
  // remain. The second shares 300 bytes with the first, capped at 255, and also ends in 299 zeros,
  // which leaves 90 key bytes.
  const int first_size = 2 + 600 - 0 - 255 + 4;
  const int second_size = 2 + 600 - 255 - 255 + 4;
  EXPECT_EQ(page.UsedBytes(), first_size + second_size);
  // PageUsedBytes is an unsigned 16-bit value at header offset 11; 351 + 96 = 447 needs both
  // bytes.
  EXPECT_EQ(LoadU16(bytes.data() + 11), first_size + second_size);
  const uint8_t* e2 = bytes.data() + kPageHeaderSize + first_size;
  EXPECT_EQ(Hex(e2, 2), "FF FF");
  // Key bytes 255 ... 344: 45 more 'A's, 'C', 44 zeros; then record 2.
  EXPECT_EQ(e2[2 + 44], 'A');
  EXPECT_EQ(e2[2 + 45], 'C');
  EXPECT_EQ(Hex(e2 + 2 + 90, 4), "02 00 00 00");
  TPage copy(4096, page.Format());
  ASSERT_TRUE(copy.Decode(bytes.data()));
  // Decode must rebuild the 255 shared bytes from the first key and restore the zero tail.
  EXPECT_EQ(TBytes(copy.Key(1), copy.Key(1) + 600), second);
}

TEST(IndexPageTest, BranchAndUncompressedLeafLayouts) {
  TPage branch(8192, Format(3, kCompressBoth));
  branch.SetPageType(kBranchPage);
  branch.SetPrevPage(4096);
  branch.SetNextPage(12288);
  branch.Insert(0, Bytes({1, 2, 3}).data(), 16384, 7);
  branch.Insert(1, Bytes({1, 2, 4}).data(), 20480, 300);
  // A branch entry is the raw key, the 4-byte child offset and the 4-byte count, 11 bytes each
  // here; 300 encodes as 2C 01.
  TBytes bytes = Encoded(branch);
  // Branches are never compressed; PageUsedBytes stays 0.
  EXPECT_EQ(Hex(bytes.data(), kPageHeaderSize), "01 02 00 00 10 00 00 00 30 00 00 00 00");
  EXPECT_EQ(Entries(bytes, 22),
            "01 02 03 00 40 00 00 07 00 00 00 01 02 04 00 50 00 00 2C 01 00 00");
  TPage leaf = Leaf(Format(3, kCompressNone), {Bytes({9, 9, 9})});
  // An uncompressed leaf entry is the key followed by the ref, with no count bytes.
  EXPECT_EQ(Entries(Encoded(leaf), 7), "09 09 09 01 00 00 00");
}

TEST(IndexPageTest, DecodingStoredBytesAndEncodingThemAgain) {
  // The leading-byte example as it lies in a file.
  TBytes stored(kIndexPageSize, 0);
  const TBytes image =
      Bytes({0x02, 0x03, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x19, 0x00,
             0x00, 0x00, 0x41, 0x42, 0x43, 0x44, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x45,
             0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x58, 0x00, 0x03, 0x00, 0x00, 0x00});
  // The header gives page type 2 and prev 4096, and the rest of the page stays zero, so Encode
  // must reproduce those zeros exactly.
  std::copy(image.begin(), image.end(), stored.begin());
  TPage page(8192, Format(4, kCompressLeading));
  ASSERT_TRUE(page.Decode(stored.data()));
  EXPECT_EQ(page.PageType(), kLeafPage);
  EXPECT_EQ(page.PrevPage(), 4096);
  ASSERT_EQ(page.EntryCount(), 3);
  EXPECT_EQ(Hex(page.Key(2), 4), "41 42 58 00");
  EXPECT_EQ(page.Ref(2), 3);
  EXPECT_FALSE(page.IsModified());
  EXPECT_EQ(Encoded(page), stored);
}

TEST(IndexPageTest, RandomPagesSurviveARoundTripInEveryMode) {
  std::mt19937 rng(7);
  for (int compression = 0; compression <= 3; ++compression) {
    for (int k : {5, 12, 300}) {
      for (bool suffix : {false, true}) {
        TPageFormat format = Format(k, compression, suffix);
        TPage page(4096, format);
        page.SetPageType(kLeafPage);
        // Keys from a narrow alphabet share prefixes and end in zero runs.
        std::vector<TBytes> keys;
        for (int n = 0; n < 200; ++n) {
          TBytes key(k, 0);
          // The body length runs from 0 to k - 1, so every key ends in at least one zero, and the
          // three-value alphabet makes shared prefixes common.
          int body = static_cast<int>(rng() % k);
          for (int i = 0; i < body; ++i)
            key[i] = static_cast<uint8_t>(rng() % 3);
          keys.push_back(key);
        }
        std::sort(keys.begin(), keys.end());
        // Insert appends, so the keys are sorted and duplicates dropped to keep the entries
        // strictly ascending.
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (const TBytes& key : keys) {
          // k + 6 is the most bytes any mode stores for one entry: two count bytes, the whole key
          // and a 4-byte ref. Stopping here keeps the page within its entry area.
          if (page.UsedBytes() + k + 6 > kPageEntryArea) break;
          // Refs are random 32-bit values cast to int32_t, so negative refs are exercised too.
          page.Insert(page.EntryCount(), key.data(), static_cast<int32_t>(rng()));
        }
        TBytes bytes = Encoded(page);
        TPage copy(4096, format);
        ASSERT_TRUE(copy.Decode(bytes.data())) << compression << " " << k << " " << suffix;
        ASSERT_EQ(copy.EntryCount(), page.EntryCount());
        for (int i = 0; i < page.EntryCount(); ++i) {
          ASSERT_EQ(TBytes(copy.Key(i), copy.Key(i) + k), TBytes(page.Key(i), page.Key(i) + k));
          ASSERT_EQ(copy.Ref(i), page.Ref(i));
        }
        // The size tracked while inserting must equal the size derived by decoding.
        EXPECT_EQ(copy.UsedBytes(), page.UsedBytes());
        EXPECT_EQ(Encoded(copy), bytes);
      }
    }
  }
}

TEST(IndexPageTest, UsedBytesFollowInsertsAndErasesInTheMiddle) {
  // Inserting between two entries changes the stored size of the next one.
  for (int compression = 1; compression <= 3; ++compression) {
    TPage page =
        Leaf(Format(6, compression), {Bytes({1, 2, 3, 0, 0, 0}), Bytes({1, 2, 5, 5, 0, 0})});
    TBytes middle = Bytes({1, 2, 4, 0, 0, 0});
    // Each check compares incremental size bookkeeping with a page built in order from scratch.
    page.Insert(1, middle.data(), 9);
    TPage fresh = Leaf(Format(6, compression),
                       {Bytes({1, 2, 3, 0, 0, 0}), middle, Bytes({1, 2, 5, 5, 0, 0})});
    EXPECT_EQ(page.UsedBytes(), fresh.UsedBytes()) << compression;
    // After the erase, the former middle key is first and has no predecessor to share bytes with,
    // so under leading compression it must store its whole key.
    page.Erase(0);
    TPage after = Leaf(Format(6, compression), {middle, Bytes({1, 2, 5, 5, 0, 0})});
    EXPECT_EQ(page.UsedBytes(), after.UsedBytes()) << compression;
  }
}

TEST(IndexPageTest, MalformedPagesAreRefused) {
  TPage good = Leaf(Format(4, kCompressBoth), {Bytes({1, 2, 3, 4}), Bytes({1, 2, 3, 5})});
  TBytes bytes = Encoded(good);
  struct TCase {
    const char* name;
    int offset;
    uint8_t value;
  };
  // Each case corrupts one byte of a valid page whose entries take 10 + 7 = 17 bytes. Offset 2 is
  // the high byte of the little-endian entry count, and offset 11 is the low byte of the used
  // bytes. Header + 10 and + 11 are the second entry's p and t: p = 5 exceeds k = 4, and so does p
  // 3 + t 2.
  const TCase cases[] = {
      {"page type 4", 0, 4},
      {"negative entry count", 2, 0x80},
      {"more entries than bytes", 1, 3},
      {"used bytes beyond the entries", 11, 0x20},
      {"first entry sharing bytes", kPageHeaderSize, 1},
      {"shared bytes beyond the key", kPageHeaderSize + 10, 5},
      {"zero run beyond the key", kPageHeaderSize + 11, 2},
  };
  for (const TCase& c : cases) {
    TBytes broken = bytes;
    broken[c.offset] = c.value;
    TPage page(4096, good.Format());
    EXPECT_FALSE(page.Decode(broken.data())) << c.name;
    // A refused page is left with no entries rather than partly filled.
    EXPECT_EQ(page.EntryCount(), 0) << c.name;
  }
  TBytes branch(kIndexPageSize, 0);
  branch[0] = kBranchPage;
  // With k = 4, each branch entry is 12 bytes: the key, the child offset and the count, 4 bytes
  // each.
  StoreI16(branch.data() + 1, 400);  // 400 entries of 12 bytes do not fit
  TPage page(4096, Format(4, kCompressNone));
  EXPECT_FALSE(page.Decode(branch.data()));
}

TEST(IndexPageTest, Capacities) {
  // Capacities come from the format alone. At k = 26 a leaf holds more entries than a branch,
  // whose entries also carry a count; at k = 1036 both hold 3.
  EXPECT_EQ(Format(26, 0).LeafCapacity(), 127);
  EXPECT_EQ(Format(26, 0).BranchCapacity(), 113);
  EXPECT_EQ(Format(1036, 0).LeafCapacity(), 3);
  EXPECT_EQ(Format(1036, 0).BranchCapacity(), 3);
}

}  // namespace
}  // namespace cairn
