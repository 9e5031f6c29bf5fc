// TDataSet: the generic dataset. It owns the states, the window of record
// buffers, the events, the field objects and the notification of data
// sources; a derived class supplies only the cursor, through the protected
// hooks below, and never changes the state or the window itself.
//
// How the window and the cursor relate. The window (TRecordWindow) holds the
// buffered records around the active one. The derived cursor stands on one
// record at a time; the dataset remembers which row that is and, before it
// reads a neighbour, puts the cursor back on the row it reads from
// (InternalSetToRecord, or InternalFirst/InternalLast for the markers of an
// empty window or an appended record). Any hook call that moves the cursor
// behind the dataset's back is followed by CursorPosChanged().
//
// Events run in this order:
//   open     BeforeOpen, [state browse], AfterOpen, AfterScroll (when not empty)
//   close    BeforeClose, [state inactive], AfterClose
//   scroll   BeforeScroll, AfterScroll
//   insert   BeforeInsert, BeforeScroll, [state insert], OnNewRecord, AfterInsert, AfterScroll
//   edit     BeforeEdit, [state edit], AfterEdit
//   post     BeforePost, [state browse], AfterPost
//   cancel   BeforeCancel, [state browse], AfterCancel
//   delete   BeforeDelete, BeforeScroll, [state browse], AfterDelete, AfterScroll
// An exception from a Before event leaves the dataset as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/exception.h"
#include "engine/core/table_locale.h"
#include "engine/dataset/db_types.h"
#include "engine/dataset/field_defs.h"
#include "engine/dataset/fields.h"
#include "engine/dataset/index_defs.h"
#include "engine/dataset/record_window.h"
#include "engine/dataset/stream.h"
#include "engine/dataset/variant.h"

namespace cairn {

class TDataSet;
class TDataSource;
class TDataLink;

using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
using TDataSetErrorEvent = std::function<void(TDataSet&, EDatabaseError&, TDataAction&)>;
using TFilterRecordEvent = std::function<void(TDataSet&, bool& accept)>;

// OnFilterRecord: assignable like a std::function; the dataset hears of every
// assignment, so that an open cursor can install or drop its record filter.
class TFilterRecordHandler {
 public:
  explicit TFilterRecordHandler(TDataSet& owner) : owner_(&owner) {}
  TFilterRecordHandler(const TFilterRecordHandler&) = delete;
  TFilterRecordHandler& operator=(TFilterRecordEvent handler);
  explicit operator bool() const { return static_cast<bool>(handler_); }
  void operator()(TDataSet& data_set, bool& accept) const { handler_(data_set, accept); }

 private:
  TDataSet* owner_;
  TFilterRecordEvent handler_;
};

class TDataSet {
 public:
  TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;
  // Detaches the data sources. A derived class must Close() in its own
  // destructor: the hooks are gone by the time this one runs.
  virtual ~TDataSet();

  // ---- State
  TDataSetState State() const { return state_; }
  bool Active() const { return state_ != dsInactive; }
  void SetActive(bool active);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  // A field was written since the edit or insert began.
  bool Modified() const { return modified_; }
  bool CanModify() const { return GetCanModify(); }
  bool AutoCalcFields() const { return auto_calc_fields_; }
  void SetAutoCalcFields(bool v) { auto_calc_fields_ = v; }

