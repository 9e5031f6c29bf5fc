// TCairnTable's filters and field searches: Filter, Filtered,
// FilterOptions and OnFilterRecord; FindFirst/Last/Next/Prior; Locate and
// Lookup.
#include <cstring>

#include "engine/core/cairn_error.h"
#include "engine/core/cairn_table.h"
#include "engine/dataset/db_errors.h"
#include "engine/dataset/field.h"
#include "engine/dataset/index_defs.h"
#include "engine/files/field_types.h"
#include "engine/filter/expr_parser.h"
#include "engine/filter/filter_fields.h"
#include "engine/filter/locate_filter.h"

namespace cairn {
namespace {

// Turns a locate value into a filter value: null becomes the empty alternative, booleans and
// integers go as integers, a string as a string, and every other type as a float.
TFilterValue ToFilterValue(const TVariant& value) {
  switch (value.Type()) {
    case TVarType::Null:
      return std::monostate{};
    case TVarType::String:
      return value.AsString();
    case TVarType::Boolean:
    case TVarType::Integer:
      return value.AsInteger();
    default:
      return value.AsFloat();
  }
}

}  // namespace

// Replaces the compiled expression filter: the old one is dropped from the cursor first, and an
// empty text leaves none. The new filter is only added; callers activate it when Filtered is on.
void TCairnTable::CompileTextFilter(const std::string& text, TFilterOptions options) {
  TTableCursor& cursor = *Cursor();
  if (text_filter_) {
    cursor.DropFilter(*text_filter_);
    text_filter_.reset();
  }
  if (text.empty()) return;
  TLayoutFieldList fields(Handle()->Layout());
  TExprParser parser(fields, text, options);
  TFilterHandle handle = 0;
  Check(cursor.AddFilter(parser.FilterData().data(), parser.DataSize(), nullptr, &handle));
  text_filter_ = handle;
}

// Replaces the filter that runs OnFilterRecord; with no handler assigned, only the old one is
// dropped.
void TCairnTable::InstallCallbackFilter() {
  TTableCursor& cursor = *Cursor();
  if (callback_filter_) {
    cursor.DropFilter(*callback_filter_);
    callback_filter_.reset();
  }
  if (!OnFilterRecord) return;
  // Each record tested enters the filter state with that record.
  TFilterCallback callback = [this](const uint8_t* record, int32_t) {
    // The engine's record, RecordSize bytes, is copied into the table's scratch buffer for
    // RunFilterRecord to judge.
    TRecordBuffer buffer = TempBuffer();
    std::memcpy(buffer, record, static_cast<size_t>(Handle()->RecordSize()));
    return RunFilterRecord(buffer);
  };
  TFilterHandle handle = 0;
  Check(cursor.AddFilter(nullptr, 0, callback, &handle));
  callback_filter_ = handle;
}

// `handle` refers to text_filter_ or callback_filter_, so recompiling below refreshes it in place.
// A handle the cursor has lost is rebuilt only when turning filters on.
void TCairnTable::ActivateFilter(std::optional<TFilterHandle>& handle, bool on, bool text) {
  if (!handle) return;
  TTableCursor& cursor = *Cursor();
  int status = on ? cursor.ActivateFilter(*handle) : cursor.DeactivateFilter(*handle);
  if (status == kErrInvalidFilterHandle && on) {
    // The cursor no longer knows it: compiled again, then activated.
    if (text) {
      CompileTextFilter(Filter(), FilterOptions());
    } else {
      InstallCallbackFilter();
    }
    if (handle) status = cursor.ActivateFilter(*handle);
  }
  if (status != 0) Check(status);
}

void TCairnTable::ActivateFilters(bool on) {
  ActivateFilter(text_filter_, on, true);
  ActivateFilter(callback_filter_, on, false);
}

// On an open table the new text is compiled before the base class stores it, so a text whose
// compiling raises leaves Filter unchanged.
void TCairnTable::SetFilter(const std::string& text) {
  if (Active()) {
    CheckBrowseMode();
    // Filter() still holds the old text here; an unchanged text is not compiled again.
    if (text != Filter()) {
      CompileTextFilter(text, FilterOptions());
      if (Filtered()) ActivateFilter(text_filter_, true, true);
    }
  }
  TCairnDBDataSet::SetFilter(text);
  // A filtered table moves to the first record that passes the new filter.
  if (Active() && Filtered()) First();
}

void TCairnTable::SetFilterOptions(TFilterOptions options) {
  if (Active()) {
    CheckBrowseMode();
    if (!(options == FilterOptions())) {
      CompileTextFilter(Filter(), options);
      if (Filtered()) ActivateFilter(text_filter_, true, true);
    }
  }
  TCairnDBDataSet::SetFilterOptions(options);
  if (Active() && Filtered()) First();
}

void TCairnTable::SetFiltered(bool filtered) {
  if (Active()) {
    CheckBrowseMode();
    // The cursor's filters are switched only on a real change, but the flag is stored and the
    // table moved to its first record either way.
    if (filtered != Filtered()) ActivateFilters(filtered);
    TCairnDBDataSet::SetFiltered(filtered);
    First();
    return;
  }
  TCairnDBDataSet::SetFiltered(filtered);
}

// Runs when OnFilterRecord changes: an open table gets the callback filter rebuilt, and activates
// it and moves to the first record only while Filtered.
void TCairnTable::FilterRecordHandlerChanged() {
  if (!Active()) return;
  CheckBrowseMode();
  InstallCallbackFilter();
  if (Filtered()) {
    ActivateFilter(callback_filter_, true, false);
    First();
  }
}

bool TCairnTable::FindRecord(bool restart, bool go_forward) {
  CheckBrowseMode();
  DoBeforeScroll();
  // With Filtered off the filters serve this search only.
  bool activated = !Filtered();
  if (activated) ActivateFilters(true);
  bool found = false;
  try {
    if (restart) {
      // A restart puts the cursor at one end, so the single Next or Prior below yields the first
      // passing record from that end.
      go_forward ? Cursor()->First() : Cursor()->Last();
    } else {
      UpdateCursorPos();
    }
    std::vector<uint8_t> record(static_cast<size_t>(Handle()->RecordSize()));
    found = (go_forward ? Cursor()->Next(record.data()) : Cursor()->Prior(record.data())) == 0;
  } catch (...) {
    // Filters switched on for this search are switched off again before the error propagates.
    if (activated) ActivateFilters(false);
    throw;
  }
  if (activated) ActivateFilters(false);
  // Only a hit resyncs the dataset and fires the after-scroll event.
  if (found) {
    Resync(true, true);
    DoAfterScroll();
  } else {
    CursorPosChanged();
    UpdateCursorPos();
  }
  return found;
}

bool TCairnTable::SearchRecord(const std::vector<std::string>& names,
                               const std::vector<TVariant>& values, TLocateOptions options) {
  // Unequal counts or no names raise SFieldValueCount with the names joined by ';', for example
  // "Name;City".
  if (names.size() != values.size() || names.empty()) {
    std::string joined;
    for (const std::string& name : names)
      joined += (joined.empty() ? "" : ";") + name;
    DatabaseErrorFmt(SFieldValueCount, {joined});
  }
  std::vector<TField*> fields;
  for (const std::string& name : names)
    fields.push_back(&FieldByName(name));
  bool insensitive = options.Contains(loCaseInsensitive);
  bool partial = options.Contains(loPartialKey);

  // The table's own index serves when it begins with exactly these fields and
  // ignores case exactly when the search does.
  std::vector<int> keys = ActiveKeyFields();
  // For names Last;First and active key fields (Last, First, Id), each name's field number matches
  // the key at its position, so the index fits; First;Last would not.
  bool fits = !keys.empty() && names.size() <= keys.size();
  for (size_t i = 0; fits && i < names.size(); ++i)
    fits = fields[i]->FieldNo() == keys[i];
  if (fits) {
    const TIndexDescriptor& d = Handle()->Indexes().Header().Indexes[Cursor()->CurrentIndex()];
    fits = (d.CaseInsensitive != 0) == insensitive;
  }
  if (fits) {
    // Under the dsFilter temporary state the fields write their values into the record-sized `key`
    // buffer, not into the current record.
    std::vector<uint8_t> key(RecordBufferSize());
    Handle()->InitRecord(key.data());
    {
      TTempStateScope scope(*this, dsFilter, key.data());
      for (size_t i = 0; i < fields.size(); ++i)
        fields[i]->SetAsVariant(values[i]);
    }
    // Only a string last field with a non-null value gives a partial length, its byte count: "Sm"
    // gives 2. Every other case passes 0.
    int partial_length = 0;
    TField& last = *fields.back();
    if (partial && last.DataType() == ftString && !values.back().IsNull()) {
      partial_length = static_cast<int>(values.back().AsString().size());
    }
    return Cursor()->GotoKey(key.data(), static_cast<int>(names.size()), partial_length);
  }

  // Otherwise a temporary filter from the first record.
  std::vector<TLocateKey> locate;
  for (size_t i = 0; i < names.size(); ++i) {
    locate.push_back(TLocateKey{Handle()->FieldDescriptor(fields[i]->FieldNo()).FieldName,
                                ToFilterValue(values[i])});
  }
  TLayoutFieldList layout_fields(Handle()->Layout());
  std::vector<uint8_t> buffer = BuildLocateFilter(layout_fields, locate, insensitive, partial);
  TTableCursor& cursor = *Cursor();
  TFilterHandle handle = 0;
  Check(cursor.AddFilter(buffer.data(), buffer.size(), nullptr, &handle));
  bool found = false;
  try {
    // The temporary filter is dropped on both the normal and the failing path, so the cursor keeps
    // none of it.
    Check(cursor.ActivateFilter(handle));
    cursor.First();
    std::vector<uint8_t> record(static_cast<size_t>(Handle()->RecordSize()));
    found = cursor.Next(record.data()) == 0;
  } catch (...) {
    cursor.DropFilter(handle);
    throw;
  }
  cursor.DropFilter(handle);
  return found;
}

// SearchRecord moves the cursor itself, so the before-scroll event fires and the position is
// marked changed before the search.
bool TCairnTable::Locate(const std::string& key_fields, const std::vector<TVariant>& key_values,
                         TLocateOptions options) {
  CheckActive();
  CheckBrowseMode();
  std::vector<std::string> names = SplitFieldNames(key_fields);
  DoBeforeScroll();
  CursorPosChanged();
  bool found = SearchRecord(names, key_values, options);
  if (found) {
    Resync(true, true);
    DoAfterScroll();
  } else {
    UpdateCursorPos();
  }
  return found;
}

std::vector<TVariant> TCairnTable::Lookup(const std::string& key_fields,
                                          const std::vector<TVariant>& key_values,
                                          const std::string& result_fields) {
  CheckActive();
  CheckBrowseMode();
  std::vector<std::string> names = SplitFieldNames(key_fields);
  CursorPosChanged();
  // Stays empty when no record matches; otherwise it holds one value per result field, in the
  // order given.
  std::vector<TVariant> result;
  bool found = false;
  try {
    // No locate options are passed, so the search is exact and case-sensitive.
    found = SearchRecord(names, key_values, {});
    if (found) {
      // The found record's values, read into a scratch buffer: the table's
      // own position does not move.
      TRecordBuffer buffer = TempBuffer();
      Check(Cursor()->Current(buffer));
      {
        TTempStateScope scope(*this, dsCalcFields, buffer);
        for (const std::string& name : SplitFieldNames(result_fields)) {
          result.push_back(FieldByName(name).AsVariant());
        }
      }
    }
  } catch (...) {
    // UpdateCursorPos runs on both the normal and the failing path, and no scroll events fire.
    UpdateCursorPos();
    throw;
  }
  UpdateCursorPos();
  return result;
}

}  // namespace cairn
