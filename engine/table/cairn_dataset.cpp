/*
 * Implements the dataset framework's cursor hooks over an open TDataFile and the TTableCursor
 * built on it. InternalOpen gets the file from CreateHandle, builds the cursor and sizes each
 * record buffer as the engine record plus a record-number slot, a flag byte and a bookmark.
 * GetRecord and ReadViewRow fill that tail after every read, so GetRecNo and the bookmark hooks
 * answer from the buffer rather than from the cursor. Field values pass through GetFieldData and
 * SetFieldData, which turn BCD into the framework's currency integer and back. Key searches build
 * their key in key_buffer_, which ActiveIndexChanged resets whenever the index changes the
 * bookmark size.
 */
#include "engine/table/cairn_dataset.h"

#include <algorithm>
#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/dataset/db_errors.h"
#include "engine/dataset/field.h"
#include "engine/files/bcd.h"
#include "engine/files/field_types.h"
#include "engine/files/record_header.h"
#include "engine/table/cairn_blob_stream.h"

namespace cairn {
namespace {

// Width of the record-number slot after the engine record; StoreI32 and LoadI32 read and write it
// as a 32-bit value.
constexpr size_t kRecNoSize = 4;
// One byte for the TBookmarkFlag, narrowed to uint8_t in SetBookmarkFlag.
constexpr size_t kFlagSize = 1;

// The framework's field type of an engine field, and the size its
// definition gets; false for types the cursor does not surface.
bool SurfacedType(const TFieldDescriptor& f, TFieldType* type, int* size) {
  *size = 0;
  // Size stays 0 for fixed-width types; only strings, bytes and var-bytes pass the engine Size,
  // and BCD passes its Decimals instead.
  switch (f.FieldType) {
    case TypeString:
      *type = ftString;
      *size = f.Size;
      return true;
    case TypeDate:
      *type = ftDate;
      return true;
    // A blob subtype the chain does not name falls through to plain ftBlob.
    case TypeBlob:
      *type = f.SubType == SubMemo            ? ftMemo
              : f.SubType == SubFormattedMemo ? ftFmtMemo
              : f.SubType == SubGraphic       ? ftGraphic
              : f.SubType == SubTypedBinary   ? ftTypedBinary
                                              : ftBlob;
      return true;
    case TypeBoolean:
      *type = ftBoolean;
      return true;
    case TypeSmallInt:
      *type = ftSmallint;
      return true;
    case TypeInteger:
      *type = f.SubType == SubAutoInc ? ftAutoInc : ftInteger;
      return true;
    case TypeFloat:
      *type = f.SubType == SubMoney ? ftCurrency : ftFloat;
      return true;
    case TypeBCD:
      *type = ftBCD;
      *size = f.Decimals;
      return true;
    case TypeBytes:
      *type = ftBytes;
      *size = f.Size;
      return true;
    case TypeTime:
      *type = ftTime;
      return true;
    case TypeTimeStamp:
      *type = ftDateTime;
      return true;
    case TypeWord:
      *type = ftWord;
      return true;
    case TypeLongWord:
      *type = ftInteger;
      return true;
    case TypeVarBytes:
      *type = ftVarBytes;
      *size = f.Size;
      return true;
    // FillFieldDefs skips these fields, so they get no definition, while the others keep their
    // engine field numbers.
    default:
      return false;
  }
}

}  // namespace

TCairnDataSet::TCairnDataSet() = default;

TCairnDataSet::~TCairnDataSet() = default;

// Offsets follow the engine record: with record_size_ 100 and bookmark_size_ 8, the record number
// sits at 100..103, the flag at 104 and the bookmark at 105..112.
uint8_t* TCairnDataSet::RecNoSlot(TRecordBuffer buffer) const {
  return buffer + record_size_;
}
uint8_t* TCairnDataSet::FlagSlot(TRecordBuffer buffer) const {
  return buffer + record_size_ + kRecNoSize;
}
uint8_t* TCairnDataSet::BookmarkSlot(TRecordBuffer buffer) const {
  return buffer + record_size_ + kRecNoSize + kFlagSize;
}

// With the sizes of the example above this is 100 + 4 + 1 + 8 = 113 bytes.
size_t TCairnDataSet::RecordBufferSize() const {
  return record_size_ + kRecNoSize + kFlagSize + bookmark_size_;
}

int32_t TCairnDataSet::PhysicalRecordNo() const {
  return cursor_ ? cursor_->CurrentRecordNo() : 0;
}

// The fill callback reads row `row` into the buffer and writes the record number and bookmark tail
// the way GetRecord does; it answers false when the cursor has no such row.
bool TCairnDataSet::ReadViewRow(int row, const std::function<void()>& read) {
  if (!Active()) return false;
  return ReadOutsideWindow(
      [&](TRecordBuffer buffer) {
        int32_t rec_no = 0;
        std::vector<uint8_t> bookmark;
        if (!cursor_->ReadRow(row, buffer, &rec_no, &bookmark)) return false;
        FillBufferTail(buffer, rec_no, bookmark);
        return true;
      },
      read);
}

// Returns -1 when there is no stored bookmark for the active record; otherwise the cursor maps the
// bookmark bytes to a row.
int TCairnDataSet::ViewRow() {
  TBookmark active = ActiveStoredBookmark();
  if (active.empty()) return -1;
  return cursor_->RowOfBookmark(std::vector<uint8_t>(active.begin(), active.end()));
}

// With GetRecordCount 10, rows 0..9 are accepted and row 10 returns false without moving the
// cursor.
bool TCairnDataSet::GotoViewRow(int row) {
  CheckBrowseMode();
  // Rows are numbered as RecordCount counts the records.
  if (row < 0 || row >= GetRecordCount()) return false;
  return ScrollTo([&] { return cursor_->SetRow(row); });
}

// Does nothing while closed, for a null buffer, or when the table has no blob file.
void TCairnDataSet::CloseOpenBlobs(TRecordBuffer buffer) {
  if (file_ == nullptr || buffer == nullptr) return;
  if (TBlobFile* blobs = file_->Blobs()) blobs->CloseRecordValues(buffer);
}

// Only blob values open in the buffer are closed here; nothing else of the buffer is released.
void TCairnDataSet::FreeRecordBuffer(TRecordBuffer buffer) {
  CloseOpenBlobs(buffer);
}

// record_size_ and bookmark_size_ must be set before key_buffer_ is sized, because
// RecordBufferSize adds them.
void TCairnDataSet::InternalOpen() {
  file_ = CreateHandle();
  try {
    cursor_ = std::make_unique<TTableCursor>(*file_);
    read_only_ = file_->IsReadOnly();
    OpenCursorDone();
    record_size_ = static_cast<size_t>(file_->RecordSize());
    bookmark_size_ = static_cast<size_t>(cursor_->BookmarkSize());
    // The key buffer has a full record buffer's size, and InitRecord gives it empty field values,
    // so no key field has a value yet.
    key_buffer_.assign(RecordBufferSize(), 0);
    file_->InitRecord(key_buffer_.data());
    key_field_count_ = 0;
  } catch (...) {
    cursor_.reset();
    file_->CloseTable();
    file_.reset();
    ReleaseHandle();
    throw;
  }
}

// CloseCursorStart runs while the cursor still exists.
void TCairnDataSet::InternalClose() {
  CloseCursorStart();
  cursor_.reset();
  key_buffer_.clear();
  if (file_) {
    // file_ is moved out first, so it is already null if CloseTable throws, and ReleaseHandle runs
    // once on either path.
    std::unique_ptr<TDataFile> file = std::move(file_);
    try {
      file->CloseTable();
    } catch (...) {
      ReleaseHandle();
      throw;
    }
  }
  ReleaseHandle();
}

void TCairnDataSet::FillFieldDefs(TDataFile& file) {
  TFieldDefs& defs = FieldDefs();
  // Engine field numbers run from 1 to FieldCount, and `i` is passed to Add, so each definition
  // keeps the engine's number.
  for (int i = 1; i <= file.Layout().FieldCount(); ++i) {
    const TFieldDescriptor& f = file.Layout().Field(i);
    TFieldType type;
    int size;
    if (!SurfacedType(f, &type, &size)) continue;
    // A name taken already gets "_1", "_2", ... until it is free.
    std::string name = f.FieldName;
    // With two fields named "Code", the second becomes "Code_1"; if "Code_1" is also taken, it
    // becomes "Code_2".
    for (int k = 1; defs.IndexOf(name) >= 0; ++k)
      name = f.FieldName + "_" + std::to_string(k);
    TFieldDef& def = defs.Add(name, type, size, f.Required != 0, i);
    // BCD definitions get precision 20; their size came from Decimals in SurfacedType.
    if (type == ftBCD) def.SetPrecision(20);
  }
}

void TCairnDataSet::FillIndexDefs(TDataFile& file) {
  TIndexDefs& defs = IndexDefs();
  const TIndexHeader& header = file.Indexes().Header();
  // Key field names are joined with ";", for example "Name;City". A key field number missing from
  // the layout is skipped.
  auto add = [&](int number) {
    const TIndexDescriptor& d = header.Indexes[number];
    std::string fields;
    for (int i = 0; i < d.KeyFieldCount && i < kMaxKeyFields; ++i) {
      int field_no = d.KeyFields[i];
      if (!file.Layout().HasField(field_no)) continue;
      if (!fields.empty()) fields += ";";
      fields += file.Layout().Field(field_no).FieldName;
    }
    TIndexOptions options;
    // Index 0 is the primary index: always primary and unique, and added with an empty name.
    if (number == 0) options.Include(ixPrimary);
    if (number == 0 || d.Unique != 0) options.Include(ixUnique);
    if (d.Descending != 0) options.Include(ixDescending);
    if (d.CaseInsensitive != 0) options.Include(ixCaseInsensitive);
    defs.Add(number == 0 ? std::string() : d.IndexName, fields, options);
  };
  // Secondary indexes are numbered from 1 and stop before kSysDeletedIndex, whatever
  // SecondaryIndexCount says.
  if (file.Indexes().HasPrimaryIndex()) add(0);
  for (int i = 1; i <= header.SecondaryIndexCount && i < kSysDeletedIndex; ++i)
    add(i);
}

// An open table answers from file_; a closed one opens a handle of its own and closes it again.
void TCairnDataSet::InternalInitFieldDefs() {
  if (file_ != nullptr) {
    FillFieldDefs(*file_);
    return;
  }
  // A closed table opens a cursor of its own just for the definitions.
  std::unique_ptr<TDataFile> file = CreateHandle();
  FillFieldDefs(*file);
  file->CloseTable();
  ReleaseHandle();
}

void TCairnDataSet::InternalUpdateIndexDefs() {
  if (file_ != nullptr) {
    FillIndexDefs(*file_);
    return;
  }
  std::unique_ptr<TDataFile> file = CreateHandle();
  FillIndexDefs(*file);
  file->CloseTable();
  ReleaseHandle();
}

void TCairnDataSet::InternalInitRecord(TRecordBuffer buffer) {
  // file_ must be open here.
  file_->InitRecord(buffer);
  // A buffer prepared for insertion has no record number yet.
  StoreI32(RecNoSlot(buffer), -1);
}

// Both moves go straight to the engine cursor; the framework reads the records afterwards through
// GetRecord.
void TCairnDataSet::InternalFirst() {
  cursor_->First();
}

void TCairnDataSet::InternalLast() {
  cursor_->Last();
}

// The bookmark slot is zeroed before the copy, so a shorter bookmark leaves trailing zeros and a
// longer one is cut to bookmark_size_.
void TCairnDataSet::FillBufferTail(TRecordBuffer buffer, int32_t rec_no,
                                   const std::vector<uint8_t>& bookmark) {
  StoreI32(RecNoSlot(buffer), rec_no);
  std::memset(BookmarkSlot(buffer), 0, bookmark_size_);
  std::memcpy(BookmarkSlot(buffer), bookmark.data(), std::min(bookmark.size(), bookmark_size_));
}

// Engine exceptions propagate only when do_check is set; otherwise they become grError.
TGetResult TCairnDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool do_check) {
  int status;
  try {
    status = mode == gmCurrent ? cursor_->Current(buffer)
             : mode == gmNext  ? cursor_->Next(buffer)
                               : cursor_->Prior(buffer);
  } catch (const ECairnEngineError&) {
    if (do_check) throw;
    return grError;
  }
  if (status == kErrBeginningOfFile) return grBOF;
  if (status == kErrEndOfFile) return grEOF;
  // Any other nonzero status goes through Check when do_check is set, and the call answers
  // grError.
  if (status != 0) {
    if (do_check) Check(status);
    return grError;
  }
  // The tail is filled only after a successful read, from the cursor's record number and bookmark.
  StoreI32(RecNoSlot(buffer), cursor_->RecNo());
  cursor_->StoreBookmark(BookmarkSlot(buffer), bookmark_size_);
  return grOK;
}

