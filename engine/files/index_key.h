// Index keys: how a record's key for an index is built, how two keys of an
// index compare, and the bounds of partial keys used by searches and ranges.
//
// A key is KeyLength bytes. Each key field contributes a flag byte (1 = value,
// 0 = null) and PhysSize bytes encoded so that an unsigned bytewise comparison
// orders the values; a secondary index that is not unique appends the
// record's RecordID, which makes every key of every index distinct.
//
// Keys of a table without a locale (LanguageID 0) compare bytewise. A table
// with a locale stores its strings mapped by the locale (TTableLocale::
// KeyText) and compares its keys field by field, strings with the locale's
// collation; descending fields are then a matter of the comparison, not of
// inverted bytes. TKeyComparer is the one place where keys are compared.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/table_locale.h"
#include "engine/files/field_descriptor.h"
#include "engine/files/index_header.h"
#include "engine/files/record_layout.h"

namespace cairn {

// Which end of a partial key's range a fill produces, in index order.
enum class TKeyBound { kLower, kUpper };

// Length of the RecordID suffix of non-unique secondary keys.
inline constexpr int kKeySuffixLength = 4;

// Whether keys of `index` end with the RecordID suffix: secondary indexes
// (1 ... 30) that are not unique.
bool IndexHasSuffix(int index, const TIndexDescriptor& descriptor);

// Whether `index` rejects duplicate keys: the primary index always, secondary
// indexes when Unique is set. ("Sys Deleted" keys are distinct by their ID.)
bool IndexIsUnique(int index, const TIndexDescriptor& descriptor);

// Writes one key field: its flag byte and PhysSize bytes encoding `value`
// (PhysSize bytes as stored in the record; ignored when `has_value` is false).
// `descending` inverts the field's bytes (a descending field of a table
// without a locale); `locale`, when given, maps a string as the table's
// locale does. Writes 1 + PhysSize bytes at `out`.
void EncodeKeyField(const TFieldDescriptor& field, bool has_value, const uint8_t* value,
                    bool case_insensitive, bool descending, uint8_t* out,
                    const TTableLocale* locale = nullptr);

// Compares two keys of one index: -1 when `a` sorts before `b`, 0, or 1.
class TKeyComparer {
 public:
  // How one key field of a table with a locale compares.
  struct TField {
    bool is_string;
    int phys_size;
    bool descending;
  };

  TKeyComparer() = default;
  // Bytewise: a table without a locale, or an index without key fields.
  TKeyComparer(int key_length, bool descending)
      : key_length_(key_length), descending_(descending) {}
  // Field by field under `locale`; the bytes after the last field (the
  // suffix) bytewise.
  TKeyComparer(int key_length, bool descending, const TTableLocale* locale,
               std::vector<TField> fields)
      : key_length_(key_length),
        descending_(descending),
        locale_(locale),
        fields_(std::move(fields)) {}

  int KeyLength() const { return key_length_; }
  int Compare(const uint8_t* a, const uint8_t* b) const;

 private:
  int CompareFields(const uint8_t* a, const uint8_t* b) const;

  int key_length_ = 0;
  bool descending_ = false;
  const TTableLocale* locale_ = nullptr;
  std::vector<TField> fields_;
};

// The "Sys Deleted" key of a record: its Deleted byte, then its RecordID
// big-endian with the top bit inverted (kSysDeletedKeyLength bytes).
void BuildSysDeletedKey(const uint8_t* record, uint8_t* key);

// Builds the keys of one index (0 ... 30) of a table from record buffers.
class TKeyBuilder {
 public:
  // `locale` is the table's, or nullptr for a table without one.
  TKeyBuilder(const TRecordLayout& layout, const TIndexDescriptor& descriptor, int index,
              const TTableLocale* locale = nullptr);

  // Whether the descriptor can build keys: at most 16 key fields, each an
  // existing field, whose encodings plus the suffix fill exactly KeyLength.
  bool IsConsistent() const;
  // The KeyLength the key fields call for (sum of PhysSize + 1, plus the
  // suffix); 0 when a key field does not exist.
  int ComputedKeyLength() const;

  int KeyLength() const { return descriptor_.KeyLength; }
  bool HasSuffix() const { return IndexHasSuffix(index_, descriptor_); }
  int KeyFieldCount() const { return descriptor_.KeyFieldCount; }
  // Bytes taken by the first `field_count` key fields (their start offset of
  // the next field in the key).
  int FieldsLength(int field_count) const;

  // The record's full key (KeyLength bytes). Needs IsConsistent().
  void Build(const uint8_t* record, uint8_t* key) const;
  // A key made of the first `field_count` key fields of `record`; the rest up
  // to KeyLength (suffix included) is filled for the given bound.
  void BuildPartial(const uint8_t* record, int field_count, TKeyBound bound, uint8_t* key) const;
  // Fills key bytes `from` ... KeyLength - 1: the lowest byte for a lower
  // bound and the highest for an upper bound, swapped for a Descending index.
  // With a locale, the characters of string fields take the collation's
  // lowest or highest byte instead (swapped for a descending field).
  void FillBound(uint8_t* key, int from, TKeyBound bound) const;
  // How the index's keys compare.
  TKeyComparer Comparer() const;

 private:
  void BuildFields(const uint8_t* record, int field_count, uint8_t* key) const;

  const TRecordLayout& layout_;
  const TIndexDescriptor& descriptor_;
  int index_;
  const TTableLocale* locale_;
};

// Fills `key` bytes [from, key_length) for a bound of an index that is or is
// not Descending, in byte order (0x00 / 0xFF).
void FillKeyBound(uint8_t* key, int from, int key_length, bool descending, TKeyBound bound);

}  // namespace cairn
