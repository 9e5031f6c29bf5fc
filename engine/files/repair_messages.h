// The lines verification and repair report. Each names a problem; repair
// adds at the end what it did about it (kErrorFixed and the others), while
// verification, which changes nothing, reports the problem alone.
#pragma once

#include <cstdint>
#include <string>

namespace cairn {

inline constexpr char kErrorFixed[] = ", error fixed";
inline constexpr char kErrorNotFixed[] = ", error not fixed";
inline constexpr char kFieldRemoved[] = ", field removed";
inline constexpr char kAddedUnderscore[] = ", error fixed - added underscore";
inline constexpr char kRecordDeleted[] = ", error fixed but physical record deleted";

// Messages are counted strings: longer ones are cut.
inline constexpr size_t kMaxMessageLength = 255;

// Data file header.
std::string InvalidFieldOffset(const std::string& field_name);
std::string InvalidFieldNumber(const std::string& field_name);
std::string InvalidRecordLength();
std::string RecordsNotAligned();
std::string RecordCountNotCorrect();
std::string InvalidBlobFieldCount();
std::string InvalidNextRecordID();

// Index file header. `index_name` is empty for the primary index.
std::string InvalidSecondaryIndexCount();
std::string InvalidKeyField(int field_no, int index, const std::string& index_name);
std::string InvalidKeySize(int size, int index, const std::string& index_name);
std::string InvalidCompression(int index, const std::string& index_name);
std::string InvalidIndexName(const std::string& index_name);
std::string DuplicateIndexName(const std::string& index_name);

// BLOB file.
std::string BlocksNotAligned();
std::string InvalidBlobOffset(int32_t record_no);
std::string InvalidBlockSize(int32_t record_no);
std::string InvalidIntraBlockPointer(int32_t record_no);
std::string RecursiveIntraBlockPointer(int32_t record_no);
std::string BlobSizeMismatch(int32_t record_no);

// Records.
std::string InvalidRecordID(int32_t record_no);
std::string ErrorRebuildingKeys(int32_t record_no);

}  // namespace cairn