  // ---- Navigation. Each one first finishes a pending edit (CheckBrowseMode).
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves up to `distance` records; returns how many it moved (negative
  // backwards). Reaching the end sets Eof, the beginning Bof.
  int MoveBy(int distance);
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool IsEmpty() const { return window_.Count() == 0; }

  // ---- Editing
  // A new record before the active one (at the start of an empty dataset).
  void Insert();
  // A new record after the last one.
  void Append();
  // Edits the active record; on an empty dataset starts an insert instead.
  void Edit();
  void Post();
  void Cancel();
  // Deletes the active record; in insert or set-key state cancels instead.
  void Delete();
  // Finishes a pending edit, then has the cursor read its storage again.
  void Refresh();
  // Ends edit, insert and set-key states: posts when a field was modified,
  // else cancels.
  void CheckBrowseMode();
  // Asks the data links to write their pending values into the fields.
  void UpdateRecord();
  // Insert or Append, the values into the fields in order, Post.
  void InsertRecord(const std::vector<TVariant>& values);
  void AppendRecord(const std::vector<TVariant>& values);
  // The values into the fields in order (edit or insert state).
  void SetFields(const std::vector<TVariant>& values);

  // ---- Bookmarks. Empty when the active record has none.
  TBookmark GetBookmark() const;
  void GotoBookmark(const TBookmark& bookmark);
  bool BookmarkValid(const TBookmark& bookmark);
  // Two empty bookmarks are equal; an empty one sorts after any other.
  int CompareBookmarks(const TBookmark& a, const TBookmark& b);

  // ---- Record numbers
  int RecordCount() const;
  int RecNo() const;
  // Browse mode; nothing when already there; else a scroll.
  void SetRecNo(int rec_no);
  // Record numbers describe the records shown (no filter hides any).
  virtual bool IsSequenced() const { return true; }
  // The locale string fields are stored in, or nullptr when they hold UTF-8
  // as the program does. Fields convert their values at this edge.
  virtual const TTableLocale* TextLocale() const { return nullptr; }

  // ---- Rows by position, for grids over large views. A row is a 0-based
  // position among the records of the current view (its order, range and
  // active filters), numbered as RecordCount() counts them.
  // The defaults here walk the view from its first record, which serves
  // small datasets; a cursor over large tables overrides them with ways
  // whose cost does not grow with the row.
  // Reads row `row` without moving the active record, the window or the
  // cursor position the dataset relies on, and calls `read` while the fields
  // address that record (AsString, DisplayText, IsNull, AsVariant ...).
  // Returns false, without calling `read`, when there is no such row.
  virtual bool ReadViewRow(int row, const std::function<void()>& read);
  // The active record's row; -1 when there is none (closed, empty view, or
  // an insert in progress).
  virtual int ViewRow();
  // Makes the record at `row` the active one, as a scroll (BeforeScroll,
  // the window re-read around it, AfterScroll). False, changing nothing,
  // when there is no such row. Like every move it first finishes a pending
  // edit (CheckBrowseMode).
  virtual bool GotoViewRow(int row);

  // ---- Data-aware controls. While disabled (nestable), data links hear
  // nothing; enabling again tells them once what changed meanwhile.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disable_count_ > 0; }

  // ---- Filters and searches. TDataSet only stores the filter settings; a
  // derived cursor overrides the setters to compile and apply them.
  const std::string& Filter() const { return filter_text_; }
  virtual void SetFilter(const std::string& text) { filter_text_ = text; }
  bool Filtered() const { return filtered_; }
  virtual void SetFiltered(bool filtered) { filtered_ = filtered; }
  TFilterOptions FilterOptions() const { return filter_options_; }
  virtual void SetFilterOptions(TFilterOptions options) { filter_options_ = options; }
  bool FindFirst() { return found_ = FindRecord(true, true); }
  bool FindLast() { return found_ = FindRecord(true, false); }
  bool FindNext() { return found_ = FindRecord(false, true); }
  bool FindPrior() { return found_ = FindRecord(false, false); }
  // Whether the last Find* found a record.
  bool Found() const { return found_; }
  // Moves to the first record whose fields (names joined by ";") hold the
  // values. The default reads the records in view order; cursors with
  // indexes override it.
  virtual bool Locate(const std::string& key_fields, const std::vector<TVariant>& key_values,
                      TLocateOptions options);
  // The values of `result_fields` in the first record that matches, without
  // moving; empty when none does.
  virtual std::vector<TVariant> Lookup(const std::string& key_fields,
                                       const std::vector<TVariant>& key_values,
                                       const std::string& result_fields);

  // ---- Fields
  TFields& Fields() { return fields_; }
  const TFields& Fields() const { return fields_; }
  int FieldCount() const { return fields_.Count(); }
  TField* FindField(std::string_view name) const { return fields_.FindField(name); }
  TField& FieldByName(std::string_view name) const { return fields_.FieldByName(name); }
  // A field that outlives closing (the dataset must be closed). Without any,
  // opening makes one field per field definition and drops them at close.
  TField& CreateField(std::string name, TFieldType type, int size = 0, TFieldKind kind = fkData);
  TFieldDefs& FieldDefs() { return field_defs_; }
  TIndexDefs& IndexDefs() { return index_defs_; }

  // ---- The window, as data links see it.
  int BufferCount() const { return buffer_count_; }
  int BufferedRecordCount() const { return window_.Count(); }
  int ActiveRecord() const { return window_.Active(); }

  // The source a detail dataset takes its master records from; none here.
  virtual TDataSource* GetDataSource() const { return nullptr; }

  // For BLOB streams: the field's value changed through the stream.
  void NotifyFieldChange(TField& field);

  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert,
      BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete,
      AfterDelete, BeforeScroll, AfterScroll, OnCalcFields;
  TDataSetErrorEvent OnDeleteError, OnEditError;
  TFilterRecordHandler OnFilterRecord;
  TDataSetNotifyEvent OnNewRecord;
  TDataSetErrorEvent OnPostError;

 protected:
  // ================= Hooks of the derived cursor =================
  //
  // Buffers. Every record buffer is RecordBufferSize() bytes of the derived
  // cursor's own layout (the record, its bookmark and flag, its record
  // number), followed by the dataset's area for calculated fields. The
  // dataset allocates them zero-filled and frees them itself.
  virtual size_t RecordBufferSize() const = 0;
  // Releases what the cursor attached to a buffer (open BLOBs, say) before
  // the dataset drops it. Called for every buffer when the dataset closes or
  // its window shrinks.
  virtual void FreeRecordBuffer(TRecordBuffer /*buffer*/) {}
  // Fills a buffer with a new record's values (the field defaults). The
  // dataset then sets the bookmark flag.
  virtual void InternalInitRecord(TRecordBuffer buffer) = 0;

  // Opening and closing.
  // Opens the cursor. On failure it raises and leaves nothing open.
  virtual void InternalOpen() = 0;
  // Fills FieldDefs() (already cleared) from the cursor; a closed dataset
  // may open its storage briefly to do so.
  virtual void InternalInitFieldDefs() = 0;
  // Called when the fields are bound and the buffers are about to be
  // allocated: the place for work that needs the fields (compiling a filter).
  virtual void InternalOpenComplete() {}
  // Closes the cursor and frees what it holds. Called also when opening
  // fails after InternalOpen succeeded.
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() const = 0;
  // The cursor placed before the first / after the last record of the view.
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;

  // Reads a record into `buffer`: the one the cursor stands on (gmCurrent),
  // or the next / prior one, moving the cursor there. Returns grOK, or
  // grBOF / grEOF at the start / end of the view (which are never errors);
  // other failures are raised when `do_check`, else answered grError. On
  // grOK the buffer holds the record, its bookmark and its record number;
  // the dataset sets the flag bfCurrent and computes calculated fields.
  [[nodiscard]] virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode,
                                             bool do_check) = 0;