void TCairnDataSet::InternalEdit() {
  cursor_->Edit(ActiveBuffer());
}

// dsEdit posts an edit; every other state posts as an insertion.
void TCairnDataSet::InternalPost() {
  TRecordBuffer buffer = ActiveBuffer();
  if (State() == dsEdit) {
    cursor_->PostEdit(buffer);
  } else {
    cursor_->PostInsert(buffer);
  }
}

// Open blob values of the buffer are closed in every state; only dsEdit also cancels in the
// cursor.
void TCairnDataSet::InternalCancel() {
  CloseOpenBlobs(ActiveBuffer());
  if (State() == dsEdit) cursor_->CancelEdit();
}

void TCairnDataSet::InternalDelete() {
  cursor_->Delete(ActiveBuffer());
}

void TCairnDataSet::InternalRefresh() {
  cursor_->Refresh();
}

// False while closed, so a closed dataset never reports itself modifiable.
bool TCairnDataSet::GetCanModify() const {
  return cursor_ != nullptr && !read_only_;
}

// The bookmark is always bookmark_size_ bytes long, including any zero padding written by
// FillBufferTail or SetBookmarkData.
TBookmark TCairnDataSet::GetBookmarkData(TRecordBuffer buffer) const {
  return TBookmark(reinterpret_cast<const char*>(BookmarkSlot(buffer)), bookmark_size_);
}

