// The table the filter tests and the filter fuzz target parse and evaluate
// against. Free of the test framework so that the fuzz target can use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/field_descriptor.h"
#include "engine/files/field_types.h"
#include "engine/files/record_layout.h"
#include "tests/support/layout_builder.h"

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
  std::vector<TTableFieldDef> fields;
  for (const TFixtureField& d : defs) {
    TTableFieldDef field = MakeFieldDef(d.name, d.type, d.size, d.sub_type);
    field.decimals = d.decimals;
    fields.push_back(field);
  }
  return testing::MakeDenseLayout(fields);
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
