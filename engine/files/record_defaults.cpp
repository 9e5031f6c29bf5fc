/*
 * Builds the initial bytes of a new record. The whole record is zeroed first; then each field that
 * has a default text and is not computed gets that text converted to its stored form and set in
 * place.
 */
#include "engine/files/record_defaults.h"

#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/core/date_time.h"
#include "engine/core/exception.h"
#include "engine/core/text.h"
#include "engine/core/text_convert.h"
#include "engine/files/bcd.h"

namespace cairn {
namespace {

// The value bytes of a default text for one field; false when the field keeps
// no default (a BLOB field stays null).
bool DefaultValue(const TFieldDescriptor& field, const std::string& text,
                  const TFormatSettings& settings, std::vector<uint8_t>* value) {
  // Every type starts from PhysSize zero bytes, so a value shorter than its field leaves zeros
  // after it.
  value->assign(field.PhysSize, 0);
  uint8_t* v = value->data();
  switch (field.FieldType) {
    case TypeString:
      // Text longer than the field is cut at PhysSize bytes.
      std::memcpy(v, text.data(), std::min<size_t>(text.size(), field.PhysSize));
      return true;
    case TypeDate: {
      // The keyword is matched without regard to case, and its value is read from the local clock
      // when the record is made.
      int32_t day =
          EqualsIgnoreCase(text, "DATE") ? LocalNow().day_number : TextToDate(text, settings);
      StoreI32(v, day);
      return true;
    }
    case TypeTime: {
      int32_t ms =
          EqualsIgnoreCase(text, "TIME") ? LocalNow().milliseconds : TextToTime(text, settings);
      StoreI32(v, ms);
      return true;
    }
    case TypeTimeStamp: {
      TLocalTime now = LocalNow();
      double stamp;
      if (EqualsIgnoreCase(text, "NOW")) {
        stamp = ToTimeStamp(now.day_number, now.milliseconds);
      } else if (EqualsIgnoreCase(text, "DATE")) {
        stamp = ToTimeStamp(now.day_number, 0);
      } else if (EqualsIgnoreCase(text, "TIME")) {
        // TIME alone keeps the current time of day on the fixed day kDateDelta.
        stamp = ToTimeStamp(kDateDelta, now.milliseconds);
      } else {
        stamp = TextToDateTime(text, settings);
      }
      StoreDouble(v, stamp);
      return true;
    }
    case TypeBoolean:
      StoreU16(v, TextToBoolean(text) ? 1 : 0);
      return true;
    case TypeSmallInt:
    case TypeWord:
      // The 16-bit cast keeps only the low bits: 70000 is stored as 4464.
      StoreU16(v, static_cast<uint16_t>(TextToInteger(text)));
      return true;
    case TypeInteger:
      StoreU32(v, static_cast<uint32_t>(TextToInteger(text)));
      return true;
    case TypeFloat:
      StoreDouble(v, TextToFloat(text, settings));
      return true;
    case TypeBCD: {
      int64_t stored = 0;
      if (!EncodeBcd(TextToCurrency(text, settings), field.PhysDecimals, &stored)) {
        throw EConvertError("'" + text + "' is not a valid BCD value");
      }
      StoreI64(v, stored);
      return true;
    }
    case TypeBlob:
      return false;
    // Other types keep all zeros, and SetField still stores them.
    default:  // a zero value that counts as given
      return true;
  }
}

}  // namespace

void InitRecord(const TRecordLayout& layout, uint8_t* record, const TFormatSettings& settings) {
  std::memset(record, 0, static_cast<size_t>(layout.RecordSize()));
  std::vector<uint8_t> value;
  // Fields are numbered from 1, and one value buffer serves every field.
  for (int i = 1; i <= layout.FieldCount(); ++i) {
    const TFieldDescriptor& field = layout.Field(i);
    if (field.DefaultValue.empty() || field.IsComputed()) continue;
    if (DefaultValue(field, field.DefaultValue, settings, &value)) {
      layout.SetField(record, i, value.data());
    }
  }
}

}  // namespace cairn
