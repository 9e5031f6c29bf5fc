/*
 * Keeps rows in memory as a dataset, so dataset behaviour can be tested without table files. Rows
 * hold each column as an optional byte string in the column's native form; Encode and Decode
 * convert between TVariant and those bytes. FillBuffer and ReadBuffer copy rows to and from the
 * record buffers the base dataset hands out, while BLOB columns live in blobs_, keyed by buffer
 * address and column. Visible runs the filter handler on a scratch buffer, and GetRecord, FindKey,
 * record counts and record numbers all skip rows it rejects. calls_, fail_open_ and failing_posts_
 * let a test see and steer the internal calls.
 */
#include "tests/engine/memory_dataset.h"

#include <cstring>

#include "engine/dataset/db_errors.h"
#include "engine/dataset/field.h"

namespace cairn::test {
namespace {

// Record buffer layout: row id (the bookmark), bookmark flag, record number,
// then each non-BLOB column as a null flag and its native bytes.
constexpr size_t kIdOffset = 0;
constexpr size_t kFlagOffset = 4;
constexpr size_t kRecNoOffset = 5;
// With a 4-byte id, a 1-byte flag and a 4-byte record number, the first cell's null flag is at
// byte 9.
constexpr size_t kCellsOffset = 9;

size_t NativeSize(const TColumn& column) {
  return NativeDataSize(column.type, column.size);
}

template <typename T>
std::string Bytes(T v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

template <typename T>
T Load(const std::string& bytes) {
  T v;
  std::memcpy(&v, bytes.data(), sizeof v);
  return v;
}

// A null value becomes an empty optional. Numbers are stored at their native width. Other non-BLOB
// values are cut or zero-padded to the native size, so two equal keys compare equal byte for byte.
TMemoryDataSet::TCell Encode(const TColumn& column, const TVariant& value) {
  if (value.IsNull()) return std::nullopt;
  switch (column.type) {
    case ftSmallint:
      return Bytes(static_cast<int16_t>(value.AsInteger()));
    case ftWord:
    case ftBoolean:
      return Bytes(static_cast<uint16_t>(value.AsInteger()));
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
      return Bytes(static_cast<int32_t>(value.AsInteger()));
    case ftLargeint:
      return Bytes(value.AsInteger());
    case ftBCD:
      return Bytes(value.AsCurrency());
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
      return Bytes(value.AsFloat());
    default: {
      std::string bytes = value.AsString();
      // For example, "ab" in a column whose native size is 5 is stored as "ab" followed by three
      // zero bytes.
      if (!IsBlobType(column.type)) bytes.resize(NativeSize(column), '\0');
      return bytes;
    }
  }
}

TVariant Decode(const TColumn& column, const TMemoryDataSet::TCell& cell) {
  if (!cell) return {};
  switch (column.type) {
    case ftSmallint:
      return TVariant(int64_t{Load<int16_t>(*cell)});
    case ftWord:
    case ftBoolean:
      return TVariant(int64_t{Load<uint16_t>(*cell)});
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
      return TVariant(int64_t{Load<int32_t>(*cell)});
    case ftLargeint:
      return TVariant(Load<int64_t>(*cell));
    case ftBCD:
      return TVariant::Currency(Load<int64_t>(*cell));
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
      return TVariant(Load<double>(*cell));
    case ftString:
      // c_str stops at the first zero byte, so the padding Encode added is dropped again.
      return TVariant(std::string(cell->c_str()));
    default:
      return TVariant(*cell);
  }
}

}  // namespace

// A BLOB value held for one record buffer; reports the change when it wrote.
class TMemoryDataSet::TBlobStream : public TStream {
 public:
  // Write mode empties the cell at once, so a stream that writes nothing still leaves an empty,
  // non-null value.
  TBlobStream(TMemoryDataSet& owner, TField& field, TCell& cell, TBlobStreamMode mode)
      : owner_(owner), field_(field), cell_(cell) {
    if (mode == bmWrite) {
      cell_ = std::string();
      wrote_ = true;
    }
  }
  ~TBlobStream() override {
    // The field is told of the change only on destruction, after every write to the stream is
    // done.
    if (wrote_) owner_.NotifyFieldChange(field_);
  }
  size_t Read(void* buffer, size_t count) override {
    const std::string& bytes = cell_ ? *cell_ : empty_;
    // A position past the end, which Seek allows, reads zero bytes.
    size_t n = position_ < bytes.size() ? std::min(count, bytes.size() - position_) : 0;
    std::memcpy(buffer, bytes.data() + position_, n);
    position_ += n;
    return n;
  }
  size_t Write(const void* buffer, size_t count) override {
    if (!cell_) cell_ = std::string();
    // Writing past the end grows the value, and any gap is filled with zero bytes.
    if (cell_->size() < position_ + count) cell_->resize(position_ + count);
    std::memcpy(cell_->data() + position_, buffer, count);
    position_ += count;
    wrote_ = true;
    return count;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    int64_t base = origin == soBeginning ? 0
                   : origin == soCurrent ? static_cast<int64_t>(position_)
                                         : Size();
    // A negative result is clamped to 0; a position past the end is kept.
    position_ = static_cast<size_t>(std::max<int64_t>(0, base + offset));
    return static_cast<int64_t>(position_);
  }
  int64_t Size() override { return cell_ ? static_cast<int64_t>(cell_->size()) : 0; }
  void Truncate() override {
    if (cell_ && cell_->size() > position_) cell_->resize(position_);
    wrote_ = true;
  }