void TCairnDataSet::SetBookmarkData(TRecordBuffer buffer, const TBookmark& bookmark) {
  std::memset(BookmarkSlot(buffer), 0, bookmark_size_);
  std::memcpy(BookmarkSlot(buffer), bookmark.data(), std::min(bookmark.size(), bookmark_size_));
}

TBookmarkFlag TCairnDataSet::GetBookmarkFlag(TRecordBuffer buffer) const {
  return static_cast<TBookmarkFlag>(*FlagSlot(buffer));
}

void TCairnDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) {
  *FlagSlot(buffer) = static_cast<uint8_t>(flag);
}

// A bookmark the cursor cannot reach raises kErrRecordNotFound with the table's file name.
void TCairnDataSet::InternalGotoBookmark(const TBookmark& bookmark) {
  std::vector<uint8_t> bytes(bookmark.begin(), bookmark.end());
  if (!cursor_->GotoBookmark(bytes)) RaiseError(kErrRecordNotFound, file_->FileName());
}

bool TCairnDataSet::InternalBookmarkValid(const TBookmark& bookmark) {
  std::vector<uint8_t> bytes(bookmark.begin(), bookmark.end());
  if (!cursor_->GotoBookmark(bytes)) return false;
  // The record must still be readable and in the view: a current read that
  // passes on to a neighbour means it is not.
  int32_t record_no = cursor_->CurrentRecordNo();
  std::vector<uint8_t> record(record_size_);
  return cursor_->Current(record.data()) == 0 && cursor_->CurrentRecordNo() == record_no;
}

