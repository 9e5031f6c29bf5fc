// TCairnBlobStream: a BLOB field of a record buffer read and written as a
// stream. The value is opened in the record buffer (which then names it by a
// negative handle) and lives in memory until the post saves it; a stream that
// only read closes it again.
#pragma once

#include <cstdint>

#include "engine/dataset/data_set.h"
#include "engine/dataset/stream.h"

namespace cairn {

class TBlobFile;
class TCairnDataSet;

class TCairnBlobStream : public TStream {
 public:
  TCairnBlobStream(TCairnDataSet& data_set, TField& field, TRecordBuffer record,
                   TBlobStreamMode mode);
  ~TCairnBlobStream() override;

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  void Truncate() override;

 private:
  TCairnDataSet& data_set_;
  TField& field_;
  TRecordBuffer record_;
  TBlobFile* blobs_;
  int field_no_;
  int32_t handle_ = 0;
  int64_t position_ = 0;
  bool opened_here_ = false;
  bool modified_ = false;
};

}  // namespace cairn
