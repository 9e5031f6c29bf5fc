/*
 * Builds the text of each verification and repair report line from fixed phrases plus the field,
 * index or record it concerns. No line gets an outcome suffix or is cut to length here. Three
 * helpers format the numbers, record numbers and index names that several lines share.
 */
#include "engine/files/repair_messages.h"

namespace cairn {
namespace {

// Widens every count or number to int64_t so that one std::to_string overload serves them all.
std::string Number(int64_t value) {
  return std::to_string(value);
}

// Record(17) gives "physical record # 17", which ends the BLOB and record messages.
std::string Record(int32_t record_no) {
  return "physical record # " + Number(record_no);
}

// Index 0 is always called the primary index, and its name is ignored. Any other number gives
// "secondary index " plus the name, so an empty name leaves a trailing blank.
std::string IndexWords(int index, const std::string& index_name) {
  return index == 0 ? std::string("primary index") : "secondary index " + index_name;
}

}  // namespace

std::string InvalidFieldOffset(const std::string& field_name) {
  return "Invalid field offset for field " + field_name + " in data file header";
}

std::string InvalidFieldNumber(const std::string& field_name) {
  return "Invalid field number for field " + field_name + " in data file header";
}

std::string InvalidRecordLength() {
  return "Invalid physical record length in data file header";
}

std::string RecordsNotAligned() {
  return "Physical records not aligned on even record size boundaries";
}

std::string RecordCountNotCorrect() {
  return "Physical record count not correct";
}

std::string InvalidBlobFieldCount() {
  return "Invalid BLOB field count in data file header";
}

std::string InvalidNextRecordID() {
  return "Invalid next available record ID (auto-increment)";
}

std::string InvalidSecondaryIndexCount() {
  return "Invalid secondary index count in index file header";
}

// field_no is written as given, so a number such as 0 shows as "Invalid field number 0 in primary
// index".
std::string InvalidKeyField(int field_no, int index, const std::string& index_name) {
  return "Invalid field number " + Number(field_no) + " in " + IndexWords(index, index_name);
}

// InvalidKeySize(300, 2, "ByName") gives "Invalid key size of 300 for secondary index ByName"; the
// index number itself does not appear.
std::string InvalidKeySize(int size, int index, const std::string& index_name) {
  return "Invalid key size of " + Number(size) + " for " + IndexWords(index, index_name);
}

std::string InvalidCompression(int index, const std::string& index_name) {
  return "Invalid compression for " + IndexWords(index, index_name);
}

std::string InvalidIndexName(const std::string& index_name) {
  return "Invalid index name for secondary index " + index_name;
}

std::string DuplicateIndexName(const std::string& index_name) {
  return "Duplicate index name for secondary index " + index_name;
}

std::string BlocksNotAligned() {
  return "BLOB blocks not aligned on even block size boundaries";
}

std::string InvalidBlobOffset(int32_t record_no) {
  return "Invalid BLOB offset into BLOB file for " + Record(record_no);
}

std::string InvalidBlockSize(int32_t record_no) {
  return "Invalid block size in BLOB file for " + Record(record_no);
}

std::string InvalidIntraBlockPointer(int32_t record_no) {
  return "Invalid intra-block pointer in BLOB file for " + Record(record_no);
}

std::string RecursiveIntraBlockPointer(int32_t record_no) {
  return "Recursive intra-block pointer in BLOB file for " + Record(record_no);
}

std::string BlobSizeMismatch(int32_t record_no) {
  return "BLOB size mismatch in BLOB file for " + Record(record_no);
}

std::string InvalidRecordID(int32_t record_no) {
  return "Logical record ID for " + Record(record_no) + " is invalid";
}

std::string ErrorRebuildingKeys(int32_t record_no) {
  return "Error rebuilding index keys for " + Record(record_no);
}

}  // namespace cairn
