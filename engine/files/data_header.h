// The 127-byte header of a data file, never enciphered.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace cairn {

inline constexpr int kDataHeaderSize = 127;
inline constexpr uint8_t kFormatVersion = 3;
// Length of the password slot: a counted string of at most 15 characters.
inline constexpr int kPasswordSlotSize = 16;
inline constexpr int kMaxPasswordLength = kPasswordSlotSize - 1;

struct TDataHeader {
  int32_t ChangeCount = 0;
  int32_t BlobBlockSize = 0;  // 0 means 512
  uint8_t FormatVersion = kFormatVersion;
  int32_t FirstFreeRecord = 0;
  int32_t NextRecordNo = 1;
  int32_t LastRecordID = 0;
  uint16_t RecordSize = 0;
  uint16_t FieldCount = 0;
  uint16_t BlobFieldCount = 0;
  double LastUpdate = 0;
  uint8_t Encrypted = 0;
  std::array<uint8_t, kPasswordSlotSize> Password{};  // as stored: characters enciphered
  uint16_t LanguageID = 0;
  uint16_t SortID = 0;
  uint8_t HeaderModified = 0;

  // Block size of the BLOB file in effect.
  int EffectiveBlockSize() const { return BlobBlockSize == 0 ? 512 : BlobBlockSize; }
};

// Offset of ChangeCount; change detection reads just these 4 bytes.
inline constexpr int kChangeCountOffset = 0;

TDataHeader DecodeDataHeader(const uint8_t* bytes);
void EncodeDataHeader(const TDataHeader& header, uint8_t* bytes);

// The header's password in clear text (the stored characters deciphered).
std::string HeaderPassword(const TDataHeader& header);
// Stores `password` (at most 15 characters) enciphered into the header.
void SetHeaderPassword(TDataHeader& header, const std::string& password);

}  // namespace cairn
