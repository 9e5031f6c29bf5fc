#include "engine/files/index_file.h"

#include <vector>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/core/cipher.h"
#include "engine/core/text.h"
#include "engine/files/table_file_names.h"

namespace cairn {

TIndexFile::TIndexFile() = default;
TIndexFile::~TIndexFile() = default;

std::string TIndexFile::ComposeFileName(const std::string& name) const {
  return ComposeTableFileName(name, ".IDX");
}

void TIndexFile::Attach(const TRecordLayout* layout, bool encrypted, uint16_t language_id) {
  layout_ = layout;
  encrypted_ = encrypted;
  language_id_ = language_id;
}

void TIndexFile::OpenFile() {
  Open();
  try {
    ReadHeader();
  } catch (...) {
    Close();
    throw;
  }
  current_ = 0;
}

void TIndexFile::CloseFile() {
  Close();
  header_modified_ = false;
}

void TIndexFile::ReadHeader() {
  std::vector<uint8_t> bytes(kIndexPageSize);
  ReadAt(0, bytes.data(), bytes.size());
  if (encrypted_) Cipher(bytes.data(), bytes.size(), kRecordCipher);
  header_ = DecodeIndexHeader(bytes.data());
  if (header_.FormatVersion != 3) Raise(kErrWrongVersion);
  header_modified_ = false;
}

void TIndexFile::SelectIndex(int number) {
  if (number < 0 || (number > header_.SecondaryIndexCount && number != kSysDeletedIndex)) {
    RaiseError(kErrInvalidIndexName, FileName(), {}, std::to_string(number));
  }
  current_ = number;
}

void TIndexFile::SelectIndex(const std::string& name) {
  std::string wanted = Trim(name);
  if (wanted.empty()) {
    current_ = 0;
    return;
  }
  for (int i = 1; i <= header_.SecondaryIndexCount; ++i) {
    if (EqualsIgnoreCase(header_.Indexes[i].IndexName, wanted)) {
      current_ = i;
      return;
    }
  }
  current_ = 0;
  RaiseError(kErrInvalidIndexName, FileName(), {}, wanted);
}

std::string TIndexFile::IndexDisplayName(int number) const {
  return number == 0 ? std::string(kPrimaryIndexName) : header_.Indexes[number].IndexName;
}

void TIndexFile::AdjustLiveRecordCount(int delta) {
  header_.LiveRecordCount += delta;
  header_modified_ = true;
}

void TIndexFile::SetLiveRecordCount(int32_t count) {
  header_.LiveRecordCount = count;
  header_modified_ = true;
}

void TIndexFile::WriteHeader(bool force) {
  if (!header_modified_ && !force) return;
  header_.ChangeCount = static_cast<int32_t>(static_cast<uint32_t>(header_.ChangeCount) + 1);
  header_.HeaderModified = header_modified_ ? 1 : 0;
  std::vector<uint8_t> bytes(kIndexPageSize);
  EncodeIndexHeader(header_, bytes.data());
  if (encrypted_) Cipher(bytes.data(), bytes.size(), kRecordCipher);
  WriteAt(0, bytes.data(), bytes.size());
  header_modified_ = false;
}

void TIndexFile::WriteBack() {
  WriteHeader(false);
}

int32_t TIndexFile::StoredChangeCount() {
  uint8_t bytes[4];
  ReadAt(0, bytes, sizeof bytes);
  if (encrypted_) Cipher(bytes, sizeof bytes, kRecordCipher);
  return LoadI32(bytes);
}

}  // namespace cairn
