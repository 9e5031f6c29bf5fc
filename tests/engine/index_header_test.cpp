#include "engine/files/index_header.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace cairn {
namespace {

TIndexDescriptor Descriptor(const char* name, uint16_t key_length, int32_t root) {
  TIndexDescriptor d;
  d.IndexName = name;
  d.KeyLength = key_length;
  d.KeyFieldCount = 1;
  d.KeyFields[0] = 2;
  d.RootPage = root;
  return d;
}

std::vector<uint8_t> FullyEncoded(const TIndexHeader& header) {
  std::vector<uint8_t> bytes(kIndexPageSize);
  EncodeIndexHeader(header, bytes.data());
  return bytes;
}

TEST(IndexHeaderEncoderTest, EachHeaderOfASeriesIsEncodedAsOnItsOwn) {
  // The encoder keeps the page between headers and encodes again only the
  // descriptors that changed: each step must still give the bytes of a
  // header encoded from nothing, and decode back to the header.
  struct Step {
    const char* name;
    std::function<void(TIndexHeader&)> change;
  };
  const Step steps[] = {
      {"the first header",
       [](TIndexHeader& h) {
         h.Indexes[0] = Descriptor("", 4, 4096);
         h.Indexes[1] = Descriptor("Title", 105, 8192);
         h.SecondaryIndexCount = 1;
       }},
      {"counters only",
       [](TIndexHeader& h) {
         ++h.ChangeCount;
         h.LiveRecordCount = 17;
       }},
      {"a root page", [](TIndexHeader& h) { h.Indexes[1].RootPage = 12288; }},
      {"a new index with a long name",
       [](TIndexHeader& h) {
         h.Indexes[2] = Descriptor("Remind date of the entry", 9, 16384);
         h.SecondaryIndexCount = 2;
       }},
      {"its name shortened", [](TIndexHeader& h) { h.Indexes[2].IndexName = "Date"; }},
      {"the index removed",
       [](TIndexHeader& h) {
         h.Indexes[2] = TIndexDescriptor{};
         h.SecondaryIndexCount = 1;
       }},
      {"the last slot and the other counters",
       [](TIndexHeader& h) {
         h.Indexes[kSysDeletedIndex] = SysDeletedDescriptor();
         h.NextPageOffset = 20480;
         h.NoPrimaryIndex = 1;
         h.HeaderModified = 1;
       }},
  };
  TIndexHeader header;
  TIndexHeaderEncoder encoder;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(header);
    const uint8_t* encoded = encoder.Encode(header);
    EXPECT_EQ(std::vector<uint8_t>(encoded, encoded + kIndexPageSize), FullyEncoded(header));
    TIndexHeader decoded = DecodeIndexHeader(encoded);
    EXPECT_EQ(decoded.Indexes, header.Indexes);
    EXPECT_EQ(decoded.ChangeCount, header.ChangeCount);
    EXPECT_EQ(decoded.LiveRecordCount, header.LiveRecordCount);
    EXPECT_EQ(decoded.NextPageOffset, header.NextPageOffset);
  }
}

}  // namespace
}  // namespace cairn
