// A dataset over rows held in memory, built on TDataSet's hooks, for the
// tests of the dataset layer. Rows keep their cells in the native form of
// their field types; BLOB cells keep their bytes beside the record buffers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/dataset/data_set.h"

namespace cairn::test {

struct TColumn {
  std::string name;
  TFieldType type;
  int size = 0;
};

class TMemoryDataSet : public TDataSet {
 public:
  using TCell = std::optional<std::string>;

  explicit TMemoryDataSet(std::vector<TColumn> columns);
  ~TMemoryDataSet() override;

  // A row from values: integers for the integer, date (day number) and time
  // (milliseconds) types, floats for float, currency and date-time
  // (timestamp) types, currency for BCD, strings for the text, bytes and
  // BLOB types; null for a null cell.
  void AddRow(const std::vector<TVariant>& values);
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // A row's cell as the value AddRow takes (null when null).
  TVariant Cell(int row, int column) const;

  // Searches the first fields for the values through the set-key state.
  bool FindKey(const std::vector<TVariant>& values);

  // Test controls.
  void SetReadOnly(bool read_only) { read_only_ = read_only; }
  // The next `count` posts raise an EDatabaseError.
  void FailPosts(int count) { failing_posts_ = count; }
  void FailOpen(bool fail) { fail_open_ = fail; }
  // The hooks called, in order, for the few that tests watch.
  std::vector<std::string>& Calls() { return calls_; }
  // BLOB values held for record buffers (none once closed).
  size_t HeldBlobCount() const { return blobs_.size(); }
  void SetFiltered(bool filtered) override;
  bool IsSequenced() const override { return !FilterActive(); }

 protected:
  size_t RecordBufferSize() const override;
  void FreeRecordBuffer(TRecordBuffer buffer) override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void InternalOpen() override;
  void InternalInitFieldDefs() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return open_; }
  void InternalFirst() override { pos_ = -1; }
  void InternalLast() override { pos_ = RowCount(); }
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool do_check) override;
  void InternalEdit() override;
  void InternalPost() override;
  void InternalCancel() override;
  void InternalDelete() override;
  void InternalRefresh() override { calls_.push_back("InternalRefresh"); }
  bool GetCanModify() const override { return !read_only_; }
  TBookmark GetBookmarkData(TRecordBuffer buffer) const override;
  void SetBookmarkData(TRecordBuffer buffer, const TBookmark& bookmark) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) const override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override;
  void InternalGotoBookmark(const TBookmark& bookmark) override;
  int GetRecNo() const override;
  int GetRecordCount() const override;
  bool InternalSetRecNo(int rec_no) override;
  bool GetFieldData(const TField& field, const uint8_t* record, uint8_t* value) override;
  void SetFieldData(const TField& field, uint8_t* record, const uint8_t* value) override;
  std::unique_ptr<TStream> CreateBlobStream(TField& field, TBlobStreamMode mode) override;
  void InternalUpdateIndexDefs() override;

 private:
  struct TRow {
    int32_t id;
    std::vector<TCell> cells;
  };
  class TBlobStream;

  bool FilterActive() const;
  bool Visible(int row);
  int IndexOfId(int32_t id) const;
  size_t CellOffset(int column) const;
  void FillBuffer(TRecordBuffer buffer, int row, int32_t rec_no);
  std::vector<TCell> ReadBuffer(const uint8_t* buffer) const;
  TCell& BlobCell(const uint8_t* buffer, int column) { return blobs_[{buffer, column}]; }

  std::vector<TColumn> columns_;
  std::vector<TRow> rows_;
  int32_t next_id_ = 1;
  // The cursor: an index into rows_, -1 before the first, RowCount() after
  // the last.
  int pos_ = -1;
  bool open_ = false;
  bool read_only_ = false;
  bool fail_open_ = false;
  int failing_posts_ = 0;
  std::map<std::pair<const uint8_t*, int>, TCell> blobs_;
  std::vector<uint8_t> scratch_;
  std::vector<uint8_t> key_buffer_;
  std::vector<std::string> calls_;
};

// Records the dataset's event names into `log` as they happen.
void RecordEvents(TDataSet& data_set, std::vector<std::string>& log);

}  // namespace cairn::test