int TCairnDataSet::InternalCompareBookmarks(const TBookmark& a, const TBookmark& b) {
  std::vector<uint8_t> x(a.begin(), a.end());
  std::vector<uint8_t> y(b.begin(), b.end());
  return cursor_->CompareBookmarks(x, y);
}

// Read from the buffer the framework is showing, not from the cursor: a buffer prepared for
// insertion answers -1, as do a closed dataset and a missing buffer.
int TCairnDataSet::GetRecNo() const {
  TRecordBuffer buffer = FieldRecordBuffer();
  if (buffer == nullptr || cursor_ == nullptr) return -1;
  return LoadI32(RecNoSlot(buffer));
}

// -1 while closed.
int TCairnDataSet::GetRecordCount() const {
  return cursor_ != nullptr ? cursor_->RecordCount() : -1;
}

bool TCairnDataSet::InternalSetRecNo(int rec_no) {
  return cursor_->SetRecNo(rec_no);
}

bool TCairnDataSet::GetFieldData(const TField& field, const uint8_t* record, uint8_t* value) {
  // Every field of every row shown or read passes here: the field is
  // checked once, and its bytes go straight to `value` where they cross as
  // they are stored.
  int field_no = field.FieldNo();
  const TFieldDescriptor& f = file_->FieldDescriptor(field_no);
  const TRecordLayout& layout = file_->Layout();
  const TOpenBlobLengths* blobs = file_->Blobs();
  // A null `value` only asks whether the field holds a value.
  if (value == nullptr) return layout.HasValue(record, field_no, blobs);
  // Every type except BCD is copied as stored.
  if (f.FieldType != TypeBCD) return layout.GetField(record, field_no, value, blobs);
  // BCD crosses as currency. PhysSize is one byte wide.
  uint8_t stored[256];
  if (!layout.GetField(record, field_no, stored, blobs)) return false;
  // The first 8 stored bytes are decoded into a 64-bit currency value scaled by 10000;
  // SetFieldData's range message divides by 10000 to show whole units.
  StoreI64(value, DecodeBcd(LoadI64(stored)));
  return true;
}

