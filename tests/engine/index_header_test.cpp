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

// A file's header is written only in the spans the encoder gives. Applied to
// what the file held, they must give the whole new header, also when
// another user wrote the header between two of this one's: a descriptor
// changed back to what this one wrote last is no change for the encoder
// unless it learned what the file held meanwhile.
TEST(IndexHeaderEncoderTest, TheChangedSpansMakeTheFileTheWholeHeaderAfterAnotherUsersWrite) {
  TIndexHeader ours;
  ours.Indexes[0] = Descriptor("", 4, 4096);
  ours.Indexes[kSysDeletedIndex] = SysDeletedDescriptor();
  ours.Indexes[kSysDeletedIndex].FirstFreePage = 8192;
  TIndexHeaderEncoder encoder;
  std::vector<TIndexHeaderEncoder::TSpan> spans;
  const uint8_t* encoded = encoder.Encode(ours, &spans);
  std::vector<uint8_t> file(encoded, encoded + kIndexPageSize);
  ASSERT_EQ(spans.size(), 1u) << "the first header is written whole";

  // Another user takes the free page and writes the header.
  TIndexHeader theirs = ours;
  ++theirs.ChangeCount;
  theirs.Indexes[kSysDeletedIndex].FirstFreePage = 0;
  file = FullyEncoded(theirs);
  encoder.Adopt(file.data(), DecodeIndexHeader(file.data()));

  // This one frees the same page again: its descriptor is as this one wrote
  // it last, but not as the file holds it.
  TIndexHeader next = DecodeIndexHeader(file.data());
  ++next.ChangeCount;
  next.Indexes[kSysDeletedIndex].FirstFreePage = 8192;
  encoded = encoder.Encode(next, &spans);
  for (const TIndexHeaderEncoder::TSpan& span : spans)
    std::memcpy(file.data() + span.begin, encoded + span.begin, size_t(span.end - span.begin));
  EXPECT_EQ(file, FullyEncoded(next));
  EXPECT_EQ(DecodeIndexHeader(file.data()).Indexes[kSysDeletedIndex].FirstFreePage, 8192);
  // Only the counters and the one descriptor were written.
  size_t written = 0;
  for (const TIndexHeaderEncoder::TSpan& span : spans)
    written += size_t(span.end - span.begin);
  EXPECT_LT(written, size_t{kIndexPageSize} / 8);
}

}  // namespace
}  // namespace cairn
