/*
 * Converts between the 4096-byte header page of an index file and TIndexHeader. The counters sit
 * at fixed offsets, with 32 descriptors of 120 bytes each starting at byte 14. DecodeIndexHeader
 * reads every field. EncodeIndexHeader clears the page, writes the counters and then each slot,
 * and skips slots equal to a default descriptor so that they stay zero. TIndexHeaderEncoder keeps
 * its last page and the descriptors that page holds, so a later Encode rewrites only the counters
 * and the slots that differ, and it reports the byte spans that may have changed; Adopt seeds that
 * page from the file's own bytes.
 */
#include "engine/files/index_header.h"

#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/files/counted_string.h"

namespace cairn {
namespace {

enum : int {
  kOffChangeCount = 0,
  kOffFormatVersion = 8,
  kOffNextPageOffset = 9,
  kOffSecondaryIndexCount = 13,
  kOffDescriptors = 14,
  kDescriptorSize = 120,
  kOffLiveRecordCount = 3974,
  kOffNoPrimaryIndex = 3978,
  kOffHeaderModified = 3979,
};

// Offsets inside one index descriptor.
enum : int {
  kOffIndexName = 0,
  kIndexNameSlot = 31,
  kOffKeyLength = 31,
  kOffDescending = 33,
  kOffCaseInsensitive = 34,
  kOffUnique = 35,
  kOffCompression = 36,
  kOffKeyFieldCount = 37,
  kOffFieldDescending = 38,
  kOffKeyFields = 54,
  kOffRootPage = 86,
  kOffFirstFreePage = 90,
};

TIndexDescriptor DecodeDescriptor(const uint8_t* b) {
  TIndexDescriptor d;
  // The name fills bytes 0 ... 30 of the descriptor; the key length follows at byte 31.
  d.IndexName = LoadCountedString(b + kOffIndexName, kIndexNameSlot);
  d.KeyLength = LoadU16(b + kOffKeyLength);
  d.Descending = b[kOffDescending];
  d.CaseInsensitive = b[kOffCaseInsensitive];
  d.Unique = b[kOffUnique];
  d.Compression = b[kOffCompression];
  d.KeyFieldCount = b[kOffKeyFieldCount];
  // All 16 entries are read whatever KeyFieldCount says. Each field number is a signed 16-bit
  // value, two bytes apart from the next.
  for (int i = 0; i < kMaxKeyFields; ++i) {
    d.FieldDescending[i] = b[kOffFieldDescending + i];
    d.KeyFields[i] = LoadI16(b + kOffKeyFields + 2 * i);
  }
  d.RootPage = LoadI32(b + kOffRootPage);
  d.FirstFreePage = LoadI32(b + kOffFirstFreePage);
  return d;
}

// `b` is zero: the whole header is cleared first.
void EncodeDescriptor(const TIndexDescriptor& d, uint8_t* b) {
  StoreCountedString(b + kOffIndexName, kIndexNameSlot, d.IndexName);
  StoreU16(b + kOffKeyLength, d.KeyLength);
  b[kOffDescending] = d.Descending;
  b[kOffCaseInsensitive] = d.CaseInsensitive;
  b[kOffUnique] = d.Unique;
  b[kOffCompression] = d.Compression;
  b[kOffKeyFieldCount] = d.KeyFieldCount;
  for (int i = 0; i < kMaxKeyFields; ++i) {
    b[kOffFieldDescending + i] = d.FieldDescending[i];
    StoreI16(b + kOffKeyFields + 2 * i, d.KeyFields[i]);
  }
  StoreI32(b + kOffRootPage, d.RootPage);
  StoreI32(b + kOffFirstFreePage, d.FirstFreePage);
}

}  // namespace

TIndexHeader DecodeIndexHeader(const uint8_t* b) {
  TIndexHeader h;
  h.ChangeCount = LoadI32(b + kOffChangeCount);
  h.FormatVersion = b[kOffFormatVersion];
  h.NextPageOffset = LoadI32(b + kOffNextPageOffset);
  h.SecondaryIndexCount = b[kOffSecondaryIndexCount];
  for (int i = 0; i < kIndexSlots; ++i) {
    h.Indexes[i] = DecodeDescriptor(b + kOffDescriptors + kDescriptorSize * i);
  }
  h.LiveRecordCount = LoadI32(b + kOffLiveRecordCount);
  h.NoPrimaryIndex = b[kOffNoPrimaryIndex];
  h.HeaderModified = b[kOffHeaderModified];
  return h;
}

namespace {

// Every field of the header but the descriptors.
void EncodeCounters(const TIndexHeader& h, uint8_t* b) {
  StoreI32(b + kOffChangeCount, h.ChangeCount);
  b[kOffFormatVersion] = h.FormatVersion;
  StoreI32(b + kOffNextPageOffset, h.NextPageOffset);
  b[kOffSecondaryIndexCount] = h.SecondaryIndexCount;
  StoreI32(b + kOffLiveRecordCount, h.LiveRecordCount);
  b[kOffNoPrimaryIndex] = h.NoPrimaryIndex;
  b[kOffHeaderModified] = h.HeaderModified;
}

// Slot `i` of a header whose slot bytes are zero.
void EncodeSlot(const TIndexHeader& h, int i, uint8_t* b) {
  // A table uses few of the 32 slots; an unused one is all zeros.
  static const TIndexDescriptor unused;
  // Equality covers every field, so a descriptor that differs from the default only in
  // FirstFreePage is still encoded whole.
  if (h.Indexes[i] == unused) return;
  EncodeDescriptor(h.Indexes[i], b + kOffDescriptors + kDescriptorSize * i);
}

}  // namespace

void EncodeIndexHeader(const TIndexHeader& h, uint8_t* b) {
  // EncodeSlot writes nothing for unused slots, and no encoder writes the gaps between fields, so
  // without this clear stale bytes would survive in the page.
  std::memset(b, 0, kIndexPageSize);
  EncodeCounters(h, b);
  for (int i = 0; i < kIndexSlots; ++i)
    EncodeSlot(h, i, b);
}

const uint8_t* TIndexHeaderEncoder::Encode(const TIndexHeader& header,
                                           std::vector<TSpan>* changed) {
  if (changed != nullptr) changed->clear();
  // On the first call, or before any Adopt, the whole page is encoded and reported as one span of
  // 4096 bytes.
  if (!valid_) {
    EncodeIndexHeader(header, bytes_.data());
    encoded_ = header.Indexes;
    valid_ = true;
    if (changed != nullptr) changed->push_back({0, kIndexPageSize});
    return bytes_.data();
  }
  // The counters are rewritten and reported every time, even when their values are equal, as the
  // spans {0, 14} and {3974, 3980}.
  EncodeCounters(header, bytes_.data());
  if (changed != nullptr) changed->push_back({kOffChangeCount, kOffDescriptors});
  for (int i = 0; i < kIndexSlots; ++i) {
    if (header.Indexes[i] == encoded_[i]) continue;
    const int slot = kOffDescriptors + kDescriptorSize * i;
    // The slot is cleared before EncodeSlot, so a slot that became unused turns back to zeros. For
    // example, when only slot 2 changed, the spans are {0, 14}, {254, 374} and {3974, 3980}.
    std::memset(bytes_.data() + slot, 0, kDescriptorSize);
    EncodeSlot(header, i, bytes_.data());
    encoded_[i] = header.Indexes[i];
    if (changed != nullptr) changed->push_back({slot, slot + kDescriptorSize});
  }
  if (changed != nullptr) changed->push_back({kOffLiveRecordCount, kOffHeaderModified + 1});
  return bytes_.data();
}

void TIndexHeaderEncoder::Adopt(const uint8_t* bytes, const TIndexHeader& header) {
  // From here on, the next Encode compares against what the file holds and not against the last
  // encoded page. Nothing checks that `header` is really what `bytes` decodes to.
  std::memcpy(bytes_.data(), bytes, kIndexPageSize);
  encoded_ = header.Indexes;
  valid_ = true;
}

// Only the name and the 5-byte key length are set; it has no key fields, and its root page, free
// page and flags stay zero.
TIndexDescriptor SysDeletedDescriptor() {
  TIndexDescriptor d;
  d.IndexName = kSysDeletedName;
  d.KeyLength = kSysDeletedKeyLength;
  return d;
}

}  // namespace cairn
