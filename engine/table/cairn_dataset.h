// TCairnDataSet: the engine's cursor plugged into the dataset framework. It
// answers the framework's cursor hooks from an open table (a TDataFile with
// its TTableCursor): records, bookmarks, record numbers and counts, field
// values in the framework's native forms, edits with their locks, BLOB
// streams and key searches. TCairnDBDataSet adds the database and session
// names; TCairnTable (cairn_table.h) says which table to open.
//
// Record buffer layout: the engine record (RecordSize bytes), the record
// number (4 bytes), the bookmark flag (1 byte), the bookmark (BookmarkSize
// bytes: the record's key in the active index, or its physical number).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/dataset/data_set.h"
#include "engine/files/data_file.h"
#include "engine/table/cairn_session.h"
#include "engine/table/table_cursor.h"

namespace cairn {

class TCairnSession;
class TCairnDatabase;

class TCairnDataSet : public TDataSet {
 public:
  TCairnDataSet();
  ~TCairnDataSet() override;

  // The open cursor; nullptr while closed.
  TDataFile* Handle() const { return file_.get(); }
  TTableCursor* Cursor() const { return cursor_.get(); }

  // The physical record number of the active record (0 when none).
  int32_t PhysicalRecordNo() const;

  // Rows by position, answered by the engine cursor without moving it: a
  // select in the visible set (physical order), a position in the index
  // (index order), or the index row map (index order with filters). See
  // TTableCursor's rows.
  bool ReadViewRow(int row, const std::function<void()>& read) override;
  int ViewRow() override;
  bool GotoViewRow(int row) override;
  // A table with a locale keeps its strings in the locale's code page.
  const TTableLocale* TextLocale() const override { return file_ ? file_->Locale() : nullptr; }

 protected:
  // Opens the table's files and returns the cursor (TCairnTable).
  virtual std::unique_ptr<TDataFile> CreateHandle() = 0;
  // Called when the cursor is open and before fields are bound.
  virtual void OpenCursorDone() {}
  // Called before the cursor is closed.
  virtual void CloseCursorStart() {}
  // The cursor made by CreateHandle was closed: release what it used (the
  // database).
  virtual void ReleaseHandle() {}

  // The dataset hooks.
  size_t RecordBufferSize() const override;
  void FreeRecordBuffer(TRecordBuffer buffer) override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void InternalOpen() override;
  void InternalInitFieldDefs() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return cursor_ != nullptr; }
  void InternalFirst() override;
  void InternalLast() override;
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool do_check) override;
  void InternalEdit() override;
  void InternalPost() override;
  void InternalCancel() override;
  void InternalDelete() override;
  void InternalRefresh() override;
  bool GetCanModify() const override;
  TBookmark GetBookmarkData(TRecordBuffer buffer) const override;
  void SetBookmarkData(TRecordBuffer buffer, const TBookmark& bookmark) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) const override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override;
  void InternalGotoBookmark(const TBookmark& bookmark) override;
  // Not valid only when the record is gone from the view; engine errors
  // (a failed read, a lock that cannot be had) are raised.
  bool InternalBookmarkValid(const TBookmark& bookmark) override;
  int InternalCompareBookmarks(const TBookmark& a, const TBookmark& b) override;
  int GetRecNo() const override;
  int GetRecordCount() const override;
  bool InternalSetRecNo(int rec_no) override;
  bool GetFieldData(const TField& field, const uint8_t* record, uint8_t* value) override;
  void SetFieldData(const TField& field, uint8_t* record, const uint8_t* value) override;
  std::unique_ptr<TStream> CreateBlobStream(TField& field, TBlobStreamMode mode) override;
  bool ReadWholeBlob(TField& field, std::string* value) override;
  void InternalUpdateIndexDefs() override;
  void PostKeyBuffer(bool commit) override;

  // Field definitions and index definitions of an open file.
  void FillFieldDefs(TDataFile& file);
  void FillIndexDefs(TDataFile& file);
  // Key search with the lookup key buffer (FindKey / GotoKey).
  bool GotoKeyBuffer();
  uint8_t* KeyBuffer() { return key_buffer_.data(); }
  void SetKeyFieldCount(int count) { key_field_count_ = count; }
  // The key fields of the active index, as engine field numbers.
  std::vector<int> ActiveKeyFields() const;
  // Frees and allocates the buffers after the bookmark size changed.
  void ActiveIndexChanged();

 private:
  uint8_t* RecNoSlot(TRecordBuffer buffer) const;
  uint8_t* FlagSlot(TRecordBuffer buffer) const;
  uint8_t* BookmarkSlot(TRecordBuffer buffer) const;
  void FillBufferTail(TRecordBuffer buffer, int32_t rec_no, const std::vector<uint8_t>& bookmark);
  void CloseOpenBlobs(TRecordBuffer buffer);

  std::unique_ptr<TDataFile> file_;
  std::unique_ptr<TTableCursor> cursor_;
  size_t record_size_ = 0;
  size_t bookmark_size_ = 0;
  bool read_only_ = false;
  std::vector<uint8_t> key_buffer_;
  int key_field_count_ = 0;
};

// A session that turns AutoSessionName on renames the session of every
// dataset of its owner; TSessionUser lets it find them.
class TCairnDBDataSet : public TCairnDataSet, public TSessionUser {
 public:
  const std::string& DatabaseName() const { return database_name_; }
  void SetDatabaseName(const std::string& name);
  const std::string& SessionName() const override { return session_name_; }
  void SetSessionName(const std::string& name) override;
  // The component's owner (a form), used to find shared databases.
  const void* Owner() const override { return owner_; }
  void SetOwner(const void* owner) { owner_ = owner; }

 private:
  std::string database_name_;
  std::string session_name_;
  const void* owner_ = nullptr;
};

}  // namespace cairn
