// The layout of a table's journal file (.JNL): a 32-byte header, then the
// entries of the change under way. Every integer is little-endian. The
// design of the journal, and who reads it when, is described in
// change_journal.h.
//
// Header (offset 0, 32 bytes):
//
//   0   8  magic "CairnJnl"
//   8   4  format version, 1
//   12  4  salt: a number chosen anew for every change, never 0
//   16  4  length: how many bytes of entries after the header count
//   20  4  check of the length: a mix of it and the salt
//   24  8  checksum of bytes 0 ... 15 (seed 0)
//
// A header that is short, zero, or fails its magic, version, checksum or
// length check holds no change. The length and its check are one aligned
// 8-byte write, which grows after each batch of entries is written whole.
//
// Entries, one after the other from offset 32:
//
//   0   1  kind: 1 the length a file had before the change,
//                2 bytes a file held before the change,
//                3 the data file's change counter as the change began
//   1   1  file: 0 data file, 1 index file, 2 BLOB file
//   2   2  reserved, zero
//   4   4  sequence number of the entry within its change, from 0
//   8   4  kind 1: the length; kind 2: the offset of the bytes;
//          kind 3: the counter
//   12  4  kind 2: the number of bytes that follow; kinds 1 and 3: 0
//   16  8  check of bytes 0 ... 15: a mix of them and the salt
//   24  .  the bytes (kind 2)
//
// A change's first entry is its counter (kind 3, file 0). Entries beyond
// the header's length never count; inside it, an entry that fails its
// checksum or sequence (a damaged journal) ends the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cairn {

inline constexpr size_t kJournalHeaderSize = 32;
inline constexpr size_t kJournalLengthOffset = 16;
inline constexpr size_t kJournalLengthSize = 8;
inline constexpr size_t kJournalEntryHeaderSize = 24;
inline constexpr uint32_t kJournalFormatVersion = 1;

enum class TJournalKind : uint8_t { kLength = 1, kBytes = 2, kCounter = 3 };

// The table file an entry is about.
inline constexpr int kJournalDataFile = 0;
inline constexpr int kJournalIndexFile = 1;
inline constexpr int kJournalBlobFile = 2;
inline constexpr int kJournalFiles = 3;

struct TJournalEntry {
  TJournalKind kind = TJournalKind::kLength;
  int file = kJournalDataFile;
  // kLength: the file's length before the change; kBytes: where `bytes`
  // lie; kCounter: the data file's change counter.
  uint32_t offset = 0;
  const uint8_t* bytes = nullptr;
  uint32_t count = 0;
};

// What a header holds: the change's salt (0 when it holds none, whatever
// the reason) and the length of its entries.
struct TJournalHeader {
  uint32_t salt = 0;
  uint32_t length = 0;
};

// The header naming a change with `salt` whose entries take `length` bytes.
void EncodeJournalHeader(uint32_t salt, uint32_t length, uint8_t* bytes);
// The 8 bytes at kJournalLengthOffset for `length`.
void EncodeJournalLength(uint32_t salt, uint32_t length, uint8_t* bytes);
TJournalHeader DecodeJournalHeader(const uint8_t* bytes, size_t count);

// Appends entry number `sequence` of the change with `salt` to `out`: its
// fields, and its bytes copied from `entry.bytes`.
void AppendJournalEntry(std::vector<uint8_t>& out, uint32_t salt, uint32_t sequence,
                        const TJournalEntry& entry);
// The entries of the change with `salt` at the start of `bytes` (the entries
// the header's length counts), in order; `bytes` must outlive them.
std::vector<TJournalEntry> DecodeJournalEntries(const uint8_t* bytes, size_t count, uint32_t salt);

}  // namespace cairn
