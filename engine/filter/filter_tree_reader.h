// Turns an expression buffer into a record filter's evaluation tree, bound to
// the table's field descriptors by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/files/record_layout.h"
#include "engine/filter/filter_node.h"

namespace cairn {

// Reads the buffer (at most `size` bytes; its own total size decides how
// many are used). Field names are looked up among `layout`'s descriptors
// ignoring case; the field numbers in the buffer are not used. Raises 9985
// (with `file_name` and the name as context) for a name no descriptor has,
// and 10051 for a buffer that is not a well-formed expression: a header,
// node or literal out of bounds, an operand that does not follow its parent,
// a node reached twice, or a class, operator or operand that the parser
// never writes.
std::unique_ptr<TFilterNode> ReadFilterTree(const uint8_t* buffer, size_t size,
                                            const TRecordLayout& layout,
                                            std::string_view file_name);

}  // namespace cairn
