// The header checks that verification and repair share: the data file's
// field layout and the index file's descriptors. Each review fixes the copy
// it is given, as repair keeps it, and returns what it found; verification
// reports the findings and throws the fixed copy away.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/field_descriptor.h"
#include "engine/files/index_header.h"
#include "engine/files/record_layout.h"

namespace cairn {

struct THeaderFinding {
  std::string problem;
  const char* action;  // what repair does about it (repair_messages.h)
};

// Field offsets (dense from 9, 5 for the auto-increment field, 0 for a
// computed field), field numbers (their positions) and `record_size` (the
// end of the last field). Raises 8961 when the fields need more than a
// record can hold.
std::vector<THeaderFinding> ReviewFieldLayout(std::vector<TFieldDescriptor>& fields,
                                              uint16_t& record_size);

// SecondaryIndexCount (at most 30) and descriptors 0 ... SecondaryIndexCount:
// key fields that name no field are removed, names start with a letter and
// differ ignoring case, KeyLength fits the key fields, the leaf compression
// is a known one (else none). Descriptor 31 is not touched.
// `stored_secondary_count` is the count as the file holds it (the index file
// takes more than 30 as 30).
std::vector<THeaderFinding> ReviewIndexHeader(TIndexHeader& header, const TRecordLayout& layout,
                                              int stored_secondary_count);

}  // namespace cairn
