// TCairnTable's filters and field searches: Filter, Filtered,
// FilterOptions and OnFilterRecord; FindFirst/Last/Next/Prior; Locate and
// Lookup.
#include <cstring>
#include <utility>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/core/text.h"
#include "engine/dataset/db_errors.h"
#include "engine/dataset/field.h"
#include "engine/dataset/index_defs.h"
#include "engine/files/data_header.h"
#include "engine/files/field_types.h"
#include "engine/filter/expr_parser.h"
#include "engine/filter/filter_fields.h"
#include "engine/filter/locate_filter.h"
#include "engine/table/cairn_session.h"
#include "engine/table/cairn_table.h"

namespace cairn {
namespace {

// The length of a search text as a string field stores it: in the code page
// of a table with a locale, else as it is (UTF-8). Partial keys count it.
int StoredTextLength(const TDataSet& data_set, const std::string& text) {
  const TTableLocale* locale = data_set.TextLocale();
  return static_cast<int>(locale ? locale->FromUtf8(text).size() : text.size());
}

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

void TCairnTable::DropLookupCursor() {
  if (!lookup_) return;
  std::unique_ptr<TLookupCursor> lookup = std::move(lookup_);
  lookup->cursor.reset();
  lookup->file->CloseTable();
}

TCairnTable::TLookupCursor* TCairnTable::LookupCursorFor(const std::string& fields,
                                                         bool case_insensitive) {
  if (lookup_ && EqualsIgnoreCase(lookup_->fields, fields) &&
      lookup_->case_insensitive == case_insensitive) {
    return lookup_.get();
  }
  DropLookupCursor();
  if (MasterSource() != nullptr && !MasterFields().empty()) return nullptr;
  // An ascending index on exactly these fields, else one that begins with
  // them, that ignores case exactly when the search does.
  TIndexDefs& defs = IndexDefs();
  defs.Update();
  std::vector<std::string> wanted = SplitFieldNames(fields);
  const TIndexDef* chosen = nullptr;
  for (bool exact : {true, false}) {
    for (int i = 0; i < defs.Count() && chosen == nullptr; ++i) {
      const TIndexDef& def = defs[i];
      std::vector<std::string> have = SplitFieldNames(def.Fields());
      if (def.Options().Contains(ixDescending) ||
          def.Options().Contains(ixCaseInsensitive) != case_insensitive ||
          have.size() < wanted.size() || (exact && have.size() != wanted.size())) {
        continue;
      }
      bool matches = true;
      for (size_t k = 0; k < wanted.size(); ++k)
        matches = matches && EqualsIgnoreCase(have[k], wanted[k]);
      if (matches) chosen = &def;
    }
  }
  if (chosen == nullptr) return nullptr;
  auto lookup = std::make_unique<TLookupCursor>();
  lookup->fields = fields;
  lookup->case_insensitive = case_insensitive;
  // The table's own password is lent to the session for this open only.
  TFileSession& engine_session =
      TCairnSessionList::Instance().FindSession(SessionName()).EngineSession();
  std::string password = HeaderPassword(Handle()->Header());
  bool lent = Handle()->Header().Encrypted != 0 && !engine_session.Passwords().Contains(password);
  if (lent) engine_session.Passwords().Add(password);
  try {
    lookup->file = CreateHandle();
  } catch (...) {
    if (lent) engine_session.Passwords().Remove(password);
    throw;
  }
  if (lent) engine_session.Passwords().Remove(password);
  lookup->cursor = std::make_unique<TTableCursor>(*lookup->file);
  lookup->cursor->SelectIndex(chosen->Name());
  // The table's active filters apply to the lookup cursor too.
  TFilterList& own = Cursor()->Filters();
  for (size_t i = 0; i < own.Count(); ++i) {
    if (!own.At(i)->Active()) continue;
    TFilterHandle handle = lookup->cursor->AddFilterCopy(*own.At(i));
    Check(lookup->cursor->ActivateFilter(handle));
  }
  lookup_ = std::move(lookup);
  return lookup_.get();
}

std::optional<TFilterHandle> TCairnTable::CompileTextFilter(const std::string& text,
                                                            TFilterOptions options) {
  if (text.empty()) return std::nullopt;
  TLayoutFieldList fields(Handle()->Layout());
  TExprParser parser(fields, text, options);
  TFilterHandle handle = 0;
  Check(Cursor()->AddFilter(parser.FilterData().data(), parser.DataSize(), nullptr, &handle));
  return handle;
}

void TCairnTable::ReplaceTextFilter(const std::string& text, TFilterOptions options) {
  // The new filter is made and, with Filtered on, activated before the old
  // one goes: a text the parser or the engine rejects leaves the filter in
  // force, its record set and the view as they were.
  TTableCursor& cursor = *Cursor();
  std::optional<TFilterHandle> fresh = CompileTextFilter(text, options);
  if (fresh && Filtered()) {
    try {
      Check(cursor.ActivateFilter(*fresh));
    } catch (...) {
      // The handle was made just now: dropping it cannot fail.
      static_cast<void>(cursor.DropFilter(*fresh));
      throw;
    }
  }
  std::optional<TFilterHandle> old = std::exchange(text_filter_, fresh);
  if (old) Check(cursor.DropFilter(*old));
}

void TCairnTable::InstallCallbackFilter() {
  TTableCursor& cursor = *Cursor();
  if (callback_filter_) {
    Check(cursor.DropFilter(*callback_filter_));
    callback_filter_.reset();
  }
  if (!OnFilterRecord) return;
  // Each record tested enters the filter state with that record.
  TFilterCallback callback = [this](const uint8_t* record, int32_t) {
    TRecordBuffer buffer = TempBuffer();
    std::memcpy(buffer, record, static_cast<size_t>(Handle()->RecordSize()));
    return RunFilterRecord(buffer);
  };
  TFilterHandle handle = 0;
  Check(cursor.AddFilter(nullptr, 0, callback, &handle));
  callback_filter_ = handle;
}

void TCairnTable::ActivateFilter(std::optional<TFilterHandle>& handle, bool on, bool text) {
  if (!handle) return;
  TTableCursor& cursor = *Cursor();
  int status = on ? cursor.ActivateFilter(*handle) : cursor.DeactivateFilter(*handle);
  if (status == kErrInvalidFilterHandle && on) {
    // The cursor no longer knows it: compiled again, then activated.
    if (text) {
      handle = CompileTextFilter(Filter(), FilterOptions());
    } else {
      InstallCallbackFilter();
    }
    if (handle) status = cursor.ActivateFilter(*handle);
  }
  if (status != 0) Check(status);
}

void TCairnTable::ActivateFilters(bool on) {
  ActivateFilter(text_filter_, on, true);
  try {
    ActivateFilter(callback_filter_, on, false);
  } catch (...) {
    // Both or neither: the text filter goes off again, and the failure under
    // way is the one to report.
    if (on && text_filter_) static_cast<void>(Cursor()->DeactivateFilter(*text_filter_));
    throw;
  }
}

void TCairnTable::SetFilter(const std::string& text) {
  if (Active()) {
    CheckBrowseMode();
    if (text != Filter()) ReplaceTextFilter(text, FilterOptions());
    if (Filtered()) DropLookupCursor();
  }
  TCairnDBDataSet::SetFilter(text);
  if (Active() && Filtered()) First();
}

void TCairnTable::SetFilterOptions(TFilterOptions options) {
  if (Active()) {
    CheckBrowseMode();
    if (!(options == FilterOptions())) ReplaceTextFilter(Filter(), options);
    if (Filtered()) DropLookupCursor();
  }
  TCairnDBDataSet::SetFilterOptions(options);
  if (Active() && Filtered()) First();
}

void TCairnTable::SetFiltered(bool filtered) {
  if (Active()) {
    CheckBrowseMode();
    DropLookupCursor();
    if (filtered != Filtered()) ActivateFilters(filtered);
    TCairnDBDataSet::SetFiltered(filtered);
    First();
    return;
  }
  TCairnDBDataSet::SetFiltered(filtered);
}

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
      go_forward ? Cursor()->First() : Cursor()->Last();
    } else {
      UpdateCursorPos();
    }
    std::vector<uint8_t> record(static_cast<size_t>(Handle()->RecordSize()));
    found = (go_forward ? Cursor()->Next(record.data()) : Cursor()->Prior(record.data())) == 0;
  } catch (...) {
    if (activated) ActivateFilters(false);
    throw;
  }
  if (activated) ActivateFilters(false);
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
  bool fits = !keys.empty() && names.size() <= keys.size();
  for (size_t i = 0; fits && i < names.size(); ++i)
    fits = fields[i]->FieldNo() == keys[i];
  if (fits) {
    const TIndexDescriptor& d = Handle()->Indexes().Header().Indexes[Cursor()->CurrentIndex()];
    fits = (d.CaseInsensitive != 0) == insensitive;
  }
  if (fits) {
    std::vector<uint8_t> key(RecordBufferSize());
    Handle()->InitRecord(key.data());
    {
      TTempStateScope scope(*this, dsFilter, key.data());
      for (size_t i = 0; i < fields.size(); ++i)
        fields[i]->SetAsVariant(values[i]);
    }
    int partial_length = 0;
    TField& last = *fields.back();
    if (partial && last.DataType() == ftString && !values.back().IsNull()) {
      partial_length = StoredTextLength(*this, values.back().AsString());
    }
    return Cursor()->GotoKey(key.data(), static_cast<int>(names.size()), partial_length);
  }

  // Otherwise a lookup cursor on an index that fits; the table's own cursor
  // then goes to the record found, by its key in the table's own order.
  std::string joined;
  for (const std::string& name : names)
    joined += (joined.empty() ? "" : ";") + name;
  if (TLookupCursor* lookup = LookupCursorFor(joined, insensitive)) {
    TTableCursor& search = *lookup->cursor;
    std::vector<uint8_t> key(RecordBufferSize());
    lookup->file->InitRecord(key.data());
    {
      TTempStateScope scope(*this, dsFilter, key.data());
      for (size_t i = 0; i < fields.size(); ++i)
        fields[i]->SetAsVariant(values[i]);
    }
    int partial_length = 0;
    if (partial && fields.back()->DataType() == ftString && !values.back().IsNull()) {
      partial_length = StoredTextLength(*this, values.back().AsString());
    }
    if (!search.GotoKey(key.data(), static_cast<int>(names.size()), partial_length)) return false;
    std::vector<uint8_t> record(static_cast<size_t>(Handle()->RecordSize()));
    Check(search.Current(record.data()));
    std::vector<uint8_t> bookmark;
    if (Cursor()->InNaturalOrder()) {
      bookmark.resize(4);
      StoreI32(bookmark.data(), search.CurrentRecordNo());
    } else {
      bookmark = Handle()->Indexes().BuildKey(Cursor()->CurrentIndex(), record.data());
    }
    if (!Cursor()->GotoBookmark(bookmark)) RaiseError(kErrRecordNotFound, Handle()->FileName());
    return true;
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
    Check(cursor.ActivateFilter(handle));
    cursor.First();
    std::vector<uint8_t> record(static_cast<size_t>(Handle()->RecordSize()));
    found = cursor.Next(record.data()) == 0;
  } catch (...) {
    // The failure under way is the one to report; the handle is the
    // cursor's own, so dropping it cannot fail.
    static_cast<void>(cursor.DropFilter(handle));
    throw;
  }
  Check(cursor.DropFilter(handle));
  return found;
}

bool TCairnTable::Locate(const std::string& key_fields, const std::vector<TVariant>& key_values,
                         TLocateOptions options) {
  CheckActive();
  CheckBrowseMode();
  std::vector<std::string> names = SplitFieldNames(key_fields);
  return ScrollTo([&] { return SearchRecord(names, key_values, options); });
}

std::vector<TVariant> TCairnTable::Lookup(const std::string& key_fields,
                                          const std::vector<TVariant>& key_values,
                                          const std::string& result_fields) {
  CheckActive();
  CheckBrowseMode();
  std::vector<std::string> names = SplitFieldNames(key_fields);
  CursorPosChanged();
  std::vector<TVariant> result;
  bool found = false;
  try {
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
    UpdateCursorPos();
    throw;
  }
  UpdateCursorPos();
  return result;
}

}  // namespace cairn