 private:
  TMemoryDataSet& owner_;
  TField& field_;
  TCell& cell_;
  const std::string empty_;
  size_t position_ = 0;
  bool wrote_ = false;
};

TMemoryDataSet::TMemoryDataSet(std::vector<TColumn> columns) : columns_(std::move(columns)) {}

TMemoryDataSet::~TMemoryDataSet() {
  Close();
}

void TMemoryDataSet::AddRow(const std::vector<TVariant>& values) {
  // Ids come from a counter, so each row gets a new id even after earlier rows are deleted.
  // Columns without a value are null, and AutoInc columns are not filled in here.
  TRow row{next_id_++, {}};
  for (size_t i = 0; i < columns_.size(); ++i) {
    row.cells.push_back(i < values.size() ? Encode(columns_[i], values[i]) : std::nullopt);
  }
  rows_.push_back(std::move(row));
}

TVariant TMemoryDataSet::Cell(int row, int column) const {
  // at() throws std::out_of_range for a row or column outside the stored data.
  return Decode(columns_.at(static_cast<size_t>(column)),
                rows_.at(static_cast<size_t>(row)).cells.at(static_cast<size_t>(column)));
}

bool TMemoryDataSet::FindKey(const std::vector<TVariant>& values) {
  // The key is built in a buffer separate from the record buffers, so setting it does not touch
  // the active record.
  key_buffer_.assign(RecordBufferSize(), 0);
  InternalInitRecord(key_buffer_.data());
  BeginSetKey(key_buffer_.data());
  for (size_t i = 0; i < values.size(); ++i)
    Fields()[static_cast<int>(i)].SetAsVariant(values[i]);
  Post();
  std::vector<TCell> key = ReadBuffer(key_buffer_.data());
  for (int i = 0; i < RowCount(); ++i) {
    bool equal = Visible(i);
    // Only the first values.size() columns are compared, and rows the filter rejects are skipped;
    // the first match in storage order wins.
    for (size_t c = 0; c < values.size() && equal; ++c)
      equal = rows_[static_cast<size_t>(i)].cells[c] == key[c];
    if (!equal) continue;
    DoBeforeScroll();
    pos_ = i;
    Resync(true, true);
    DoAfterScroll();
    return true;
  }
  return false;
}

void TMemoryDataSet::SetFiltered(bool filtered) {
  // Setting the same value again does nothing and does not move the cursor.
  if (filtered == Filtered()) return;
  TDataSet::SetFiltered(filtered);
  // Moving to First makes the cursor land on a row that the new filter state accepts.
  if (Active()) First();
}

bool TMemoryDataSet::FilterActive() const {
  // Filtering takes effect only when it is switched on and an OnFilterRecord handler is set.
  return Filtered() && static_cast<bool>(OnFilterRecord);
}

bool TMemoryDataSet::Visible(int row) {
  if (!FilterActive()) return true;
  // The row is copied into scratch_ so the handler sees it through the usual field reads. The
  // record number is 0, because counting it here would call Visible again.
  scratch_.assign(RecordBufferSize(), 0);
  FillBuffer(scratch_.data(), row, 0);
  bool accept = RunFilterRecord(scratch_.data());
  // This drops the BLOB entries made for the scratch buffer, since its address can change on the
  // next assign.
  FreeRecordBuffer(scratch_.data());
  return accept;
}

int TMemoryDataSet::IndexOfId(int32_t id) const {
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].id == id) return static_cast<int>(i);
  }
  // -1 means that no row has this id.
  return -1;
}

