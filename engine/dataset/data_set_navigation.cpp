// TDataSet: the window of buffered records, moving through the records,
// bookmarks, record numbers and the default searches.
#include <algorithm>

#include "engine/core/text.h"
#include "engine/dataset/data_set.h"
#include "engine/dataset/db_errors.h"
#include "engine/dataset/value_text.h"

namespace cairn {

// ---------------------------------------------------------------- window

bool TDataSet::ReadRecord(TRecordBuffer buffer, TGetMode mode) {
  // A failed read can leave the cursor anywhere, so CursorPosChanged runs before the error
  // propagates.
  try {
    if (GetRecord(buffer, mode, true) != grOK) return false;
  } catch (...) {
    CursorPosChanged();
    throw;
  }
  SetBookmarkFlag(buffer, bfCurrent);
  GetCalcFields(buffer);
  return true;
}

void TDataSet::SetCurrentRecord(int index) {
  // Skips repositioning when the cursor already sits on this row. Otherwise the row's flag decides
  // the move: stored and inserted rows are reached through their buffer, and BOF and EOF rows by
  // jumping to that end.
  if (window_.Current() == index) return;
  TRecordBuffer buffer = window_.Row(index);
  switch (GetBookmarkFlag(buffer)) {
    case bfCurrent:
    case bfInserted:
      InternalSetToRecord(buffer);
      break;
    case bfBOF:
      InternalFirst();
      break;
    case bfEOF:
      InternalLast();
      break;
  }
  window_.SetCurrent(index);
}

void TDataSet::UpdateCursorPos() {
  if (window_.Count() > 0) SetCurrentRecord(window_.Active());
}

bool TDataSet::GetNextRecord() {
  int count = window_.Count();
  // The cursor must be on the last row so that gmNext yields the record just after the window.
  if (count > 0) SetCurrentRecord(count - 1);
  if (!ReadRecord(window_.Spare(), gmNext)) {
    CursorPosChanged();
    return false;
  }
  // In an empty window the record read into the spare becomes the only row.
  if (count == 0) {
    window_.Activate();
  } else if (count < buffer_count_) {
    window_.SetCount(count + 1);
  } else {
    // Full: the first row leaves the window and takes the spare's place.
    window_.MoveRow(0, count);
    window_.ShiftOrigin(1);
    window_.SetActive(std::max(0, window_.Active() - 1));
  }
  window_.SetCurrent(window_.Count() - 1);
  return true;
}

bool TDataSet::GetPriorRecord() {
  int count = window_.Count();
  // The cursor must be on the first row so that gmPrior yields the record just before the window.
  if (count > 0) SetCurrentRecord(0);
  if (!ReadRecord(window_.Spare(), gmPrior)) {
    CursorPosChanged();
    return false;
  }
  if (count == 0) {
    window_.Activate();
  } else {
    // The new record goes first; when full, the last row becomes the spare.
    window_.MoveRow(count, 0);
    if (count < buffer_count_) window_.SetCount(count + 1);
    window_.ShiftOrigin(-1);
    window_.SetActive(std::min(window_.Active() + 1, window_.Count() - 1));
  }
  window_.SetCurrent(0);
  return true;
}

void TDataSet::GetNextRecords() {
  // Stops when the window is full or the read fails at an end.
  while (window_.Count() < buffer_count_ && GetNextRecord()) {
  }
}

void TDataSet::GetPriorRecords() {
  while (window_.Count() < buffer_count_ && GetPriorRecord()) {
  }
}

void TDataSet::Resync(bool exact, bool center) {
  // Centered places (buffer_count_ - 1) / 2 rows before the record, e.g. 2 of 5. Otherwise the
  // active row keeps its index, capped at buffer_count_ - 1.
  ResyncWithRowsBefore(
      exact, center ? (buffer_count_ - 1) / 2 : std::min(window_.Active(), buffer_count_ - 1));
}

void TDataSet::ResyncAtRow(int row) {
  ResyncWithRowsBefore(false, std::clamp(row, 0, buffer_count_ - 1));
}

// Reads the cursor's record into the spare buffer. In exact mode that record must read, or
// SRecordNotFound is raised. Otherwise the next and then the prior record are tried, and if all
// three fail the window is emptied with BOF and EOF both set.
void TDataSet::ResyncWithRowsBefore(bool exact, int before) {
  TRecordBuffer spare = window_.Spare();
  auto read = [&](TGetMode mode, bool check) {
    if (GetRecord(spare, mode, check) != grOK) return false;
    SetBookmarkFlag(spare, bfCurrent);
    GetCalcFields(spare);
    return true;
  };
  if (exact) {
    CursorPosChanged();
    if (!read(gmCurrent, true)) DatabaseError(SRecordNotFound);
  } else if (!read(gmCurrent, false) && !read(gmNext, false) && !read(gmPrior, false)) {
    window_.Clear();
    bof_ = eof_ = true;
    DataEvent(deDataSetChange);
    return;
  }
  int64_t origin = window_.Origin();
  window_.MoveRow(window_.Count(), 0);
  window_.Activate();
  bof_ = eof_ = false;
  // Reads up to `before` earlier records, so with enough records above, the target ends at index
  // `before` and GetNextRecords fills the rows below it.
  for (int i = 0; i < before && GetPriorRecord(); ++i) {
  }
  GetNextRecords();
  // Near the end of the view the rows after the record run out: records
  // before it fill the window instead.
  GetPriorRecords();
  // Restores the origin that the prior reads shifted.
  window_.SetOrigin(origin);
  DataEvent(deDataSetChange);
}

bool TDataSet::ScrollTo(const std::function<bool()>& move) {
  DoBeforeScroll();
  CursorPosChanged();
  // If the move fails, the cursor is realigned with the active row and no after-scroll event
  // fires. If it succeeds, the window is rebuilt exactly and centered on the new record.
  if (!move()) {
    UpdateCursorPos();
    return false;
  }
  Resync(true, true);
  DoAfterScroll();
  return true;
}

// ------------------------------------------------------------ navigation

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  window_.Clear();
  InternalFirst();
  GetNextRecords();
  bof_ = true;
  // BOF is always set after First, and EOF too when no record was read.
  eof_ = IsEmpty();
  DataEvent(deDataSetChange);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  window_.Clear();
  int64_t origin = window_.Origin();
  InternalLast();
  GetPriorRecords();
  window_.SetOrigin(origin);
  eof_ = true;
  // Mirrors First from the other end, saving and restoring the origin around the backward fill.
  bof_ = IsEmpty();
  DataEvent(deDataSetChange);
  DoAfterScroll();
}

