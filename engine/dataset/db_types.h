// The small vocabulary types of the dataset layer: dataset states, field
// types and kinds, the answers of the cursor hooks, and the option sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/filter_options.h"
#include "engine/core/small_set.h"

namespace cairn {

enum TDataSetState {
  dsInactive,    // closed
  dsBrowse,      // open, no pending change
  dsEdit,        // the active record is being changed
  dsInsert,      // a new record is being built in the active buffer
  dsSetKey,      // fields read and write the key buffer of a key search
  dsCalcFields,  // OnCalcFields runs for one record buffer
  dsFilter,      // a record is tested by a filter; fields read that record
  dsNewValue,    // fields address the active buffer as the new value
  dsOldValue     // fields read the stored version of the current record
};

// States in which data-aware controls count as editing.
inline bool IsEditMode(TDataSetState s) {
  return s == dsEdit || s == dsInsert || s == dsSetKey;
}

const char* DataSetStateName(TDataSetState state);

enum TFieldType {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftTypedBinary,
  ftLargeint,
  ftADT,
  ftArray,
  ftReference,
  ftDataSet
};

const char* FieldTypeName(TFieldType type);
bool IsBlobType(TFieldType type);
// Bytes of a value's native form (see TField); 0 for types that have none.
size_t NativeDataSize(TFieldType type, int size);

// Where a field's value lives: in the record (data, internal calculated) or in
// the calculated-field area the dataset keeps after each record buffer.
enum TFieldKind { fkData, fkCalculated, fkInternalCalc };

// Which record a GetRecord call reads, and what it found.
enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };

// What a record buffer holds: a stored record (current), a record being
// inserted, or a marker standing before the first or after the last record.
enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };

// The answer of an OnPostError, OnEditError or OnDeleteError handler.
enum TDataAction { daFail, daAbort, daRetry };

enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

// The notifications a dataset sends through its data sources to data links.
enum TDataEvent {
  deFieldChange,     // info: the field
  deRecordChange,    // the active record's values changed
  deDataSetChange,   // the buffered records were read again
  deDataSetScroll,   // the active record moved
  deLayoutChange,    // fields were added, removed or moved
  deUpdateRecord,    // controls should write their pending values
  deUpdateState,     // the state changed
  deCheckBrowseMode  // a pending change is about to be posted or cancelled
};

enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSmallSet<TLocateOption>;

enum TIndexOption { ixPrimary, ixUnique, ixDescending, ixCaseInsensitive };
using TIndexOptions = TSmallSet<TIndexOption>;

// A record buffer: memory of the dataset's own that the derived cursor fills.
using TRecordBuffer = uint8_t*;

// A position a cursor can return to: opaque bytes chosen by the derived
// cursor. Empty means no bookmark.
using TBookmark = std::string;

}  // namespace cairn