size_t TMemoryDataSet::CellOffset(int column) const {
  size_t offset = kCellsOffset;
  for (int i = 0; i < column; ++i) {
    size_t size = NativeSize(columns_[static_cast<size_t>(i)]);
    // Columns whose native size is 0, such as BLOBs, take no room. For example, if columns 0 and 1
    // have native sizes 4 and 8, column 2 starts at 9 + 5 + 9 = 23.
    if (size > 0) offset += 1 + size;
  }
  return offset;
}

size_t TMemoryDataSet::RecordBufferSize() const {
  // The offset just past the last column is the full buffer length.
  return CellOffset(static_cast<int>(columns_.size()));
}

void TMemoryDataSet::FreeRecordBuffer(TRecordBuffer buffer) {
  // Only BLOB entries are owned here; the buffer's memory belongs to the caller.
  std::erase_if(blobs_, [buffer](const auto& entry) { return entry.first.first == buffer; });
}

void TMemoryDataSet::InternalInitRecord(TRecordBuffer buffer) {
  std::memset(buffer, 0, RecordBufferSize());
  int32_t rec_no = -1;
  // A record number of -1 marks a buffer that holds no fetched row.
  std::memcpy(buffer + kRecNoOffset, &rec_no, sizeof rec_no);
  FreeRecordBuffer(buffer);
}

void TMemoryDataSet::FillBuffer(TRecordBuffer buffer, int row, int32_t rec_no) {
  const TRow& r = rows_[static_cast<size_t>(row)];
  std::memcpy(buffer + kIdOffset, &r.id, sizeof r.id);
  std::memcpy(buffer + kRecNoOffset, &rec_no, sizeof rec_no);
  for (size_t c = 0; c < columns_.size(); ++c) {
    const TCell& cell = r.cells[c];
    if (IsBlobType(columns_[c].type)) {
      BlobCell(buffer, static_cast<int>(c)) = cell;
      continue;
    }
    uint8_t* slot = buffer + CellOffset(static_cast<int>(c));
    size_t size = NativeSize(columns_[c]);
    slot[0] = cell ? 1 : 0;
    std::memset(slot + 1, 0, size);
    // The stored cell is expected to be at least the native size long, which Encode ensures by
    // padding.
    if (cell) std::memcpy(slot + 1, cell->data(), size);
  }
}

std::vector<TMemoryDataSet::TCell> TMemoryDataSet::ReadBuffer(const uint8_t* buffer) const {
  std::vector<TCell> cells;
  for (size_t c = 0; c < columns_.size(); ++c) {
    if (IsBlobType(columns_[c].type)) {
      auto it = blobs_.find({buffer, static_cast<int>(c)});
      // A BLOB column with no entry for this buffer reads as null.
      cells.push_back(it != blobs_.end() ? it->second : std::nullopt);
      continue;
    }
    const uint8_t* slot = buffer + CellOffset(static_cast<int>(c));
    if (slot[0] == 0) {
      cells.push_back(std::nullopt);
    } else {
      cells.push_back(
          std::string(reinterpret_cast<const char*>(slot + 1), NativeSize(columns_[c])));
    }
  }
  return cells;
}

void TMemoryDataSet::InternalOpen() {
  calls_.push_back("InternalOpen");
  if (fail_open_) DatabaseError("Cannot open the rows");
  open_ = true;
  // -1 places the cursor before the first row, so the first gmNext fetch moves to row 0.
  pos_ = -1;
}

