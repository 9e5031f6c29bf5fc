// Record layouts for tests that need field descriptors but no table file:
// dense offsets from 9, physical sizes by the type's rule.
#pragma once

#include <vector>

#include "engine/files/field_descriptor.h"
#include "engine/files/record_layout.h"
#include "engine/files/table_creator.h"

namespace cairn::testing {

inline TRecordLayout MakeDenseLayout(const std::vector<TTableFieldDef>& defs) {
  std::vector<TFieldDescriptor> fields;
  int offset = kFirstFieldOffset;
  for (size_t i = 0; i < defs.size(); ++i) {
    TFieldDescriptor f;
    f.FieldNo = static_cast<int16_t>(i + 1);
    f.FieldName = defs[i].name;
    f.FieldType = static_cast<uint8_t>(defs[i].type);
    f.SubType = static_cast<uint8_t>(defs[i].sub_type);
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

}  // namespace cairn::testing
