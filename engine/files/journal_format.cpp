#include "engine/files/journal_format.h"

#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/core/checksum.h"

namespace cairn {
namespace {

constexpr char kMagic[8] = {'C', 'a', 'i', 'r', 'n', 'J', 'n', 'l'};
constexpr size_t kHeaderChecksumOffset = 24;
constexpr size_t kEntryChecksumOffset = 16;

uint64_t EntryChecksum(const uint8_t* entry, const uint8_t* bytes, uint32_t count, uint32_t salt) {
  // The checksum of the entry's own fields seeds that of its bytes, so that
  // the fields and the bytes cannot come from two different entries.
  uint64_t fields = Checksum64(entry, kEntryChecksumOffset, salt);
  return count == 0 ? fields : Checksum64(bytes, count, fields);
}

}  // namespace

void EncodeJournalHeader(uint32_t salt, uint8_t* bytes) {
  std::memset(bytes, 0, kJournalHeaderSize);
  std::memcpy(bytes, kMagic, sizeof kMagic);
  StoreU32(bytes + 8, kJournalFormatVersion);
  StoreU32(bytes + 12, salt);
  StoreU64(bytes + kHeaderChecksumOffset, Checksum64(bytes, kHeaderChecksumOffset, 0));
}

uint32_t DecodeJournalSalt(const uint8_t* bytes, size_t count) {
  if (count < kJournalHeaderSize) return 0;
  if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return 0;
  if (LoadU32(bytes + 8) != kJournalFormatVersion) return 0;
  if (LoadU64(bytes + kHeaderChecksumOffset) != Checksum64(bytes, kHeaderChecksumOffset, 0)) {
    return 0;
  }
  return LoadU32(bytes + 12);
}

void AppendJournalEntry(std::vector<uint8_t>& out, uint32_t salt, uint32_t sequence,
                        const TJournalEntry& entry) {
  const uint32_t count = entry.kind == TJournalKind::kBytes ? entry.count : 0;
  const size_t at = out.size();
  out.resize(at + kJournalEntryHeaderSize + count);
  uint8_t* head = out.data() + at;
  std::memset(head, 0, kJournalEntryHeaderSize);
  head[0] = static_cast<uint8_t>(entry.kind);
  head[1] = static_cast<uint8_t>(entry.file);
  StoreU32(head + 4, sequence);
  StoreU32(head + 8, entry.offset);
  StoreU32(head + 12, count);
  if (count != 0) std::memcpy(head + kJournalEntryHeaderSize, entry.bytes, count);
  StoreU64(head + kEntryChecksumOffset,
           EntryChecksum(head, head + kJournalEntryHeaderSize, count, salt));
}

std::vector<TJournalEntry> DecodeJournalEntries(const uint8_t* bytes, size_t count, uint32_t salt) {
  std::vector<TJournalEntry> entries;
  size_t at = 0;
  while (count - at >= kJournalEntryHeaderSize) {
    const uint8_t* head = bytes + at;
    const auto kind = static_cast<TJournalKind>(head[0]);
    const int file = head[1];
    const uint32_t length = LoadU32(head + 12);
    if ((kind != TJournalKind::kLength && kind != TJournalKind::kBytes) || file >= kJournalFiles ||
        LoadU32(head + 4) != entries.size() || (kind == TJournalKind::kLength && length != 0) ||
        length > count - at - kJournalEntryHeaderSize) {
      break;
    }
    const uint8_t* data = head + kJournalEntryHeaderSize;
    if (LoadU64(head + kEntryChecksumOffset) != EntryChecksum(head, data, length, salt)) break;
    entries.push_back({kind, file, LoadU32(head + 8), data, length});
    at += kJournalEntryHeaderSize + length;
  }
  return entries;
}

}  // namespace cairn
