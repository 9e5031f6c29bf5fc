#include "engine/files/header_review.h"

#include <algorithm>

#include "engine/core/cairn_error.h"
#include "engine/core/text.h"
#include "engine/files/index_key.h"
#include "engine/files/index_page.h"
#include "engine/files/repair_messages.h"

namespace cairn {
namespace {

// A RecordSize is a 16-bit count.
constexpr int kMaxRecordSize = 65535;

// A letter, or the underscore that repair puts in front of a name that
// starts otherwise (so that a repaired name passes the next check).
bool StartsWell(const std::string& name) {
  if (name.empty()) return false;
  unsigned char c = static_cast<unsigned char>(name[0]);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 129 && c <= 254) || c == '_';
}

std::string WithUnderscore(const std::string& name) {
  return ("_" + name).substr(0, kMaxIndexNameLength);
}

void ReviewIndexName(TIndexHeader& header, int index, std::vector<THeaderFinding>& findings) {
  std::string& name = header.Indexes[index].IndexName;
  name = Trim(name);
  if (!StartsWell(name)) {
    name = WithUnderscore(name);
    findings.push_back({InvalidIndexName(name), kAddedUnderscore});
  }
  auto taken = [&](const std::string& candidate) {
    for (int other = 1; other < index; ++other) {
      if (EqualsIgnoreCase(header.Indexes[other].IndexName, candidate)) return true;
    }
    return false;
  };
  // A name of 30 underscores stays as it is when prefixed, so the tries are
  // bounded by the number of other names.
  for (int tries = 0; tries < kMaxSecondaryIndexes && taken(name); ++tries) {
    name = WithUnderscore(name);
    findings.push_back({DuplicateIndexName(name), kAddedUnderscore});
  }
}

void ReviewIndexDescriptor(TIndexHeader& header, int index, const TRecordLayout& layout,
                           std::vector<THeaderFinding>& findings) {
  TIndexDescriptor& d = header.Indexes[index];
  const bool primary = index == 0;
  const bool natural_order = header.NoPrimaryIndex != 0;
  int key_size = 0;
  int kept = 0;
  while (kept < kMaxKeyFields && d.KeyFields[static_cast<size_t>(kept)] != 0) {
    int field_no = d.KeyFields[static_cast<size_t>(kept)];
    if (layout.HasField(field_no)) {
      key_size += layout.Field(field_no).PhysSize + 1;
      ++kept;
      continue;
    }
    if (primary && natural_order) break;
    findings.push_back({InvalidKeyField(field_no, index, d.IndexName), kFieldRemoved});
    // Later entries move up; the last slot becomes free.
    std::move(d.KeyFields.begin() + kept + 1, d.KeyFields.end(), d.KeyFields.begin() + kept);
    std::move(d.FieldDescending.begin() + kept + 1, d.FieldDescending.end(),
              d.FieldDescending.begin() + kept);
    d.KeyFields.back() = 0;
    d.FieldDescending.back() = 0;
  }
  bool fixable = true;
  if (key_size > kMaxKeyLength || (key_size == 0 && (!primary || !natural_order))) {
    findings.push_back({InvalidKeySize(key_size, index, d.IndexName), kErrorNotFixed});
    fixable = false;
  }
  if (primary) {
    d.IndexName.clear();
  } else {
    ReviewIndexName(header, index, findings);
    if (d.Unique == 0) key_size += kKeySuffixLength;
  }
  // A size that cannot be right is left as it was: keys cannot be built for
  // such an index either way.
  if (fixable && d.KeyLength != key_size) {
    findings.push_back({InvalidKeySize(d.KeyLength, index, d.IndexName), kErrorFixed});
    d.KeyLength = static_cast<uint16_t>(key_size);
  }
  d.KeyFieldCount = static_cast<uint8_t>(kept);
  // No key can be read or stored under an unknown leaf layout. The trees are
  // rebuilt from the records after this review, so any known layout serves.
  if (d.Compression > kCompressBoth) {
    findings.push_back({InvalidCompression(index, d.IndexName), kErrorFixed});
    d.Compression = kCompressNone;
  }
}

}  // namespace

std::vector<THeaderFinding> ReviewFieldLayout(std::vector<TFieldDescriptor>& fields,
                                              uint16_t& record_size) {
  std::vector<THeaderFinding> findings;
  int running = kFirstFieldOffset;
  for (size_t i = 0; i < fields.size(); ++i) {
    TFieldDescriptor& field = fields[i];
    // Computed fields take no room; the engine reads them only at offset 0.
    int wanted = field.IsAutoInc() ? kRecordIDOffset : field.IsComputed() ? 0 : running;
    if (field.Offset != wanted) {
      findings.push_back({InvalidFieldOffset(field.FieldName), kErrorFixed});
      field.Offset = static_cast<uint16_t>(wanted);
    }
    if (field.HasStorage()) running += field.PhysSize + 1;
    if (running > kMaxRecordSize) RaiseError(kErrHeaderCorrupt);
    if (field.FieldNo != static_cast<int>(i) + 1) {
      findings.push_back({InvalidFieldNumber(field.FieldName), kErrorFixed});
      field.FieldNo = static_cast<int16_t>(i + 1);
    }
  }
  if (record_size != running) {
    findings.push_back({InvalidRecordLength(), kErrorFixed});
    record_size = static_cast<uint16_t>(running);
  }
  return findings;
}

std::vector<THeaderFinding> ReviewIndexHeader(TIndexHeader& header, const TRecordLayout& layout,
                                              int stored_secondary_count) {
  std::vector<THeaderFinding> findings;
  if (stored_secondary_count > kMaxSecondaryIndexes ||
      header.SecondaryIndexCount > kMaxSecondaryIndexes) {
    findings.push_back({InvalidSecondaryIndexCount(), kErrorFixed});
    header.SecondaryIndexCount = kMaxSecondaryIndexes;
  }
  for (int index = 0; index <= header.SecondaryIndexCount; ++index)
    ReviewIndexDescriptor(header, index, layout, findings);
  return findings;
}

}  // namespace cairn
