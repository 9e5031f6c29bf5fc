// The first nine bytes of every stored record: deleted flag, record number (or
// the next free record of a deleted one) and the record's logical ID.
#pragma once

#include <cstdint>

#include "engine/core/byte_order.h"

namespace cairn {

inline constexpr int kRecordDeletedOffset = 0;
inline constexpr int kRecordNoOffset = 1;  // NextFree in a deleted record
inline constexpr int kRecordIdOffset = 5;
inline constexpr int kRecordHeaderSize = 9;
// Record IDs run from 1 to this value and then start again at 1.
inline constexpr int32_t kMaxRecordID = 2147483647;

inline bool RecordIsDeleted(const uint8_t* record) {
  return record[kRecordDeletedOffset] != 0;
}
inline void SetRecordDeleted(uint8_t* record, bool deleted) {
  record[kRecordDeletedOffset] = deleted ? 1 : 0;
}
inline int32_t RecordNumberOf(const uint8_t* record) {
  return LoadI32(record + kRecordNoOffset);
}
inline void SetRecordNumber(uint8_t* record, int32_t n) {
  StoreI32(record + kRecordNoOffset, n);
}
inline int32_t RecordIdOf(const uint8_t* record) {
  return LoadI32(record + kRecordIdOffset);
}
inline void SetRecordId(uint8_t* record, int32_t id) {
  StoreI32(record + kRecordIdOffset, id);
}

}  // namespace cairn