  // Editing. The dataset has put the cursor on the active record before
  // each of these, and runs InternalPost/InternalEdit/InternalDelete under
  // the OnPostError/OnEditError/OnDeleteError retry protocol.
  // Prepares the active record for editing (a record lock) and reads it
  // again into ActiveBuffer().
  virtual void InternalEdit() {}
  // A new record was set up in ActiveBuffer() (Insert or Append).
  virtual void InternalInsert() {}
  // Writes ActiveBuffer(): in dsEdit over the stored record, in dsInsert as
  // a new one (flag bfEOF: appended). Leaves the cursor on that record. On
  // failure it raises, and the dataset stays in its state.
  virtual void InternalPost() = 0;
  // The edit or insert is dropped (State() tells which); release what
  // InternalEdit took.
  virtual void InternalCancel() {}
  // Deletes the record the cursor stands on. Leaves the cursor where a
  // GetRecord gmCurrent, else gmNext, else gmPrior finds a neighbour.
  virtual void InternalDelete() = 0;
  // Reads the storage again; the cursor stays on its record when it still
  // exists.
  virtual void InternalRefresh() {}
  virtual bool GetCanModify() const { return true; }

  // Bookmarks: opaque bytes the cursor can return to.
  virtual TBookmark GetBookmarkData(TRecordBuffer buffer) const = 0;
  virtual void SetBookmarkData(TRecordBuffer buffer, const TBookmark& bookmark) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) const = 0;
  virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) = 0;
  // Puts the cursor on the bookmarked record; raises when it is gone.
  virtual void InternalGotoBookmark(const TBookmark& bookmark) = 0;
  // Puts the cursor on the record a buffer holds; by default through its
  // bookmark.
  virtual void InternalSetToRecord(TRecordBuffer buffer) {
    InternalGotoBookmark(GetBookmarkData(buffer));
  }
  // Whether the bookmarked record can be read; may move the cursor. By
  // default: go there and read it.
  virtual bool InternalBookmarkValid(const TBookmark& bookmark);
  // -1, 0, 1 in view order for two present bookmarks; by default by bytes.
  virtual int InternalCompareBookmarks(const TBookmark& a, const TBookmark& b);

  // Record numbers: the active record's number (read it from
  // FieldRecordBuffer()), -1 when unknown; the number of records in the
  // view, -1 when unknown; and placing the cursor on a record number (the
  // dataset then reads the window again around it).
  virtual int GetRecNo() const { return -1; }
  virtual int GetRecordCount() const { return -1; }
  // False, without moving, when the view has no record of that number.
  virtual bool InternalSetRecNo(int /*rec_no*/) { return false; }

  // Field data, in the native form of TField (see field.h). `record` is the
  // buffer the state selects (never nullptr). GetFieldData copies the value
  // into `value` (nullptr: only answer) and returns false when it is null.
  // SetFieldData stores `value`, or null when `value` is nullptr; the dataset
  // has checked the state and the field's ReadOnly, and signals the change
  // afterwards. Calculated fields never reach these hooks.
  virtual bool GetFieldData(const TField& field, const uint8_t* record, uint8_t* value) = 0;
  virtual void SetFieldData(const TField& field, uint8_t* record, const uint8_t* value) = 0;
  // A stream over a BLOB field of FieldRecordBuffer(). For the write modes
  // the dataset has checked the state and ReadOnly. A stream that wrote
  // calls NotifyFieldChange when it is destroyed. By default: no BLOBs.
  virtual std::unique_ptr<TStream> CreateBlobStream(TField& field, TBlobStreamMode mode);
  // The whole value of a BLOB field of FieldRecordBuffer(), read without a
  // stream; false leaves the reading to a stream. By default: false.
  virtual bool ReadWholeBlob(TField& field, std::string* value);

  // Searches with the filters from the first / last record (`restart`) or
  // from the active one, forwards or backwards; moves there when found. By
  // default: nothing is found.
  virtual bool FindRecord(bool /*restart*/, bool /*go_forward*/) { return false; }
  // OnFilterRecord was assigned.
  virtual void FilterRecordHandlerChanged() {}
  // Fills IndexDefs() (already cleared).
  virtual void InternalUpdateIndexDefs() {}
  // Post (commit) or Cancel in set-key state; by default back to browse.
  virtual void PostKeyBuffer(bool /*commit*/) { SetState(dsBrowse); }

  // ================= Services for the derived cursor =================
  void SetState(TDataSetState state);
  // A state for the dataset's own use that data sources do not hear of, with
  // the buffer fields address in it (dsCalcFields, dsFilter, dsOldValue,
  // dsNewValue); returns the state to restore.
  TDataSetState SetTempState(TDataSetState state, TRecordBuffer record);
  void RestoreState(TDataSetState state);
  // Enters dsSetKey; fields then read and write `key_record` (a buffer of
  // RecordBufferSize() bytes the cursor owns) until Post or Cancel.
  void BeginSetKey(TRecordBuffer key_record);
  // Runs OnFilterRecord for `record` in dsFilter state; accepted unless the
  // handler says otherwise. An exception from the handler goes to the
  // application's error handler, and the record is then not accepted.
  bool RunFilterRecord(TRecordBuffer record);

  // The active record's buffer; nullptr when there is none.
  TRecordBuffer ActiveBuffer() const { return window_.ActiveRow(); }
  // The buffer fields address in the current state (nullptr when none).
  TRecordBuffer FieldRecordBuffer() const;
  // A buffer of the full size for the cursor's scratch work.
  TRecordBuffer TempBuffer() const { return temp_buffer_.get(); }

  void CheckActive() const;
  void CheckInactive() const;
  void CheckCanModify() const;
  // The cursor moved without the dataset: its row is no longer known.
  void CursorPosChanged() { window_.SetCurrent(-1); }
  // Puts the cursor on the active record.
  void UpdateCursorPos();
  // Reads the window again around the record the cursor stands on. `exact`:
  // that record must be readable (else "Record not found"); otherwise a
  // neighbour serves. `center`: the record goes to the middle of the window,
  // else it keeps the active row's place.
  void Resync(bool exact, bool center);
  // Resync(false, ...) with the record the cursor stands on at window row
  // `row`, as far as the records before it allow (after ReallocateBuffers,
  // to keep the active record where the grid showed it).
  void ResyncAtRow(int row);
  // Reads a record outside the window into a buffer of its own: `fill`
  // reads it there (false: there is none, and `read` is not called); then
  // its calculated fields are computed and `read` runs while the fields
  // address it (a temporary dsCalcFields state). Returns whether `read` ran.
  // The buffer is released (FreeRecordBuffer) afterwards.
  bool ReadOutsideWindow(const std::function<bool(TRecordBuffer)>& fill,
                         const std::function<void()>& read);
  // The active record's bookmark when it is a stored record of the view;
  // empty otherwise (no record, an insert in progress).
  TBookmark ActiveStoredBookmark() const;
  // A scroll to the record `move` puts the cursor on: BeforeScroll, the
  // move, and when it returns true the window read around that record and
  // AfterScroll. When it returns false (or raises) the active record stays
  // and no AfterScroll follows. Returns what `move` returned.
  bool ScrollTo(const std::function<bool()>& move);
  // Frees and allocates the buffers anew (RecordBufferSize() changed); the
  // window is empty until the next Resync or First.
  void ReallocateBuffers();
  void DataEvent(TDataEvent event, TField* field = nullptr);

  void DoBeforeScroll();
  void DoAfterScroll();

  // A temporary state for the length of a scope.
  class TTempStateScope {
   public:
    TTempStateScope(TDataSet& data_set, TDataSetState state, TRecordBuffer record)
        : data_set_(data_set), saved_(data_set.SetTempState(state, record)) {}
    ~TTempStateScope() { data_set_.RestoreState(saved_); }
    TTempStateScope(const TTempStateScope&) = delete;
    TTempStateScope& operator=(const TTempStateScope&) = delete;

   private:
    TDataSet& data_set_;
    TDataSetState saved_;
  };

 private:
  friend class TField;
  friend class TFieldDefs;
  friend class TIndexDefs;
  friend class TDataSource;
  friend class TDataLink;
  friend class TFilterRecordHandler;

  // Fields and definitions.
  void InitFieldDefs();
  void UpdateIndexDefs();
  void CreateDefaultFields();
  void BindFields();
  void ComputeCalcFieldOffsets();
  bool GetFieldValue(const TField& field, uint8_t* value);
  void SetFieldValue(TField& field, const uint8_t* value);
  void CheckFieldWritable(const TField& field) const;
  std::unique_ptr<TStream> CreateFieldBlobStream(TField& field, TBlobStreamMode mode);
  std::string ReadFieldBlob(TField& field);
  TVariant OldFieldValue(const TField& field);
  void GetCalcFields(TRecordBuffer buffer);

  // Opening and closing.
  void OpenCursor();
  void CloseCursor();
  void AllocateBuffers();
  void FreeBuffers();

  // The window.
  bool ReadRecord(TRecordBuffer buffer, TGetMode mode);
  // Resync with `before` rows read ahead of the cursor's record.
  void ResyncWithRowsBefore(bool exact, int before);
  void SetCurrentRecord(int index);
  bool GetNextRecord();
  bool GetPriorRecord();
  void GetNextRecords();
  void GetPriorRecords();
  void InitRecord(TRecordBuffer buffer);
  void SetBufferCount(int count);
  void UpdateBufferCount();

  // Editing.
  void BeginInsertAppend();
  void EndInsertAppend();
  void RunOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& on_error);
  void CallInternalEdit() { InternalEdit(); }
  void CallInternalPost() { InternalPost(); }
  void CallInternalDelete() { InternalDelete(); }

  // Rows: walks the view from its first record to `row`, reading into
  // `buffer`; the cursor is left there (CursorPosChanged).
  bool WalkToRow(int row, TRecordBuffer buffer);

  // Searching.
  std::vector<TField*> ResolveFields(const std::string& names) const;
  // Reads records from the first into TempBuffer() until one matches; the
  // cursor stays on it.
  bool SearchRecord(const std::vector<TField*>& fields, const std::vector<TVariant>& values,
                    TLocateOptions options);

  void DoEvent(const TDataSetNotifyEvent& event) {
    if (event) event(*this);
  }

  TDataSetState state_ = dsInactive;
  bool modified_ = false;
  bool bof_ = false;
  bool eof_ = false;
  bool found_ = false;
  bool auto_calc_fields_ = true;
  bool default_fields_ = false;

  TRecordWindow window_;
  int buffer_count_ = 1;
  std::unique_ptr<uint8_t[]> temp_buffer_;
  size_t calc_fields_size_ = 0;
  // The buffer fields address in the temporary states and in dsSetKey.
  TRecordBuffer state_record_ = nullptr;
  std::vector<TRecordBuffer> saved_records_;
  int temp_state_depth_ = 0;

  int disable_count_ = 0;
  TDataSetState disable_state_ = dsInactive;
  TDataEvent enable_event_ = deDataSetChange;

  std::string filter_text_;
  bool filtered_ = false;
  TFilterOptions filter_options_;

  TFields fields_;
  TFieldDefs field_defs_;
  TIndexDefs index_defs_;
  std::vector<TDataSource*> data_sources_;
};

}  // namespace cairn
