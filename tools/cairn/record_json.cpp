/*
 * Converts between a table's raw record buffers and JSON objects. RecordToJson walks fields 1 to
 * FieldCount and decodes each value by field type: strings go through the table locale, dates and
 * times become ISO text, BCD becomes decimal text, BLOBs are read from the BLOB file, and nulls
 * become JSON null. JsonToRecord looks up each key as a field name, checks the value's form and
 * range, encodes it into the field's physical bytes and stores it with SetField. Every bad value
 * raises a TToolError through Failure, with exit status 1.
 */
#include "tools/cairn/record_json.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/core/exception.h"
#include "engine/core/format_settings.h"
#include "engine/core/text_convert.h"
#include "engine/core/utf8.h"
#include "engine/files/bcd.h"
#include "engine/files/field_types.h"
#include "tools/cairn/base64.h"
#include "tools/cairn/iso_dates.h"
#include "tools/cairn/tool_error.h"

namespace cairn::tool {
namespace {

// ReadBlobValue takes a mutable buffer, so it gets a copy and the caller's const record is left
// untouched.
std::string ReadBlobValue(TDataFile& table, int32_t record_no, const uint8_t* record,
                          int field_no) {
  std::vector<uint8_t> scratch(record, record + table.RecordSize());
  std::string bytes;
  Check(table.ReadBlobValue(scratch.data(), record_no, field_no, &bytes));
  return bytes;
}

TJson ValueToJson(TDataFile& table, int32_t record_no, const uint8_t* record, int field_no) {
  const TFieldDescriptor& field = table.Layout().Field(field_no);
  std::vector<uint8_t> value(field.PhysSize);
  // A false GetField means the field is null, and the default TJson is null.
  if (!table.GetField(record, field_no, value.data())) return TJson();
  const uint8_t* v = value.data();
  switch (field.FieldType) {
    case TypeString: {
      // The stored text ends at the first zero byte, or fills all PhysSize bytes when no zero byte
      // is present.
      size_t length = strnlen(reinterpret_cast<const char*>(v), field.PhysSize);
      std::string_view stored(reinterpret_cast<const char*>(v), length);
      const TTableLocale* locale = table.Locale();
      return TJson::String(locale ? locale->ToUtf8(stored) : ValidUtf8(stored));
    }
    case TypeDate:
      return TJson::String(FormatIsoDate(LoadI32(v)));
    case TypeTime:
      return TJson::String(FormatIsoTime(LoadI32(v)));
    case TypeTimeStamp:
      return TJson::String(FormatIsoTimeStamp(LoadDouble(v)));
    case TypeBoolean:
      // Any nonzero stored word reads as true.
      return TJson::Bool(LoadU16(v) != 0);
    case TypeSmallInt:
      return TJson::Integer(LoadI16(v));
    case TypeInteger:
      return TJson::Integer(LoadI32(v));
    case TypeWord:
      return TJson::Integer(LoadU16(v));
    case TypeLongWord:
      // Every unsigned 32-bit value fits in int64_t, so the conversion is exact.
      return TJson::Integer(LoadU32(v));
    case TypeFloat:
      return TJson::Number(LoadDouble(v));
    case TypeBCD:
      return TJson::String(BcdToText(LoadI64(v)));
    case TypeBlob: {
      std::string bytes = ReadBlobValue(table, record_no, record, field_no);
      // A BLOB holding valid UTF-8 becomes a plain string. Other bytes, such as FF 00, become
      // {"base64": "..."}.
      if (IsValidUtf8(bytes)) return TJson::String(bytes);
      TJson object = TJson::Object();
      object.Set("base64", TJson::String(Base64Encode(bytes)));
      return object;
    }
    // A type without its own case is written as its raw physical bytes, base64-encoded.
    default: {
      TJson object = TJson::Object();
      object.Set("base64", TJson::String(Base64Encode(
                               std::string(reinterpret_cast<const char*>(v), field.PhysSize))));
      return object;
    }
  }
}

[[noreturn]] void BadValue(const TFieldDescriptor& field, const std::string& expected) {
  Failure("field \"" + ValidUtf8(field.FieldName) + "\": " + expected + " expected");
}

int64_t IntegerValue(const TFieldDescriptor& field, const TJson& json, int64_t low, int64_t high) {
  // Both bounds are inclusive. A value parsed as the Number kind is rejected even when it is
  // whole, because only the Integer kind passes.
  if (!json.IsInteger() || json.AsInteger() < low || json.AsInteger() > high) {
    BadValue(field, "an integer from " + std::to_string(low) + " to " + std::to_string(high));
  }
  return json.AsInteger();
}

std::string StringValue(const TFieldDescriptor& field, const TJson& json, const char* form) {
  if (!json.IsString()) BadValue(field, form);
  return json.AsString();
}

// Bytes given as {"base64": "..."}; for BLOB fields a plain string also.
std::string BytesValue(const TFieldDescriptor& field, const TJson& json, bool text_allowed) {
  if (text_allowed && json.IsString()) return json.AsString();
  const TJson* encoded = json.IsObject() ? json.Find("base64") : nullptr;
  // The object must have exactly one member, so {"base64": "...", "x": 1} is rejected.
  if (encoded == nullptr || !encoded->IsString() || json.Members().size() != 1) {
    BadValue(field, text_allowed ? "a string or {\"base64\": ...}" : "{\"base64\": ...}");
  }
  std::optional<std::string> bytes = Base64Decode(encoded->AsString());
  if (!bytes) BadValue(field, "valid base64");
  return *bytes;
}

void WriteBlobValue(TDataFile& table, uint8_t* record, int field_no, const std::string& bytes) {
  TBlobFile* blobs = table.Blobs();
  Check(blobs->OpenValue(record, 0, field_no, kBlobWrite));
  // After OpenValue in write mode, the four bytes at Offset + 1 hold the negated BLOB handle.
  int32_t handle = -LoadI32(record + table.Layout().Field(field_no).Offset + 1);
  // The value is first truncated to zero so that a shorter new value leaves none of the old bytes
  // behind. For example, 3 bytes written over a 10-byte value leave length 3.
  Check(blobs->SetLength(handle, 0));
  if (!bytes.empty()) {
    Check(blobs->WriteBlob(handle, 0, static_cast<int64_t>(bytes.size()), bytes.data()));
  }
  // The flag byte follows the value's length.
  int32_t reference = -handle;
  uint8_t stored[4];
  StoreI32(stored, reference);
  table.SetField(record, field_no, stored);
}

void SetValue(TDataFile& table, uint8_t* record, int field_no, const TJson& json) {
  const TFieldDescriptor& field = table.Layout().Field(field_no);
  // Auto-increment and computed fields are skipped whatever the JSON holds, even a value of the
  // wrong type.
  if (field.IsAutoInc() || field.IsComputed()) return;
  if (json.IsNull()) {
    // A null BLOB is stored as an empty written value; every other type is cleared through
    // SetField with nullptr.
    if (field.FieldType == TypeBlob) {
      WriteBlobValue(table, record, field_no, "");
    } else {
      table.SetField(record, field_no, nullptr);
    }
    return;
  }
  // The buffer is zero-filled, so short strings and short raw byte values end in zero bytes.
  std::vector<uint8_t> value(field.PhysSize, 0);
  uint8_t* v = value.data();
  switch (field.FieldType) {
    case TypeString: {
      // JSON text is UTF-8; a table with a locale stores its code page.
      std::string text = StringValue(field, json, "a string");
      const TTableLocale* locale = table.Locale();
      if (locale != nullptr) text = locale->FromUtf8(text);
      // Text longer than StoredCutLength allows for the field's Size under the locale is cut, not
      // rejected.
      text.resize(StoredCutLength(locale, text, static_cast<size_t>(field.Size)));
      std::memcpy(v, text.data(), text.size());
      break;
    }
    case TypeDate: {
      std::optional<int32_t> day = ParseIsoDate(StringValue(field, json, "\"YYYY-MM-DD\""));
      if (!day) BadValue(field, "\"YYYY-MM-DD\"");
      StoreI32(v, *day);
      break;
    }
    case TypeTime: {
      std::optional<int32_t> ms = ParseIsoTime(StringValue(field, json, "\"HH:MM:SS.mmm\""));
      if (!ms) BadValue(field, "\"HH:MM:SS.mmm\"");
      StoreI32(v, *ms);
      break;
    }
    case TypeTimeStamp: {
      std::optional<double> stamp =
          ParseIsoTimeStamp(StringValue(field, json, "\"YYYY-MM-DDTHH:MM:SS.mmm\""));
      if (!stamp) BadValue(field, "\"YYYY-MM-DDTHH:MM:SS.mmm\"");
      StoreDouble(v, *stamp);
      break;
    }
    case TypeBoolean:
      if (!json.IsBool()) BadValue(field, "true or false");
      StoreU16(v, json.AsBool() ? 1 : 0);
      break;
    case TypeSmallInt:
      // The range check runs before the cast, so the cast never wraps. For example, 70000 for a
      // SmallInt field is rejected.
      StoreI16(v, static_cast<int16_t>(IntegerValue(field, json, INT16_MIN, INT16_MAX)));
      break;
    case TypeInteger:
      StoreI32(v, static_cast<int32_t>(IntegerValue(field, json, INT32_MIN, INT32_MAX)));
      break;
    case TypeWord:
      StoreU16(v, static_cast<uint16_t>(IntegerValue(field, json, 0, UINT16_MAX)));
      break;
    case TypeLongWord:
      StoreU32(v, static_cast<uint32_t>(IntegerValue(field, json, 0, UINT32_MAX)));
      break;
    case TypeFloat:
      if (!json.IsNumber()) BadValue(field, "a number");
      StoreDouble(v, json.AsNumber());
      break;
    case TypeBCD: {
      std::string text = StringValue(field, json, "a decimal string");
      int64_t stored = 0;
      try {
        // EncodeBcd fails when the value does not fit the field's PhysDecimals. Malformed decimal
        // text raises EConvertError, which is reported as a bad value.
        if (!EncodeBcd(TextToCurrency(text, TFormatSettings::Fixed()), field.PhysDecimals,
                       &stored)) {
          BadValue(field, "a decimal string in range");
        }
      } catch (const EConvertError&) {
        BadValue(field, "a decimal string");
      }
      StoreI64(v, stored);
      break;
    }
    // BLOB storage sets the field itself, so this case returns without the final SetField.
    case TypeBlob:
      WriteBlobValue(table, record, field_no, BytesValue(field, json, true));
      return;
    default: {
      std::string bytes = BytesValue(field, json, false);
      // Raw values may be shorter than the field; the unused tail stays zero.
      if (bytes.size() > value.size())
        BadValue(field, "at most " + std::to_string(value.size()) + " bytes");
      std::memcpy(v, bytes.data(), bytes.size());
      break;
    }
  }
  table.SetField(record, field_no, v);
}

}  // namespace

// Keys follow field order, numbered from 1 as the layout numbers fields.
TJson RecordToJson(TDataFile& table, int32_t record_no, const uint8_t* record) {
  TJson object = TJson::Object();
  for (int i = 1; i <= table.Layout().FieldCount(); ++i) {
    object.Set(ValidUtf8(table.Layout().Field(i).FieldName),
               ValueToJson(table, record_no, record, i));
  }
  return object;
}

// Members are applied in the object's order. Fields the object does not name keep the buffer's
// initial values. A bad value throws after the earlier fields have already been set in the buffer.
void JsonToRecord(TDataFile& table, const TJson& object, uint8_t* record) {
  if (!object.IsObject()) Failure("a JSON object is expected");
  for (const auto& [name, value] : object.Members()) {
    int field_no = table.Layout().FindField(name);
    // FindField returns 0 when no field has the name.
    if (field_no == 0) Failure("unknown field \"" + name + "\"");
    SetValue(table, record, field_no, value);
  }
}

}  // namespace cairn::tool