void TCairnDataSet::SetFieldData(const TField& field, uint8_t* record, const uint8_t* value) {
  int field_no = field.FieldNo();
  // In dsSetKey only fields of the active index's key may be set; in natural order ActiveKeyFields
  // is empty, so every field is refused.
  if (State() == dsSetKey) {
    std::vector<int> keys = ActiveKeyFields();
    if (std::find(keys.begin(), keys.end(), field_no) == keys.end()) {
      DatabaseErrorFmt(SNotIndexField, {field.FieldName()});
    }
  }
  const TFieldDescriptor& f = file_->FieldDescriptor(field_no);
  // A null value clears the field.
  if (value == nullptr) {
    file_->SetField(record, field_no, nullptr);
    return;
  }
  if (f.FieldType == TypeBCD) {
    int64_t stored = 0;
    // A value the field's decimals cannot encode raises a range error giving the value in whole
    // units and the limits -99999999999999 to 99999999999999.
    if (!EncodeBcd(LoadI64(value), f.PhysDecimals, &stored)) {
      DatabaseErrorFmt(SFieldRangeError, {std::to_string(LoadI64(value) / 10000), field.FieldName(),
                                          "-99999999999999", "99999999999999"});
    }
    uint8_t bytes[8];
    StoreI64(bytes, stored);
    file_->SetField(record, field_no, bytes);
    return;
  }
  file_->SetField(record, field_no, value);
}

std::unique_ptr<TStream> TCairnDataSet::CreateBlobStream(TField& field, TBlobStreamMode mode) {
  return std::make_unique<TCairnBlobStream>(*this, field, FieldRecordBuffer(), mode);
}

// Answers false when closed or when the table has no blob file; an engine failure from the read
// goes through Check.
bool TCairnDataSet::ReadWholeBlob(TField& field, std::string* value) {
  // Copied straight from the chain (or from the value open in the record
  // buffer) into `value`: no buffer is opened and closed around the read.
  if (Handle() == nullptr || Handle()->Blobs() == nullptr) return false;
  TRecordBuffer record = FieldRecordBuffer();
  Check(Handle()->ReadBlobValue(record, RecordNumberOf(record), field.FieldNo(), value));
  return true;
}

std::vector<int> TCairnDataSet::ActiveKeyFields() const {
  std::vector<int> fields;
  // file_ is tested before cursor_ is used, and natural order has no key fields.
  if (file_ == nullptr || cursor_->InNaturalOrder()) return fields;
  const TIndexDescriptor& d = file_->Indexes().Header().Indexes[cursor_->CurrentIndex()];
  // Capped at kMaxKeyFields even when KeyFieldCount is larger.
  for (int i = 0; i < d.KeyFieldCount && i < kMaxKeyFields; ++i)
    fields.push_back(d.KeyFields[i]);
  return fields;
}

void TCairnDataSet::PostKeyBuffer(bool commit) {
  // On commit the count becomes the number of leading key fields with a value. With key fields 3,
  // 5 and 7 and values only in 3 and 7, the count is 1. Without commit the count is kept, and the
  // state goes back to dsBrowse either way.
  if (commit) {
    key_field_count_ = 0;
    // The key is made of the leading key fields that were given a value.
    for (int field_no : ActiveKeyFields()) {
      if (!file_->Layout().HasValue(key_buffer_.data(), field_no)) break;
      ++key_field_count_;
    }
  }
  SetState(dsBrowse);
}

bool TCairnDataSet::GotoKeyBuffer() {
  CheckBrowseMode();
  int count = key_field_count_;
  // A count of 0 means searching on every key field of the active index.
  if (count == 0) count = static_cast<int>(ActiveKeyFields().size());
  return ScrollTo([&] { return cursor_->GotoKey(key_buffer_.data(), count); });
}

// A new index can have a new bookmark size, which changes RecordBufferSize; the key buffer and its
// count are reset so an earlier key does not carry over, and the framework reallocates its
// buffers.
void TCairnDataSet::ActiveIndexChanged() {
  bookmark_size_ = static_cast<size_t>(cursor_->BookmarkSize());
  key_buffer_.assign(RecordBufferSize(), 0);
  file_->InitRecord(key_buffer_.data());
  key_field_count_ = 0;
  ReallocateBuffers();
}

void TCairnDBDataSet::SetDatabaseName(const std::string& name) {
  // Names can only change while the dataset is closed; CheckInactive enforces it before storing.
  CheckInactive();
  database_name_ = name;
}

void TCairnDBDataSet::SetSessionName(const std::string& name) {
  CheckInactive();
  session_name_ = name;
}

}  // namespace cairn
