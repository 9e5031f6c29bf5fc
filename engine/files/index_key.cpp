/*
 * Builds and compares the byte keys of index trees. Each key field becomes a flag byte (1 when the
 * field has a value) followed by PhysSize value bytes, encoded so that memcmp orders them as their
 * values order. TKeyBuilder lays the fields of a descriptor one after another and appends a
 * record-ID suffix for non-unique secondary indexes; FillBound pads partial keys for range
 * searches. TKeyComparer compares bytewise, or, with a locale, field by field with strings
 * compared by the locale's collation.
 */
#include "engine/files/index_key.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/byte_order.h"
#include "engine/files/record_header.h"

namespace cairn {
namespace {

constexpr uint32_t kTop32 = 0x80000000u;
constexpr uint16_t kTop16 = 0x8000u;
constexpr uint64_t kTop64 = 0x8000000000000000ull;

// Value bytes of one field in key order (no flag byte).
void EncodeValue(const TFieldDescriptor& field, const uint8_t* value, bool case_insensitive,
                 const TTableLocale* locale, uint8_t* out) {
  switch (field.FieldType) {
    case TypeString: {
      if (locale != nullptr) {
        const auto* text = reinterpret_cast<const char*>(value);
        // At most PhysSize - 1 characters are read, which leaves the field's last byte as the
        // place of the terminator; a PhysSize of 0 reads nothing.
        const size_t room = field.PhysSize > 0 ? size_t{field.PhysSize} - 1 : 0;
        std::string mapped =
            locale->KeyText(std::string_view(text, strnlen(text, room)), case_insensitive, room);
        std::memcpy(out, mapped.data(), mapped.size());
        break;
      }
      // The characters up to the stored terminator; whatever follows it in
      // the record is not significant and stays zero in the key.
      for (int i = 0; i + 1 < field.PhysSize && value[i] != 0; ++i) {
        uint8_t c = value[i];
        // Without a locale, case folding touches only ASCII a ... z.
        if (case_insensitive && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
        out[i] = c;
      }
      break;
    }
    case TypeDate:
    case TypeInteger:
    case TypeTime:
      // Inverting the sign bit makes signed values order as unsigned big-endian bytes. For
      // example, -1 (0xFFFFFFFF) becomes 0x7FFFFFFF and 0 becomes 0x80000000, so -1 sorts first.
      StoreBigEndian(out, LoadU32(value) ^ kTop32, 4);
      break;
    case TypeSmallInt:
      StoreBigEndian(out, LoadU16(value) ^ kTop16, 2);
      break;
    case TypeBoolean:
    case TypeWord:
      // These are compared as unsigned, with no bit inverted.
      StoreBigEndian(out, LoadU16(value), 2);
      break;
    case TypeFloat:
    case TypeTimeStamp: {
      // Non-negative doubles order like their bit patterns once the sign bit
      // is set; negative ones order reversed, so all their bits flip.
      uint64_t bits = LoadU64(value);
      // For example, 1.0 (0x3FF0...) becomes 0xBFF0... and -1.0 (0xBFF0...) becomes 0x400F..., so
      // -1.0 sorts first. -0.0 passes the >= 0 test and gives 0x8000..., the same key as +0.0.
      bits = LoadDouble(value) >= 0 ? bits | kTop64 : ~bits;
      StoreBigEndian(out, bits, 8);
      break;
    }
    case TypeBCD:
      // The top bit of the 8 bytes is inverted, as for the integer types.
      StoreBigEndian(out, LoadU64(value) ^ kTop64, 8);
      break;
    default:
      std::memcpy(out, value, field.PhysSize);
      break;
  }
}

}  // namespace

bool IndexHasSuffix(int index, const TIndexDescriptor& descriptor) {
  // Only non-unique secondary indexes 1 ... 30 get the suffix; index 0 and index 31 never do.
  return index >= 1 && index <= kMaxSecondaryIndexes && descriptor.Unique == 0;
}

bool IndexIsUnique(int index, const TIndexDescriptor& descriptor) {
  // Index 0 is always unique, a secondary index is unique by its flag, and index 31 never is.
  return index == 0 || (index <= kMaxSecondaryIndexes && descriptor.Unique != 0);
}

void EncodeKeyField(const TFieldDescriptor& field, bool has_value, const uint8_t* value,
                    bool case_insensitive, bool descending, uint8_t* out,
                    const TTableLocale* locale) {
  // A field with no value stays all zeros. In ascending order it sorts before every value, because
  // those have flag 1.
  std::memset(out, 0, 1 + size_t{field.PhysSize});
  if (has_value) {
    out[0] = 1;
    EncodeValue(field, value, case_insensitive, locale, out + 1);
  }
  if (descending) {
    // A string's last byte is its terminator's place and is left as it is.
    int inverted = field.FieldType == TypeString ? field.PhysSize : field.PhysSize + 1;
    for (int i = 0; i < inverted; ++i)
      out[i] = static_cast<uint8_t>(~out[i]);
  }
}

void BuildSysDeletedKey(const uint8_t* record, uint8_t* key) {
  key[0] = record[kRecordDeletedOffset];
  // The deleted byte comes first, then the record ID with its top bit inverted, big-endian, for 5
  // bytes in all.
  StoreBigEndian(key + 1, static_cast<uint32_t>(RecordIdOf(record)) ^ kTop32, 4);
}

TKeyBuilder::TKeyBuilder(const TRecordLayout& layout, const TIndexDescriptor& descriptor, int index,
                         const TTableLocale* locale)
    : layout_(layout), descriptor_(descriptor), index_(index), locale_(locale) {}

int TKeyBuilder::ComputedKeyLength() const {
  // A count above 16 or an unknown field number gives 0, which IsConsistent rejects.
  if (descriptor_.KeyFieldCount > kMaxKeyFields) return 0;
  int length = 0;
  for (int i = 0; i < descriptor_.KeyFieldCount; ++i) {
    int field_no = descriptor_.KeyFields[i];
    if (!layout_.HasField(field_no)) return 0;
    // Each field takes its flag byte plus PhysSize. For example, an Integer of 4 bytes and a
    // String of 20 in a non-unique secondary index give 5 + 21 + kKeySuffixLength.
    length += layout_.Field(field_no).PhysSize + 1;
  }
  return length + (HasSuffix() ? kKeySuffixLength : 0);
}

bool TKeyBuilder::IsConsistent() const {
  int length = ComputedKeyLength();
  // The descriptor's stored KeyLength must equal the length computed from the layout exactly.
  return length > 0 && length <= kMaxKeyLength && length == descriptor_.KeyLength;
}

int TKeyBuilder::FieldsLength(int field_count) const {
  int length = 0;
  for (int i = 0; i < field_count && i < descriptor_.KeyFieldCount; ++i) {
    length += layout_.Field(descriptor_.KeyFields[i]).PhysSize + 1;
  }
  return length;
}

void TKeyBuilder::BuildFields(const uint8_t* record, int field_count, uint8_t* key) const {
  // PhysSize is one byte wide: any field's value fits.
  std::array<uint8_t, 256> value;
  uint8_t* out = key;
  for (int i = 0; i < field_count && i < descriptor_.KeyFieldCount; ++i) {
    int field_no = descriptor_.KeyFields[i];
    const TFieldDescriptor& field = layout_.Field(field_no);
    value[0] = 0;  // what a field of no bytes reads as
    bool has_value = layout_.GetField(record, field_no, value.data());
    // A per-field descending order is baked into the bytes only without a locale and in an
    // ascending index. A descending index is handled instead by the comparer negating its results,
    // and with a locale by the comparer's per-field negation.
    bool descending =
        locale_ == nullptr && descriptor_.Descending == 0 && descriptor_.FieldDescending[i] != 0;
    EncodeKeyField(field, has_value, value.data(), descriptor_.CaseInsensitive != 0, descending,
                   out, locale_);
    out += field.PhysSize + 1;
  }
}

void TKeyBuilder::Build(const uint8_t* record, uint8_t* key) const {
  // The whole key is cleared so that the bytes no field writes, such as a string's tail, are zero,
  // since the comparer compares all KeyLength bytes.
  std::memset(key, 0, descriptor_.KeyLength);
  BuildFields(record, descriptor_.KeyFieldCount, key);
  if (HasSuffix()) {
    // The record ID makes keys with equal field values distinct and orders them by ID.
    StoreBigEndian(key + descriptor_.KeyLength - kKeySuffixLength,
                   static_cast<uint32_t>(RecordIdOf(record)) ^ kTop32, 4);
  }
}

void TKeyBuilder::BuildPartial(const uint8_t* record, int field_count, TKeyBound bound,
                               uint8_t* key) const {
  std::memset(key, 0, descriptor_.KeyLength);
  BuildFields(record, field_count, key);
  // Padding runs from the end of the given fields to KeyLength, suffix included.
  FillBound(key, FieldsLength(field_count), bound);
}

void TKeyBuilder::FillBound(uint8_t* key, int from, TKeyBound bound) const {
  const bool descending = descriptor_.Descending != 0;
  FillKeyBound(key, from, descriptor_.KeyLength, descending, bound);
  if (locale_ == nullptr) return;
  // With a locale only the characters of strings compare by the collation:
  // they take its lowest or highest character. Flag bytes, other fields and
  // the suffix compare bytewise and keep 0x00 or 0xFF.
  int at = 0;
  for (int i = 0; i < descriptor_.KeyFieldCount && at < descriptor_.KeyLength; ++i) {
    const TFieldDescriptor& field = layout_.Field(descriptor_.KeyFields[i]);
    // The end is clamped to KeyLength, so a truncated last field is filled only up to the end of
    // the key.
    const int end = std::min(at + 1 + field.PhysSize, int{descriptor_.KeyLength});
    if (field.FieldType == TypeString && end > from) {
      const bool field_descending = descending || descriptor_.FieldDescending[i] != 0;
      // For example, an ascending string field with kLower takes the lowest byte, while a
      // descending field with kLower takes the highest.
      const bool low = (bound == TKeyBound::kLower) != field_descending;
      const int start = std::max(at + 1, from);
      std::memset(key + start, low ? locale_->LowestByte() : locale_->HighestByte(),
                  static_cast<size_t>(end - start));
    }
    at = end;
  }
}

TKeyComparer TKeyBuilder::Comparer() const {
  if (locale_ == nullptr) return TKeyComparer(descriptor_.KeyLength, descriptor_.Descending != 0);
  std::vector<TKeyComparer::TField> fields;
  for (int i = 0; i < descriptor_.KeyFieldCount; ++i) {
    const TFieldDescriptor& field = layout_.Field(descriptor_.KeyFields[i]);
    // Each string field compares descending when either the whole index or that field is
    // descending.
    fields.push_back({field.FieldType == TypeString, field.PhysSize,
                      descriptor_.Descending != 0 || descriptor_.FieldDescending[i] != 0});
  }
  return TKeyComparer(descriptor_.KeyLength, descriptor_.Descending != 0, locale_,
                      std::move(fields));
}

void FillKeyBound(uint8_t* key, int from, int key_length, bool descending, TKeyBound bound) {
  if (from >= key_length) return;
  // An ascending lower bound pads with 0x00 and an upper bound with 0xFF. A descending index swaps
  // the two, because Compare negates the result of memcmp.
  bool low_bytes = (bound == TKeyBound::kLower) != descending;
  std::memset(key + from, low_bytes ? 0x00 : 0xFF, static_cast<size_t>(key_length - from));
}

int TKeyComparer::Compare(const uint8_t* a, const uint8_t* b) const {
  if (locale_ != nullptr) return CompareFields(a, b);
  int c = std::memcmp(a, b, static_cast<size_t>(key_length_));
  int result = c < 0 ? -1 : (c > 0 ? 1 : 0);
  return descending_ ? -result : result;
}

int TKeyComparer::CompareFields(const uint8_t* a, const uint8_t* b) const {
  auto sign = [](int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); };
  int at = 0;
  for (const TField& field : fields_) {
    const int left = key_length_ - at;
    if (left <= 0) break;
    int result;
    if (field.is_string) {
      // The flag bytes, then the strings of at most PhysSize bytes each up
      // to their terminators.
      result = sign(int{a[at]} - int{b[at]});
      if (result == 0 && left > 1) {
        // The strings are read up to their terminators, and never past the end of the key.
        const size_t room = static_cast<size_t>(std::min(field.phys_size, left - 1));
        const auto* text_a = reinterpret_cast<const char*>(a + at + 1);
        const auto* text_b = reinterpret_cast<const char*>(b + at + 1);
        result = locale_->Compare(std::string_view(text_a, strnlen(text_a, room)),
                                  std::string_view(text_b, strnlen(text_b, room)), false);
      }
    } else {
      // Non-string fields compare their flag and value bytes together, clipped to the bytes left
      // in the key.
      const size_t count = static_cast<size_t>(std::min(field.phys_size + 1, left));
      result = sign(std::memcmp(a + at, b + at, count));
    }
    if (result != 0) return field.descending ? -result : result;
    at += field.phys_size + 1;
  }
  // The bytes after the last field (the suffix) compare bytewise, negated only for a descending
  // index.
  if (at >= key_length_) return 0;
  const int result = sign(std::memcmp(a + at, b + at, static_cast<size_t>(key_length_ - at)));
  return descending_ ? -result : result;
}

}  // namespace cairn
