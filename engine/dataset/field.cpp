#include "engine/dataset/field.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/date_time.h"
#include "engine/core/format_settings.h"
#include "engine/core/text.h"
#include "engine/core/text_convert.h"
#include "engine/dataset/data_set.h"
#include "engine/dataset/db_errors.h"
#include "engine/dataset/stream.h"
#include "engine/dataset/value_text.h"

namespace cairn {
namespace {

// Every text conversion in this file uses the process-wide format settings.
const TFormatSettings& Formats() {
  return TFormatSettings::Process();
}

// The width in characters that a column starts with; strings use their Size. For example,
// ftSmallint gets 6, which fits "-32768".
int DefaultDisplayWidth(TFieldType type, int size) {
  switch (type) {
    case ftString:
      return size;
    case ftSmallint:
      return 6;
    case ftInteger:
    case ftAutoInc:
      return 11;
    case ftWord:
    case ftBoolean:
      return 5;
    case ftLargeint:
      return 15;
    case ftDateTime:
      return 18;
    default:
      return 10;
  }
}

template <typename T>
T Load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void Store(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// True/False by a non-empty prefix of the words, ignoring case.
bool PrefixOf(std::string_view text, std::string_view word) {
  // A non-empty prefix, with case ignored: "t", "TR" and "true" all match "True", while "" and
  // "trues" do not.
  return !text.empty() && text.size() <= word.size() &&
         EqualsIgnoreCase(text, word.substr(0, text.size()));
}

}  // namespace

TField::TField(TDataSet& data_set, std::string field_name, TFieldType data_type, int size,
               TFieldKind kind)
    : data_set_(&data_set),
      field_name_(std::move(field_name)),
      data_type_(data_type),
      kind_(kind),
      size_(size),
      display_width_(DefaultDisplayWidth(data_type, size)) {}

int TField::Index() const {
  // The position is looked up in the dataset's field list each time; it is not stored in the
  // field.
  return data_set_->Fields().IndexOf(this);
}

void TField::SetIndex(int index) {
  // Moves the field from its current position to `index` within the same list.
  data_set_->Fields().Move(Index(), index);
}

const std::string& TField::DisplayLabel() const {
  return display_label_.empty() ? field_name_ : display_label_;
}

bool TField::CanModify() const {
  return !read_only_ && data_set_->CanModify();
}

size_t TField::DataSize() const {
  return NativeDataSize(data_type_, size_);
}

bool TField::GetData(void* buffer) const {
  // The dataset picks the record buffer and copies the value. A false return means null.
  return data_set_->GetFieldValue(*this, static_cast<uint8_t*>(buffer));
}

void TField::SetData(const void* buffer) {
  data_set_->SetFieldValue(*this, static_cast<const uint8_t*>(buffer));
}

std::unique_ptr<TStream> TField::CreateBlobStream(TBlobStreamMode mode) {
  return data_set_->CreateFieldBlobStream(*this, mode);
}

bool TField::IsNull() const {
  // A nullptr buffer only asks whether a value exists, so no bytes are copied.
  return !GetData(nullptr);
}

void TField::Clear() {
  SetData(nullptr);
}

void TField::AccessError(const char* type_name) const {
  DatabaseErrorFmt(SFieldAccessError, {DisplayLabel(), type_name});
}

void TField::RangeError(std::string_view value, std::string_view min, std::string_view max) const {
  DatabaseErrorFmt(SFieldRangeError, {value, DisplayLabel(), min, max});
}

bool TField::IsStringType() const {
  return data_type_ == ftString || data_type_ == ftMemo || data_type_ == ftFmtMemo;
}

bool TField::IsIntegerType() const {
  return data_type_ == ftSmallint || data_type_ == ftInteger || data_type_ == ftWord ||
         data_type_ == ftAutoInc || data_type_ == ftLargeint;
}

bool TField::IsBytesType() const {
  return data_type_ == ftBytes || data_type_ == ftVarBytes || data_type_ == ftBlob ||
         data_type_ == ftGraphic || data_type_ == ftTypedBinary;
}

bool TField::IsDateType() const {
  return data_type_ == ftDate || data_type_ == ftTime || data_type_ == ftDateTime;
}

bool TField::ReadInteger(int64_t* value) const {
  // Zeroed and eight bytes long, which fits the widest integer form. Each case then reads only its
  // own width.
  uint8_t b[8] = {};
  if (!GetData(b)) return false;
  switch (data_type_) {
    case ftSmallint:
      *value = Load<int16_t>(b);
      break;
    case ftWord:
      *value = Load<uint16_t>(b);
      break;
    case ftLargeint:
      *value = Load<int64_t>(b);
      break;
    default:
      *value = Load<int32_t>(b);
      break;
  }
  return true;
}

void TField::IntegerRange(int64_t* min, int64_t* max) const {
  *min = INT32_MIN;
  *max = INT32_MAX;
  if (data_type_ == ftSmallint) {
    *min = INT16_MIN;
    *max = INT16_MAX;
  } else if (data_type_ == ftWord) {
    *min = 0;
    *max = UINT16_MAX;
  } else if (data_type_ == ftLargeint) {
    *min = INT64_MIN;
    *max = INT64_MAX;
  }
}

void TField::WriteInteger(int64_t value) {
  int64_t min;
  int64_t max;
  IntegerRange(&min, &max);
  // The check comes before the narrowing casts below, so a value is never cut silently. Writing
  // 40000 to ftSmallint raises "40000 is not a valid value ... -32768 to 32767".
  if (value < min || value > max) {
    RangeError(std::to_string(value), std::to_string(min), std::to_string(max));
  }
  uint8_t b[8] = {};
  switch (data_type_) {
    case ftSmallint:
      Store(b, static_cast<int16_t>(value));
      break;
    case ftWord:
      Store(b, static_cast<uint16_t>(value));
      break;
    case ftLargeint:
      Store(b, value);
      break;
    default:
      Store(b, static_cast<int32_t>(value));
      break;
  }
  SetData(b);
}

bool TField::ReadDouble(double* value) const {
  uint8_t b[8];
  if (!GetData(b)) return false;
  *value = Load<double>(b);
  return true;
}

bool TField::ReadCurrency(int64_t* units) const {
  uint8_t b[8];
  if (!GetData(b)) return false;
  *units = Load<int64_t>(b);
  return true;
}

bool TField::ReadTimeStamp(double* timestamp) const {
  uint8_t b[8];
  if (!GetData(b)) return false;
  switch (data_type_) {
    case ftDate:
      *timestamp = ToTimeStamp(Load<int32_t>(b), 0);
      break;
    case ftTime:
      *timestamp = ToTimeStamp(kDateDelta, Load<int32_t>(b));
      break;
    default:
      *timestamp = Load<double>(b);
      break;
  }
  return true;
}

void TField::WriteTimeStamp(double timestamp) {
  // floor keeps the millisecond part non-negative. For a timestamp of 3 * 86,400,000 + 5000, day
  // is 3 and milliseconds is 5000; ftDate then keeps only the 3 and ftTime only the 5000.
  double day = std::floor(timestamp / kMillisecondsPerDay);
  auto milliseconds = static_cast<int32_t>(timestamp - day * kMillisecondsPerDay);
  uint8_t b[8] = {};
  switch (data_type_) {
    case ftDate:
      Store(b, static_cast<int32_t>(day));
      break;
    case ftTime:
      Store(b, milliseconds);
      break;
    default:
      Store(b, timestamp);
      break;
  }
  SetData(b);
}

std::string TField::ReadBytes() const {
  if (IsBlob()) {
    if (IsNull()) return {};
    // Reading leaves the field as it was.
    return data_set_->ReadFieldBlob(const_cast<TField&>(*this));
  }
  // Field values are short: a buffer on the stack serves all but the largest.
  const size_t size = static_cast<size_t>(DataSize()) + 1;
  // The buffer is one byte longer than DataSize. The stack buffer is cleared by memset, while the
  // vector is already zeroed by resize.
  uint8_t small[512];
  std::vector<uint8_t> large;
  uint8_t* b = small;
  if (size > sizeof small) {
    large.resize(size);
    b = large.data();
  } else {
    std::memset(b, 0, size);
  }
  if (!GetData(b)) return {};
  const char* text = reinterpret_cast<const char*>(b);
  if (data_type_ == ftString) {
    // strnlen is bounded by DataSize, so a string that fills every byte with no terminating zero
    // still stops inside the buffer.
    std::string_view stored(text, strnlen(text, DataSize()));
    const TTableLocale* locale = data_set_->TextLocale();
    // Text is stored in the dataset's locale encoding when it has one, and is handed out as UTF-8.
    return locale ? locale->ToUtf8(stored) : std::string(stored);
  }
  // Byte types come back at their full DataSize, padding included.
  return std::string(text, DataSize());
}

void TField::WriteBytes(std::string_view bytes) {
  if (IsBlob()) {
    CreateBlobStream(bmWrite)->WriteAll(std::string(bytes));
    return;
  }
  // Zero-filled, so a shorter value leaves zeros behind it and the old bytes are never kept.
  std::vector<uint8_t> b(DataSize(), 0);
  // A string keeps its terminating zero and is cut on a whole character of
  // the text as it is stored.
  std::string stored;
  const TTableLocale* locale = data_type_ == ftString ? data_set_->TextLocale() : nullptr;
  if (locale != nullptr) {
    stored = locale->FromUtf8(bytes);
    // `bytes` now views `stored`, which lives until the end of the function.
    bytes = stored;
  }
  // For strings, at most DataSize() - 1 bytes are kept, so the last byte stays the terminating
  // zero. Size 10 keeps at most 10 bytes of its 11. Other types take whatever fits.
  const size_t kept = data_type_ == ftString ? StoredCutLength(locale, bytes, DataSize() - 1)
                                             : std::min(DataSize(), bytes.size());
  std::memcpy(b.data(), bytes.data(), kept);
  SetData(b.data());
}

std::string TField::AsString() const {
  if (IsStringType() || IsBytesType()) return ReadBytes();
  if (IsIntegerType()) {
    int64_t v;
    // A null value gives "" rather than "0".
    return ReadInteger(&v) ? std::to_string(v) : std::string();
  }
  switch (data_type_) {
    case ftFloat:
    case ftCurrency: {
      double v;
      return ReadDouble(&v) ? FloatToText(v, Formats()) : std::string();
    }
    case ftBCD: {
      int64_t units;
      return ReadCurrency(&units) ? CurrencyToShortText(units, Formats()) : std::string();
    }
    case ftBoolean:
      return IsNull() ? std::string() : AsBoolean() ? "True" : "False";
    case ftDate:
    case ftTime:
    case ftDateTime: {
      double ts;
      if (!ReadTimeStamp(&ts)) return {};
      if (data_type_ == ftDate)
        return DateToText(static_cast<int32_t>(ts / kMillisecondsPerDay), Formats());
      if (data_type_ == ftTime) {
        return TimeToText(static_cast<int32_t>(ts - double{kDateDelta} * kMillisecondsPerDay),
                          Formats());
      }
      return TimeStampToText(ts, Formats());
    }
    default:
      // AccessError never returns, so the function needs no final return.
      AccessError("String");
  }
}

void TField::SetAsString(std::string_view value) {
  if (IsStringType() || IsBytesType()) {
    WriteBytes(value);
    return;
  }
  // Types outside ftString..ftLargeint are rejected before the blank check, so blank text raises
  // on them instead of clearing.
  if (data_type_ < ftString || data_type_ > ftLargeint) AccessError("String");
  // Blank or all-space text makes the field null instead of being parsed.
  if (Trim(value).empty()) {
    Clear();
    return;
  }
  if (IsIntegerType()) {
    SetAsInteger(TextToInteger(value));
    return;
  }
  switch (data_type_) {
    case ftFloat:
    case ftCurrency:
      SetAsFloat(TextToFloat(value, Formats()));
      break;
    case ftBCD:
      SetAsCurrency(TextToCurrency(value, Formats()));
      break;
    case ftBoolean: {
      std::string text = Trim(value);
      // Only prefixes of True and False are accepted here, not Yes or No as in AsBoolean. The
      // error message quotes the untrimmed text.
      if (PrefixOf(text, "True")) {
        SetAsBoolean(true);
      } else if (PrefixOf(text, "False")) {
        SetAsBoolean(false);
      } else {
        DatabaseErrorFmt(SInvalidBoolValue, {value, DisplayLabel()});
      }
      break;
    }
    case ftDate:
      WriteTimeStamp(ToTimeStamp(TextToDate(value, Formats()), 0));
      break;
    case ftTime:
      WriteTimeStamp(ToTimeStamp(kDateDelta, TextToTime(value, Formats())));
      break;
    case ftDateTime:
      WriteTimeStamp(TextToDateTime(value, Formats()));
      break;
    default:
      AccessError("String");
  }
}

int64_t TField::AsInteger() const {
  if (IsIntegerType()) {
    int64_t v = 0;
    // A null value leaves v at 0.
    ReadInteger(&v);
    return v;
  }
  if (data_type_ == ftString || data_type_ == ftFloat || data_type_ == ftCurrency ||
      data_type_ == ftBCD) {
    TVariant v = AsVariant();
    // Other types convert through the variant, and null gives 0.
    return v.IsNull() ? 0 : v.AsInteger();
  }
  AccessError("Integer");
}

void TField::SetAsInteger(int64_t value) {
  if (IsIntegerType()) {
    WriteInteger(value);
  } else if (data_type_ == ftString) {
    SetAsString(std::to_string(value));
  } else if (data_type_ == ftFloat || data_type_ == ftCurrency) {
    SetAsFloat(static_cast<double>(value));
  } else if (data_type_ == ftBCD) {
    // The check comes before multiplying by 10,000 so the product cannot overflow: 5 becomes 50000
    // units.
    if (value > INT64_MAX / 10000 || value < INT64_MIN / 10000) {
      RangeError(std::to_string(value), CurrencyToShortText(INT64_MIN, Formats()),
                 CurrencyToShortText(INT64_MAX, Formats()));
    }
    SetAsCurrency(value * 10000);
  } else {
    AccessError("Integer");
  }
}

double TField::AsFloat() const {
  if (data_type_ == ftFloat || data_type_ == ftCurrency) {
    double v = 0;
    ReadDouble(&v);
    return v;
  }
  if (IsDateType()) return AsDateTime();
  if (IsIntegerType() || data_type_ == ftString || data_type_ == ftBCD) {
    TVariant v = AsVariant();
    return v.IsNull() ? 0 : v.AsFloat();
  }
  AccessError("Float");
}

void TField::SetAsFloat(double value) {
  if (data_type_ == ftFloat || data_type_ == ftCurrency) {
    uint8_t b[8];
    Store(b, value);
    SetData(b);
  } else if (IsIntegerType()) {
    // The !(x < limit) form also rejects NaN. Values below the limit are rounded by llround, half
    // away from zero (2.5 gives 3), and WriteInteger then checks the type's own range.
    if (!(std::fabs(value) < 9.2e18)) {
      int64_t min;
      int64_t max;
      IntegerRange(&min, &max);
      RangeError(FloatToText(value, Formats()), std::to_string(min), std::to_string(max));
    }
    WriteInteger(std::llround(value));
  } else if (data_type_ == ftString) {
    SetAsString(FloatToText(value, Formats()));
  } else if (data_type_ == ftBCD) {
    // Rounded to whole units: 1.23456 gives 12345.6, then 12346.
    double scaled = std::round(value * 10000);
    if (!(std::fabs(scaled) < 9.2e18)) {
      RangeError(FloatToText(value, Formats()), CurrencyToShortText(INT64_MIN, Formats()),
                 CurrencyToShortText(INT64_MAX, Formats()));
    }
    SetAsCurrency(static_cast<int64_t>(scaled));
  } else if (IsDateType()) {
    // The double is taken as a runtime date-time.
    SetAsDateTime(value);
  } else {
    AccessError("Float");
  }
}

int64_t TField::AsCurrency() const {
  if (data_type_ == ftBCD) {
    int64_t units = 0;
    // A null ftBCD value gives 0.
    ReadCurrency(&units);
    return units;
  }
  if (data_type_ == ftString || IsIntegerType() || data_type_ == ftFloat ||
      data_type_ == ftCurrency || IsDateType()) {
    TVariant v = AsVariant();
    return v.IsNull() ? 0 : v.AsCurrency();
  }
  AccessError("Currency");
}

void TField::SetAsCurrency(int64_t units) {
  if (data_type_ == ftBCD) {
    uint8_t b[8];
    Store(b, units);
    SetData(b);
  } else if (data_type_ == ftString) {
    SetAsString(CurrencyToShortText(units, Formats()));
  } else if (IsIntegerType()) {
    WriteInteger(TVariant::Currency(units).AsInteger());
  } else if (data_type_ == ftFloat || data_type_ == ftCurrency) {
    // 125000 units gives 12.5.
    SetAsFloat(static_cast<double>(units) / 10000);
  } else {
    AccessError("Currency");
  }
}

double TField::AsDateTime() const {
  if (IsDateType()) {
    double ts;
    // A null value gives 0, which is the runtime's day 0.
    return ReadTimeStamp(&ts) ? TimeStampToRuntime(ts) : 0;
  }
  if (data_type_ == ftString) {
    std::string text = AsString();
    return Trim(text).empty() ? 0 : TimeStampToRuntime(TextToDateTime(text, Formats()));
  }
  AccessError("DateTime");
}

void TField::SetAsDateTime(double date_time) {
  if (IsDateType()) {
    double ts = RuntimeToTimeStamp(date_time);
    // Cut to the start of the day, so ftDate keeps no time of day.
    if (data_type_ == ftDate) ts = std::floor(ts / kMillisecondsPerDay) * kMillisecondsPerDay;
    WriteTimeStamp(ts);
  } else if (data_type_ == ftString) {
    SetAsString(TimeStampToText(RuntimeToTimeStamp(date_time), Formats()));
  } else {
    AccessError("DateTime");
  }
}

bool TField::AsBoolean() const {
  if (data_type_ == ftBoolean) {
    uint8_t b[2] = {};
    // A null value reads as false, because GetData fails before the load.
    return GetData(b) && Load<uint16_t>(b) != 0;
  }
  if (data_type_ == ftString) {
    std::string text = Trim(AsString());
    if (text.empty()) return false;
    // True and Yes are tried first, so "n" only matches No and gives false. Blank text also gives
    // false.
    if (PrefixOf(text, "True") || PrefixOf(text, "Yes")) return true;
    if (PrefixOf(text, "False") || PrefixOf(text, "No")) return false;
    throw EConvertError("'" + text + "' is not a valid boolean value");
  }
  AccessError("Boolean");
}

void TField::SetAsBoolean(bool value) {
  if (data_type_ == ftBoolean) {
    uint8_t b[2];
    Store(b, static_cast<uint16_t>(value ? 1 : 0));
    SetData(b);
  } else if (data_type_ == ftString) {
    SetAsString(value ? "True" : "False");
  } else {
    AccessError("Boolean");
  }
}

TVariant TField::AsVariant() const {
  // Null is checked first, so each branch below reads a value that exists.
  if (IsNull()) return {};
  if (IsStringType() || IsBytesType()) return TVariant(ReadBytes());
  if (IsIntegerType()) return TVariant(AsInteger());
  switch (data_type_) {
    case ftFloat:
    case ftCurrency:
      return TVariant(AsFloat());
    case ftBCD:
      return TVariant::Currency(AsCurrency());
    case ftBoolean:
      return TVariant(AsBoolean());
    case ftDate:
    case ftTime:
    case ftDateTime:
      return TVariant::DateTime(AsDateTime());
    default:
      AccessError("Variant");
  }
}

void TField::SetAsVariant(const TVariant& value) {
  switch (value.Type()) {
    case TVarType::Null:
      // A null variant makes the field null.
      Clear();
      break;
    case TVarType::Boolean:
      SetAsBoolean(value.AsBoolean());
      break;
    case TVarType::Integer:
      SetAsInteger(value.AsInteger());
      break;
    case TVarType::Float:
      SetAsFloat(value.AsFloat());
      break;
    case TVarType::Currency:
      SetAsCurrency(value.AsCurrency());
      break;
    case TVarType::String:
      SetAsString(value.AsString());
      break;
    case TVarType::DateTime:
      SetAsDateTime(value.AsDateTime());
      break;
  }
}

TVariant TField::OldValue() const {
  // The dataset decides which stored version to return.
  return data_set_->OldFieldValue(*this);
}

std::string TField::BlobTypeText() const {
  std::string name = std::string("(") + FieldTypeName(data_type_) + ")";
  // Upper case marks a BLOB that holds data: "(Memo)" when null, "(MEMO)" otherwise.
  return IsNull() ? name : UpperAscii(name);
}

std::string TField::DisplayText() const {
  if (IsBlob()) return BlobTypeText();
  if (data_type_ == ftBytes || data_type_ == ftVarBytes) {
    // Byte fields show only their type name, and "" when null.
    return IsNull() ? std::string() : std::string("(") + FieldTypeName(data_type_) + ")";
  }
  if (data_type_ == ftCurrency) {
    double v;
    // Differs from Text only in the third argument to FloatToFixedText: true here, false there.
    return ReadDouble(&v) ? FloatToFixedText(v, 2, true, Formats()) : std::string();
  }
  return AsString();
}

std::string TField::Text() const {
  if (data_type_ == ftCurrency) {
    double v;
    // The editing form of ftCurrency has two decimals. Every other type shows as AsString.
    return ReadDouble(&v) ? FloatToFixedText(v, 2, false, Formats()) : std::string();
  }
  return AsString();
}

}  // namespace cairn
