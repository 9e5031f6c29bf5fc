/*
 * Rejects a record whose values break their fields' Required flag or their MinValue and MaxValue
 * texts. ValidateRecord reads each field through TRecordLayout::GetField. CompareWithLimit parses
 * the limit text again at every call, by the field's type and the format settings, and gives -1, 0
 * or 1.
 */
#include "engine/files/record_validator.h"

#include <cstring>
#include <vector>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/core/date_time.h"
#include "engine/core/text_convert.h"
#include "engine/files/bcd.h"

namespace cairn {
namespace {

template <typename T>
int Compare(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Compares a field's value bytes with a limit text; `checked` is false for
// types whose limits are not checked.
int CompareWithLimit(const TFieldDescriptor& field, const uint8_t* value, const std::string& limit,
                     const TFormatSettings& settings, const TTableLocale* locale, bool* checked) {
  *checked = true;
  switch (field.FieldType) {
    case TypeString: {
      // strnlen stops at PhysSize, so a value that fills the field without a zero byte is measured
      // to the field's end.
      size_t length = strnlen(reinterpret_cast<const char*>(value), field.PhysSize);
      if (locale != nullptr) {
        return locale->Compare(std::string_view(reinterpret_cast<const char*>(value), length),
                               limit, false);
      }
      // Ordinal byte comparison of the zero-terminated value with the text.
      int r = std::memcmp(value, limit.data(), std::min(length, limit.size()));
      // When the shared bytes are equal, length decides: value "ab" against limit "abc" compares 2
      // equal bytes, then 2 < 3 gives -1.
      if (r != 0) return r < 0 ? -1 : 1;
      return Compare(length, limit.size());
    }
    case TypeDate:
      return Compare(LoadI32(value), TextToDate(limit, settings));
    case TypeTime:
      return Compare(LoadI32(value), TextToTime(limit, settings));
    case TypeTimeStamp:
      return Compare(LoadDouble(value), TextToDateTime(limit, settings));
    case TypeSmallInt:
      // The value is widened to int64_t, so a Word of 65535 against a limit of 70000 gives -1
      // instead of wrapping.
      return Compare<int64_t>(LoadI16(value), TextToInteger(limit));
    case TypeWord:
      return Compare<int64_t>(LoadU16(value), TextToInteger(limit));
    case TypeInteger:
      return Compare<int64_t>(LoadI32(value), TextToInteger(limit));
    case TypeFloat:
      return Compare(LoadDouble(value), TextToFloat(limit, settings));
    case TypeBCD: {
      int64_t stored_limit = 0;
      // The limit is scaled into the same stored form with the field's PhysDecimals, so the two
      // int64_t values compare directly. A limit that cannot be encoded raises EConvertError.
      if (!EncodeBcd(TextToCurrency(limit, settings), field.PhysDecimals, &stored_limit)) {
        throw EConvertError("'" + limit + "' is not a valid BCD value");
      }
      return Compare(LoadI64(value), stored_limit);
    }
    // Other types, Boolean and BLOB among them, report unchecked and never fail a limit.
    default:
      *checked = false;
      return 0;
  }
}

}  // namespace

void ValidateRecord(const TRecordLayout& layout, const uint8_t* record,
                    const TFormatSettings& settings, const std::string& file_name,
                    const TOpenBlobLengths* blobs, const TTableLocale* locale) {
  bool any_check = false;
  for (const TFieldDescriptor& field : layout.Fields()) {
    if (field.Required != 0 || !field.MinValue.empty() || !field.MaxValue.empty()) {
      any_check = true;
      break;
    }
  }
  // No descriptor has a check, so the per-field reads are skipped.
  if (!any_check) return;
  std::vector<uint8_t> value;
  for (int i = 1; i <= layout.FieldCount(); ++i) {
    const TFieldDescriptor& field = layout.Field(i);
    value.assign(field.PhysSize, 0);
    // A null value takes part in the limit checks as its zero bytes.
    bool has_value = layout.GetField(record, i, value.data(), blobs);
    if (!has_value) std::fill(value.begin(), value.end(), 0);
    if (field.Required != 0 && !has_value)
      RaiseError(kErrValueRequired, file_name, field.FieldName);
    bool checked = false;
    // checked is read after the call sets it. A null Integer with MinValue "1" compares its zero
    // bytes, 0 < 1, and fails the minimum.
    if (!field.MinValue.empty() &&
        CompareWithLimit(field, value.data(), field.MinValue, settings, locale, &checked) < 0 &&
        checked) {
      RaiseError(kErrBelowMinimum, file_name, field.FieldName);
    }
    if (!field.MaxValue.empty() &&
        CompareWithLimit(field, value.data(), field.MaxValue, settings, locale, &checked) > 0 &&
        checked) {
      RaiseError(kErrAboveMaximum, file_name, field.FieldName);
    }
  }
}

}  // namespace cairn