void TMemoryDataSet::InternalInitFieldDefs() {
  for (const TColumn& column : columns_)
    FieldDefs().Add(column.name, column.type, column.size);
}

void TMemoryDataSet::InternalUpdateIndexDefs() {
  // The first column becomes the unique primary index; at() throws if there are no columns.
  IndexDefs().Add("primary", columns_.at(0).name, {ixPrimary, ixUnique});
}

void TMemoryDataSet::InternalClose() {
  calls_.push_back("InternalClose");
  FreeRecordBuffer(scratch_.data());
  FreeRecordBuffer(key_buffer_.data());
  open_ = false;
}

TGetResult TMemoryDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool) {
  int n = RowCount();
  switch (mode) {
    case gmCurrent:
      if (pos_ < 0) return grBOF;
      if (pos_ >= n || !Visible(pos_)) return grEOF;
      break;
    case gmNext:
      do {
        // At the end already, the cursor stays put rather than moving further past the last row.
        if (pos_ >= n) return grEOF;
        ++pos_;
      } while (pos_ < n && !Visible(pos_));
      if (pos_ >= n) return grEOF;
      break;
    case gmPrior:
      do {
        if (pos_ < 0) return grBOF;
        --pos_;
      } while (pos_ >= 0 && !Visible(pos_));
      if (pos_ < 0) return grBOF;
      break;
  }
  int32_t rec_no = 1;
  for (int i = 0; i < pos_; ++i)
    rec_no += Visible(i) ? 1 : 0;
  FillBuffer(buffer, pos_, rec_no);
  return grOK;
}

void TMemoryDataSet::InternalEdit() {
  calls_.push_back("InternalEdit");
  // The active buffer is fetched again so the edit starts from the stored row.
  GetRecord(ActiveBuffer(), gmCurrent, true);
}

void TMemoryDataSet::InternalPost() {
  calls_.push_back("InternalPost");
  // Each refused post uses up one count, so a test can make exactly N posts fail.
  if (failing_posts_ > 0) {
    --failing_posts_;
    DatabaseError("Post refused");
  }
  std::vector<TCell> cells = ReadBuffer(ActiveBuffer());
  if (State() == dsEdit) {
    rows_[static_cast<size_t>(pos_)].cells = cells;
    return;
  }
  TRow row{next_id_++, cells};
  for (size_t c = 0; c < columns_.size(); ++c) {
    // AutoInc columns take the new row's id.
    if (columns_[c].type == ftAutoInc) row.cells[c] = Bytes(row.id);
  }
  // The new row goes in at the cursor, with pos_ clamped to the range 0 to RowCount(). So -1 puts
  // it first, and a cursor at the end appends it.
  int at = std::clamp(pos_, 0, RowCount());
  rows_.insert(rows_.begin() + at, std::move(row));
  pos_ = at;
}

void TMemoryDataSet::InternalCancel() {
  calls_.push_back(State() == dsEdit ? "InternalCancel edit" : "InternalCancel insert");
}

void TMemoryDataSet::InternalDelete() {
  calls_.push_back("InternalDelete");
  // After the erase, pos_ points at the row that followed the deleted one, or at the end.
  rows_.erase(rows_.begin() + pos_);
}

TBookmark TMemoryDataSet::GetBookmarkData(TRecordBuffer buffer) const {
  return std::string(reinterpret_cast<const char*>(buffer + kIdOffset), 4);
}

void TMemoryDataSet::SetBookmarkData(TRecordBuffer buffer, const TBookmark& bookmark) {
  // Only the first 4 bytes of a bookmark are used, since that is the row id's width.
  std::memcpy(buffer + kIdOffset, bookmark.data(), std::min<size_t>(bookmark.size(), 4));
}

TBookmarkFlag TMemoryDataSet::GetBookmarkFlag(TRecordBuffer buffer) const {
  return static_cast<TBookmarkFlag>(buffer[kFlagOffset]);
}

void TMemoryDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) {
  buffer[kFlagOffset] = static_cast<uint8_t>(flag);
}