// Returns the signed number of rows actually moved and sets the flag of any end it hits. Active 3
// of 5 rows, distance 4, and one record beyond the window: the first step stays inside the window,
// the second reads that record, the third fails and sets eof_, and 2 is returned.
int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  // No scroll events fire for a distance of 0 or for a move toward an end already reached.
  if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
  DoBeforeScroll();
  bof_ = eof_ = false;
  int moved = 0;
  for (; distance > 0; --distance, ++moved) {
    if (window_.Active() < window_.Count() - 1) {
      window_.SetActive(window_.Active() + 1);
    } else if (GetNextRecord()) {
      window_.SetActive(window_.Count() - 1);
    } else {
      eof_ = true;
      break;
    }
  }
  for (; distance < 0; ++distance, --moved) {
    if (window_.Active() > 0) {
      window_.SetActive(window_.Active() - 1);
    } else if (GetPriorRecord()) {
      window_.SetActive(0);
    } else {
      bof_ = true;
      break;
    }
  }
  DataEvent(deDataSetScroll);
  DoAfterScroll();
  return moved;
}

// ------------------------------------------------------------- bookmarks

TBookmark TDataSet::GetBookmark() const {
  // Empty outside browse, edit and insert, and when the active row is not a stored record, such as
  // an inserted row or a BOF or EOF row.
  if (state_ != dsBrowse && state_ != dsEdit && state_ != dsInsert) return {};
  TRecordBuffer buffer = ActiveBuffer();
  if (buffer == nullptr || GetBookmarkFlag(buffer) != bfCurrent) return {};
  return GetBookmarkData(buffer);
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  // An empty bookmark is ignored before any pending edit is posted.
  if (bookmark.empty()) return;
  CheckBrowseMode();
  DoBeforeScroll();
  try {
    InternalGotoBookmark(bookmark);
  } catch (...) {
    CursorPosChanged();
    throw;
  }
  // The exact resync raises SRecordNotFound when the bookmarked record cannot be read.
  Resync(true, true);
  DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) {
  if (!Active() || bookmark.empty()) return false;
  bool valid = false;
  try {
    valid = InternalBookmarkValid(bookmark);
  } catch (...) {
    CursorPosChanged();
    throw;
  }
  // The check moves the cursor, so the cursor is marked out of step whether it succeeds or throws.
  CursorPosChanged();
  return valid;
}

