// The 4096-byte header of an index file: its counters and the descriptors of
// the 32 index slots (0 primary, 1-30 secondary, 31 "Sys Deleted").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace cairn {

inline constexpr int kIndexPageSize = 4096;
inline constexpr int kIndexSlots = 32;
inline constexpr int kMaxSecondaryIndexes = 30;
inline constexpr int kSysDeletedIndex = 31;
inline constexpr int kSysDeletedKeyLength = 5;
inline constexpr int kMaxKeyLength = 1036;
inline constexpr int kMaxKeyFields = 16;
// Index names are counted strings of at most this many characters.
inline constexpr int kMaxIndexNameLength = 30;
inline constexpr char kSysDeletedName[] = "Sys Deleted";
// The primary index has no stored name; messages call it this.
inline constexpr char kPrimaryIndexName[] = "Primary";

struct TIndexDescriptor {
  std::string IndexName;
  uint16_t KeyLength = 0;
  uint8_t Descending = 0;
  uint8_t CaseInsensitive = 0;
  uint8_t Unique = 0;
  uint8_t Compression = 0;
  uint8_t KeyFieldCount = 0;
  std::array<uint8_t, kMaxKeyFields> FieldDescending{};
  std::array<int16_t, kMaxKeyFields> KeyFields{};
  int32_t RootPage = 0;
  int32_t FirstFreePage = 0;

  bool operator==(const TIndexDescriptor&) const = default;
};

struct TIndexHeader {
  int32_t ChangeCount = 0;
  uint8_t FormatVersion = 3;
  int32_t NextPageOffset = kIndexPageSize;
  uint8_t SecondaryIndexCount = 0;
  std::array<TIndexDescriptor, kIndexSlots> Indexes{};
  int32_t LiveRecordCount = 0;
  uint8_t NoPrimaryIndex = 0;
  uint8_t HeaderModified = 0;
};

TIndexHeader DecodeIndexHeader(const uint8_t* bytes);
void EncodeIndexHeader(const TIndexHeader& header, uint8_t* bytes);

// Encodes the headers an index file writes one after another, one with each
// post: the page is kept between them, and only the descriptors that changed
// since the header before are encoded again. The same bytes as
// EncodeIndexHeader.
class TIndexHeaderEncoder {
 public:
  // A half-open span of bytes of the encoded header.
  struct TSpan {
    int begin;
    int end;
  };
  // The 4096 bytes of `header`, valid until the next call. `changed`, when
  // given, receives in ascending order the spans that may differ from the
  // bytes of the call before (the whole header at the first call): the
  // counters, and every descriptor encoded again.
  const uint8_t* Encode(const TIndexHeader& header, std::vector<TSpan>* changed = nullptr);
  // Takes `bytes`, the header as the file holds it, decoded as `header`, for
  // the bytes of the call before: the spans the next call gives are then
  // those that may differ from the file. Without this, a descriptor that
  // another user changed in the file and this one changed back would look
  // unchanged.
  void Adopt(const uint8_t* bytes, const TIndexHeader& header);

 private:
  std::array<uint8_t, kIndexPageSize> bytes_{};
  std::array<TIndexDescriptor, kIndexSlots> encoded_{};  // what bytes_ holds
  bool valid_ = false;
};

// The fixed descriptor of index 31.
TIndexDescriptor SysDeletedDescriptor();

}  // namespace cairn