void TMemoryDataSet::InternalGotoBookmark(const TBookmark& bookmark) {
  int32_t id;
  std::memcpy(&id, bookmark.data(), sizeof id);
  int index = IndexOfId(id);
  // A bookmark whose row was deleted cannot be found and is reported as an error.
  if (index < 0) DatabaseError(SRecordNotFound);
  pos_ = index;
}

int TMemoryDataSet::GetRecNo() const {
  TRecordBuffer buffer = FieldRecordBuffer();
  // With no field record buffer there is no record number, so -1 is returned.
  if (buffer == nullptr) return -1;
  int32_t rec_no;
  std::memcpy(&rec_no, buffer + kRecNoOffset, sizeof rec_no);
  return rec_no;
}

int TMemoryDataSet::GetRecordCount() const {
  // Visible reuses scratch_, so counting needs a non-const object.
  auto* self = const_cast<TMemoryDataSet*>(this);
  int count = 0;
  for (int i = 0; i < RowCount(); ++i)
    count += self->Visible(i) ? 1 : 0;
  return count;
}

bool TMemoryDataSet::InternalSetRecNo(int rec_no) {
  int seen = 0;
  for (int i = 0; i < RowCount(); ++i) {
    // Record numbers start at 1 and count only visible rows; 0, a negative number or one past the
    // count finds nothing and leaves pos_ unchanged.
    if (Visible(i) && ++seen == rec_no) {
      pos_ = i;
      return true;
    }
  }
  return false;
}

bool TMemoryDataSet::GetFieldData(const TField& field, const uint8_t* record, uint8_t* value) {
  int column = field.FieldNo() - 1;
  if (field.IsBlob()) {
    auto it = blobs_.find({record, column});
    return it != blobs_.end() && it->second.has_value();
  }
  const uint8_t* slot = record + CellOffset(column);
  if (slot[0] == 0) return false;
  // A null value pointer only asks whether the field is non-null.
  if (value != nullptr) std::memcpy(value, slot + 1, field.DataSize());
  return true;
}

void TMemoryDataSet::SetFieldData(const TField& field, uint8_t* record, const uint8_t* value) {
  int column = field.FieldNo() - 1;
  if (field.IsBlob()) {
    BlobCell(record, column) = std::nullopt;  // only clearing comes this way
    return;
  }
  uint8_t* slot = record + CellOffset(column);
  // A null value pointer stores the field as null.
  slot[0] = value != nullptr ? 1 : 0;
  std::memset(slot + 1, 0, field.DataSize());
  if (value != nullptr) std::memcpy(slot + 1, value, field.DataSize());
}

std::unique_ptr<TStream> TMemoryDataSet::CreateBlobStream(TField& field, TBlobStreamMode mode) {
  // The stream works directly on the current record buffer's BLOB entry, so its writes show in
  // that buffer until the next fill.
  return std::make_unique<TBlobStream>(*this, field,
                                       BlobCell(FieldRecordBuffer(), field.FieldNo() - 1), mode);
}

void RecordEvents(TDataSet& ds, std::vector<std::string>& log) {
  // The handlers hold a reference to log, so log must outlive the dataset's use of them.
  auto note = [&log](const char* name) { return [&log, name](TDataSet&) { log.push_back(name); }; };
  ds.BeforeOpen = note("BeforeOpen");
  ds.AfterOpen = note("AfterOpen");
  ds.BeforeClose = note("BeforeClose");
  ds.AfterClose = note("AfterClose");
  ds.BeforeInsert = note("BeforeInsert");
  ds.AfterInsert = note("AfterInsert");
  ds.BeforeEdit = note("BeforeEdit");
  ds.AfterEdit = note("AfterEdit");
  ds.BeforePost = note("BeforePost");
  ds.AfterPost = note("AfterPost");
  ds.BeforeCancel = note("BeforeCancel");
  ds.AfterCancel = note("AfterCancel");
  ds.BeforeDelete = note("BeforeDelete");
  ds.AfterDelete = note("AfterDelete");
  ds.BeforeScroll = note("BeforeScroll");
  ds.AfterScroll = note("AfterScroll");
  ds.OnNewRecord = note("OnNewRecord");
}

}  // namespace cairn::test
