// Places in the table files that tests patch to damage or alter a table,
// written out here apart from the engine's own layout code on purpose: a
// test that used the engine's constants would agree with any mistake in them.
#pragma once

#include <cstdint>

namespace cairn::testing {

// Data file header.
inline constexpr int64_t kFormatVersionAt = 8;
inline constexpr int64_t kFirstFreeRecordAt = 9;
inline constexpr int64_t kNextRecordNoAt = 13;
inline constexpr int64_t kLastRecordIdAt = 17;
inline constexpr int64_t kRecordSizeAt = 21;
inline constexpr int64_t kBlobFieldCountAt = 25;
inline constexpr int64_t kLanguageIdAt = 103;
// Field descriptors: the first one, and places inside each.
inline constexpr int64_t kFirstDescriptor = 127;
inline constexpr int64_t kDescriptorFieldNoAt = 0;
inline constexpr int64_t kDescriptorOffsetAt = 90;
inline constexpr int64_t kDescriptorDefaultAt = 196;
// Index header.
inline constexpr int64_t kLiveRecordCountAt = 3974;
// BLOB file: the first block.
inline constexpr int64_t kFirstBlock = 512;

}  // namespace cairn::testing
