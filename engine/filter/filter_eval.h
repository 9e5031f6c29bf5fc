// The record test: a filter's evaluation tree against one stored record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/files/record_layout.h"
#include "engine/filter/filter_node.h"

namespace cairn {

// Whether the record (RecordSize bytes laid out by `layout`) passes the
// condition under `node`. Field values are read straight from the stored
// bytes: a null field has flag 0 and reads as zeros (empty string, day 0,
// number 0).
//
// Strings compare as CompareFilterStrings does, with the layout's locale.
//
// Equality tests tell null from a value: both null are equal, one null is
// unequal. Ordering tests do not look at null and compare the stored values
// as they are. AND and OR evaluate their right operand first and skip the
// left one when the right one decides.
bool EvaluateFilter(const TFilterNode& node, const TRecordLayout& layout, const uint8_t* record);

// Compares two zero-terminated strings of at most `a_size` and `b_size`
// bytes as unsigned bytes: the first `partial_length` characters when that
// is not 0, else the whole strings (a proper prefix sorts first). With
// `case_insensitive`, ASCII letters compare as upper case. Returns <0, 0, >0.
// With a table's `locale`, the strings (or their first `partial_length`
// bytes, cut on a whole character) compare by its collation, ignoring case
// but not accents when `case_insensitive`.
int CompareFilterStrings(const uint8_t* a, size_t a_size, const uint8_t* b, size_t b_size,
                         bool case_insensitive, size_t partial_length,
                         const TTableLocale* locale = nullptr);

}  // namespace cairn
