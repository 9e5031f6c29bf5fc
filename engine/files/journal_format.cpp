/*
 * Encodes and decodes the journal header and entries in the layout that journal_format.h gives.
 * The header is guarded twice: a 64-bit checksum over its first 16 bytes, and a salted mix over
 * the length. That lets EncodeJournalLength rewrite the length alone as entries are added. Each
 * entry head carries a salted mix of its first 16 bytes. Decoding stops at the first entry that
 * fails this mix, its sequence number or its bounds, so bytes left by a change with another salt
 * are not taken.
 */
#include "engine/files/journal_format.h"

#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/core/checksum.h"

namespace cairn {
namespace {

constexpr char kMagic[8] = {'C', 'a', 'i', 'r', 'n', 'J', 'n', 'l'};
constexpr size_t kHeaderChecksumOffset = 24;
constexpr size_t kEntryChecksumOffset = 16;

// The length and an entry's fields are checked with a cheap mix of them and
// the salt: enough to tell a stale or damaged value, at a few instructions
// for each of the many small writes of a change.
uint32_t Mix(uint32_t salt, uint32_t value) {
  // Salt and value form one 64-bit word. After the multiply, its high bits are folded into the low
  // ones, so both inputs affect the 32-bit result.
  uint64_t mixed = (uint64_t{salt} << 32 | value) * 0x9E3779B97F4A7C15ull;
  return static_cast<uint32_t>(mixed >> 29) ^ static_cast<uint32_t>(mixed);
}

uint32_t LengthCheck(uint32_t salt, uint32_t length) {
  return Mix(salt, ~length);
}

uint64_t EntryCheck(const uint8_t* head, uint32_t salt) {
  // Chains the mix over the four 32-bit words of bytes 0 to 15. The salt seeds the first step and
  // each result seeds the next, so a change to any word or to the salt changes the check.
  uint32_t check = Mix(salt, LoadU32(head));
  for (size_t at = 4; at < kEntryChecksumOffset; at += 4)
    check = Mix(check, LoadU32(head + at));
  return check;
}

}  // namespace

void EncodeJournalLength(uint32_t salt, uint32_t length, uint8_t* bytes) {
  StoreU32(bytes, length);
  StoreU32(bytes + 4, LengthCheck(salt, length));
}

void EncodeJournalHeader(uint32_t salt, uint32_t length, uint8_t* bytes) {
  // Zeroing first gives the reserved bytes known values before the checksum is taken.
  std::memset(bytes, 0, kJournalHeaderSize);
  std::memcpy(bytes, kMagic, sizeof kMagic);
  StoreU32(bytes + 8, kJournalFormatVersion);
  StoreU32(bytes + 12, salt);
  EncodeJournalLength(salt, length, bytes + kJournalLengthOffset);
  // Only bytes 0 to 15 (magic, version, salt) are summed; the length after them carries its own
  // check.
  StoreU64(bytes + kHeaderChecksumOffset, Checksum64(bytes, kJournalLengthOffset, 0));
}

TJournalHeader DecodeJournalHeader(const uint8_t* bytes, size_t count) {
  if (count < kJournalHeaderSize || std::memcmp(bytes, kMagic, sizeof kMagic) != 0 ||
      LoadU32(bytes + 8) != kJournalFormatVersion ||
      LoadU64(bytes + kHeaderChecksumOffset) != Checksum64(bytes, kJournalLengthOffset, 0)) {
    // A zero salt is how callers see that no change is held.
    return {};
  }
  const uint32_t salt = LoadU32(bytes + 12);
  const uint32_t length = LoadU32(bytes + kJournalLengthOffset);
  if (LoadU32(bytes + kJournalLengthOffset + 4) != LengthCheck(salt, length)) return {};
  return {salt, length};
}

void AppendJournalEntry(std::vector<uint8_t>& out, uint32_t salt, uint32_t sequence,
                        const TJournalEntry& entry) {
  // Only byte entries carry a payload, and the decoder rejects a nonzero count on any other kind.
  const uint32_t count = entry.kind == TJournalKind::kBytes ? entry.count : 0;
  uint8_t head[kJournalEntryHeaderSize] = {};
  head[0] = static_cast<uint8_t>(entry.kind);
  head[1] = static_cast<uint8_t>(entry.file);
  StoreU32(head + 4, sequence);
  StoreU32(head + 8, entry.offset);
  StoreU32(head + 12, count);
  StoreU64(head + kEntryChecksumOffset, EntryCheck(head, salt));
  out.insert(out.end(), head, head + sizeof head);
  out.insert(out.end(), entry.bytes, entry.bytes + count);
}

std::vector<TJournalEntry> DecodeJournalEntries(const uint8_t* bytes, size_t count, uint32_t salt) {
  std::vector<TJournalEntry> entries;
  size_t at = 0;
  // Cannot underflow: at advances only by a length already checked to fit within count.
  while (count - at >= kJournalEntryHeaderSize) {
    const uint8_t* head = bytes + at;
    const auto kind = static_cast<TJournalKind>(head[0]);
    const int file = head[1];
    const uint32_t length = LoadU32(head + 12);
    // The sequence must equal the number of entries taken so far, so a skipped or stale entry ends
    // the list.
    if (LoadU64(head + kEntryChecksumOffset) != EntryCheck(head, salt) ||
        (kind != TJournalKind::kLength && kind != TJournalKind::kBytes &&
         kind != TJournalKind::kCounter) ||
        file >= kJournalFiles || LoadU32(head + 4) != entries.size() ||
        (kind != TJournalKind::kBytes && length != 0) ||
        length > count - at - kJournalEntryHeaderSize) {
      break;
    }
    // The entry points into `bytes` rather than copying its payload.
    entries.push_back({kind, file, LoadU32(head + 8), head + kJournalEntryHeaderSize, length});
    at += kJournalEntryHeaderSize + length;
  }
  return entries;
}

}  // namespace cairn
