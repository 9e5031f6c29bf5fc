// The table the filter tests and the filter fuzz target parse and evaluate
// against. Free of the test framework so that the fuzz target can use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/field_descriptor.h"
#include "engine/files/field_types.h"
#include "engine/files/record_layout.h"

namespace cairn::filter_test {

struct TFixtureField {
  const char* name;
  uint8_t type;
  int size = 0;
  int decimals = 0;
  uint8_t sub_type = 0;
};

// A layout with dense offsets from 9 over `defs`.
inline TRecordLayout MakeFilterLayout(const std::vector<TFixtureField>& defs) {
  std::vector<TFieldDescriptor> fields;
  int offset = kFirstFieldOffset;
  for (size_t i = 0; i < defs.size(); ++i) {
    TFieldDescriptor f;
    f.FieldNo = static_cast<int16_t>(i + 1);
    f.FieldName = defs[i].name;
    f.FieldType = defs[i].type;
    f.SubType = defs[i].sub_type;
    f.Size = static_cast<uint8_t>(defs[i].size);
    f.Decimals = static_cast<uint8_t>(defs[i].decimals);
    f.PhysDecimals = f.Decimals;
    f.PhysSize = static_cast<uint8_t>(PhysicalSize(f.FieldType, f.Size));
    if (f.IsAutoInc()) {
      f.Offset = kRecordIDOffset;
    } else {
      f.Offset = static_cast<uint16_t>(offset);
      offset += f.PhysSize + 1;
    }
    fields.push_back(f);
  }
  return TRecordLayout(std::move(fields), offset);
}

// Field numbers of the fixture table.
enum : int {
  kTitle = 1,
  kPriority,
  kDate,
  kRemindDate,
  kUser,
  kFlag,
  kAmount,
  kStamp,
  kCount,
  kW,
  kMemo,
};

inline TRecordLayout FixtureLayout() {
  return MakeFilterLayout({
      {"Title", TypeString, 100},
      {"Priority", TypeSmallInt},
      {"Date", TypeDate},
      {"Remind date", TypeDate},
      {"User", TypeString, 20},
      {"Flag", TypeBoolean},
      {"Amount", TypeBCD, 0, 2},
      {"Stamp", TypeTimeStamp},
      {"Count", TypeInteger},
      {"W", TypeWord},
      {"Memo", TypeBlob, 0, 0, SubMemo},
  });
}

}  // namespace cairn::filter_test
