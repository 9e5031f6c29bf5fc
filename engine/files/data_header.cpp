/*
 * Translates between the 127-byte data-file header and TDataHeader, reading and writing each field
 * at its fixed offset in the enum below. DecodeDataHeader and EncodeDataHeader cover the same
 * fields, and encoding zero-fills the block first, so the gaps between fields are written as
 * zeros. The password stays enciphered inside TDataHeader. HeaderPassword and SetHeaderPassword
 * both use Cipher with kPasswordCipher: the first deciphers the stored characters, the second
 * enciphers them.
 */
#include "engine/files/data_header.h"

#include <cstring>
#include <string>

#include "engine/core/byte_order.h"
#include "engine/core/cipher.h"
#include "engine/files/counted_string.h"

namespace cairn {
namespace {

// Byte offsets of the header fields.
enum : int {
  // The password slot takes bytes 87 to 102 (87 + 16 = 103), so LanguageID starts at 103.
  kOffChangeCount = 0,
  kOffBlobBlockSize = 4,
  kOffFormatVersion = 8,
  kOffFirstFreeRecord = 9,
  kOffNextRecordNo = 13,
  kOffLastRecordID = 17,
  kOffRecordSize = 21,
  kOffFieldCount = 23,
  kOffBlobFieldCount = 25,
  kOffLastUpdate = 27,
  kOffEncrypted = 86,
  kOffPassword = 87,
  kOffLanguageID = 103,
  kOffSortID = 105,
  kOffHeaderModified = 113,
};

}  // namespace

TDataHeader DecodeDataHeader(const uint8_t* b) {
  TDataHeader h;
  h.ChangeCount = LoadI32(b + kOffChangeCount);
  h.BlobBlockSize = LoadI32(b + kOffBlobBlockSize);
  h.FormatVersion = b[kOffFormatVersion];
  h.FirstFreeRecord = LoadI32(b + kOffFirstFreeRecord);
  h.NextRecordNo = LoadI32(b + kOffNextRecordNo);
  h.LastRecordID = LoadI32(b + kOffLastRecordID);
  h.RecordSize = LoadU16(b + kOffRecordSize);
  h.FieldCount = LoadU16(b + kOffFieldCount);
  h.BlobFieldCount = LoadU16(b + kOffBlobFieldCount);
  h.LastUpdate = LoadDouble(b + kOffLastUpdate);
  h.Encrypted = b[kOffEncrypted];
  // Copies the slot raw, with its length byte and its still-enciphered characters.
  std::memcpy(h.Password.data(), b + kOffPassword, kPasswordSlotSize);
  h.LanguageID = LoadU16(b + kOffLanguageID);
  h.SortID = LoadU16(b + kOffSortID);
  h.HeaderModified = b[kOffHeaderModified];
  return h;
}

void EncodeDataHeader(const TDataHeader& h, uint8_t* b) {
  // The zero fill keeps unused bytes, such as 35 to 85 after the 8-byte LastUpdate, as zeros.
  std::memset(b, 0, kDataHeaderSize);
  StoreI32(b + kOffChangeCount, h.ChangeCount);
  StoreI32(b + kOffBlobBlockSize, h.BlobBlockSize);
  b[kOffFormatVersion] = h.FormatVersion;
  StoreI32(b + kOffFirstFreeRecord, h.FirstFreeRecord);
  StoreI32(b + kOffNextRecordNo, h.NextRecordNo);
  StoreI32(b + kOffLastRecordID, h.LastRecordID);
  StoreU16(b + kOffRecordSize, h.RecordSize);
  StoreU16(b + kOffFieldCount, h.FieldCount);
  StoreU16(b + kOffBlobFieldCount, h.BlobFieldCount);
  StoreDouble(b + kOffLastUpdate, h.LastUpdate);
  b[kOffEncrypted] = h.Encrypted;
  // When Encrypted is 0 the slot keeps the zeros from the memset, whatever Password holds.
  if (h.Encrypted != 0) std::memcpy(b + kOffPassword, h.Password.data(), kPasswordSlotSize);
  StoreU16(b + kOffLanguageID, h.LanguageID);
  StoreU16(b + kOffSortID, h.SortID);
  b[kOffHeaderModified] = h.HeaderModified;
}

std::string HeaderPassword(const TDataHeader& header) {
  std::string password = LoadCountedString(header.Password.data(), kPasswordSlotSize);
  // Only the characters are enciphered, not the length byte.
  Cipher(password.data(), password.size(), kPasswordCipher);
  return password;
}

void SetHeaderPassword(TDataHeader& header, const std::string& password) {
  StoreCountedString(header.Password.data(), kPasswordSlotSize, password);
  // Password[0] is the length byte StoreCountedString just wrote, so only that many characters
  // after it are enciphered. This matches what HeaderPassword deciphers.
  Cipher(header.Password.data() + 1, header.Password[0], kPasswordCipher);
}

}  // namespace cairn
