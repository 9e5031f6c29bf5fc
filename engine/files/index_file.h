// TIndexFile: the index file of a table (.IDX): its header with the index
// descriptors, the current index, and the live record count.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/file_handler.h"
#include "engine/files/index_header.h"
#include "engine/files/record_layout.h"

namespace cairn {

class TIndexFile : public TFileHandler {
 public:
  TIndexFile();
  ~TIndexFile() override;

  std::string ComposeFileName(const std::string& name) const override;

  // The table this index file belongs to; set before OpenFile.
  void Attach(const TRecordLayout* layout, bool encrypted, uint16_t language_id);

  // Opens the file, reads the header (12035 for a wrong version) and selects
  // index 0.
  void OpenFile();
  void CloseFile();

  const TIndexHeader& Header() const { return header_; }
  bool HasPrimaryIndex() const { return header_.NoPrimaryIndex == 0; }
  int SecondaryIndexCount() const { return header_.SecondaryIndexCount; }

  // The current index: 0 ... SecondaryIndexCount, or 31.
  int CurrentIndex() const { return current_; }
  const TIndexDescriptor& CurrentDescriptor() const { return header_.Indexes[current_]; }
  void SelectIndex(int number);
  // Empty selects the primary index; names compare ignoring case. An unknown
  // name selects the primary index and raises 10022.
  void SelectIndex(const std::string& name);
  // Name of an index as messages show it ("Primary" for index 0).
  std::string IndexDisplayName(int number) const;

  int32_t LiveRecordCount() const { return header_.LiveRecordCount; }
  void AdjustLiveRecordCount(int delta);
  void SetLiveRecordCount(int32_t count);

  // Re-reads the header from the file.
  void ReadHeader();
  // Writes the header when it is modified, or always with `force`.
  void WriteHeader(bool force);
  // Writes modified pages, then the header.
  void WriteBack();
  // The ChangeCount as stored in the file now (deciphered when enciphered).
  int32_t StoredChangeCount();
  int32_t ChangeCount() const { return header_.ChangeCount; }

 private:
  const TRecordLayout* layout_ = nullptr;
  bool encrypted_ = false;
  uint16_t language_id_ = 0;
  TIndexHeader header_;
  bool header_modified_ = false;
  int current_ = 0;
};

}  // namespace cairn