bool TDataSet::InternalBookmarkValid(const TBookmark& bookmark) {
  try {
    InternalGotoBookmark(bookmark);
  } catch (const EDatabaseError&) {
    return false;  // the bookmarked record is gone: that is the answer
  }
  // Positioning alone is not enough: a gmCurrent read into the temporary buffer must also succeed.
  return GetRecord(TempBuffer(), gmCurrent, false) == grOK;
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) {
  // Empty bookmarks sort after non-empty ones, and two empties are equal: (empty, X) gives 1 and
  // (X, empty) gives -1.
  if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : a.empty() ? 1 : -1;
  int order = InternalCompareBookmarks(a, b);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int TDataSet::InternalCompareBookmarks(const TBookmark& a, const TBookmark& b) {
  // The default orders bookmarks by TBookmark's own compare. CompareBookmarks reduces the result
  // to -1, 0 or 1.
  return a.compare(b);
}

// -------------------------------------------------------- record numbers

int TDataSet::RecordCount() const {
  CheckActive();
  return GetRecordCount();
}

int TDataSet::RecNo() const {
  CheckActive();
  return GetRecNo();
}

void TDataSet::SetRecNo(int rec_no) {
  CheckBrowseMode();
  // No events fire when the number is already current.
  if (rec_no == RecNo()) return;
  // A number the view does not have moves nothing.
  DoBeforeScroll();
  bool moved = false;
  try {
    moved = InternalSetRecNo(rec_no);
  } catch (...) {
    CursorPosChanged();
    throw;
  }
  // Runs whether or not the cursor moved. Without a move there is no Resync and no after-scroll
  // event, although before-scroll has already fired.
  CursorPosChanged();
  if (!moved) return;
  Resync(false, true);
  DoAfterScroll();
}

// -------------------------------------------------------------- searches

std::vector<TField*> TDataSet::ResolveFields(const std::string& names) const {
  std::vector<TField*> fields;
  for (const std::string& name : SplitFieldNames(names))
    fields.push_back(&FieldByName(name));
  return fields;
}

namespace {

bool IsTextField(const TField& field) {
  TFieldType type = field.DataType();
  return type == ftString || type == ftMemo || type == ftFmtMemo;
}

// Whether the field's value equals `value`, compared in the field's terms.
bool FieldMatches(const TField& field, const TVariant& value, bool case_insensitive, bool partial) {
  // Null matches only null.
  if (value.IsNull() || field.IsNull()) return value.IsNull() && field.IsNull();
  if (IsTextField(field)) {
    std::string have = field.AsString();
    std::string want = value.AsString();
    // With a partial key the stored text is cut to the wanted length, so "Smithson" matches
    // "Smith". A shorter stored value is compared whole and fails.
    if (partial && have.size() > want.size()) have.resize(want.size());
    return case_insensitive ? EqualsIgnoreCase(have, want) : have == want;
  }
  switch (field.DataType()) {
    case ftBoolean:
      return field.AsBoolean() == value.AsBoolean();
    case ftBCD:
      return field.AsCurrency() == value.AsCurrency();
    case ftDate:
    case ftTime:
    case ftDateTime:
      return RuntimeToTimeStamp(field.AsDateTime()) == RuntimeToTimeStamp(value.AsDateTime());
    case ftBytes:
    case ftVarBytes:
      return field.AsString() == value.AsString();
    default:
      // All remaining types compare as floating point.
      return field.AsFloat() == value.AsFloat();
  }
}

}  // namespace

bool TDataSet::SearchRecord(const std::vector<TField*>& fields, const std::vector<TVariant>& values,
                            TLocateOptions options) {
  if (fields.size() != values.size()) {
    std::string names;
    for (const TField* field : fields)
      names += (names.empty() ? "" : ";") + field->FieldName();
    DatabaseErrorFmt(SFieldValueCount, {names});
  }
  // The search walks the dataset cursor from the first record. The window is not touched.
  CursorPosChanged();
  InternalFirst();
  TRecordBuffer buffer = TempBuffer();
  while (GetRecord(buffer, gmNext, true) == grOK) {
    GetCalcFields(buffer);
    // Field reads go to this record's temporary buffer under dsFilter for the length of the scope.
    TTempStateScope scope(*this, dsFilter, buffer);
    bool match = true;
    for (size_t i = 0; i < fields.size() && match; ++i) {
      // Only the last key field may match partially.
      bool partial = options.Contains(loPartialKey) && i + 1 == fields.size();
      match = FieldMatches(*fields[i], values[i], options.Contains(loCaseInsensitive), partial);
    }
    if (match) return true;
  }
  return false;
}

bool TDataSet::Locate(const std::string& key_fields, const std::vector<TVariant>& key_values,
                      TLocateOptions options) {
  CheckBrowseMode();
  std::vector<TField*> fields = ResolveFields(key_fields);
  DoBeforeScroll();
  if (!SearchRecord(fields, key_values, options)) return false;
  Resync(true, true);
  DoAfterScroll();
  return true;
}

std::vector<TVariant> TDataSet::Lookup(const std::string& key_fields,
                                       const std::vector<TVariant>& key_values,
                                       const std::string& result_fields) {
  CheckBrowseMode();
  std::vector<TField*> fields = ResolveFields(key_fields);
  std::vector<TField*> results = ResolveFields(result_fields);
  std::vector<TVariant> values;
  // Uses default options, so the match is exact and case-sensitive. The result is empty when
  // nothing matches, otherwise it holds one value per result field.
  if (SearchRecord(fields, key_values, {})) {
    TTempStateScope scope(*this, dsFilter, TempBuffer());
    for (TField* field : results)
      values.push_back(field->AsVariant());
  }
  // The search moved the cursor without rebuilding the window and without scroll events.
  CursorPosChanged();
  return values;
}

}  // namespace cairn
