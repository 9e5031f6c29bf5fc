/*
 * Tests one stored record against the filter's node tree. EvaluateFilter walks AND, OR and NOT
 * nodes and hands each leaf to TestComparison, TestCompareNode or TestBlank. Those read their
 * operands through ReadOperand, which points into the record, into a node's literal value, or into
 * a caller-owned scratch buffer for BLOB and computed fields. Relate then compares two values by
 * their type pair. CompareFilterStrings, which compare nodes also use, orders strings byte by byte
 * or by the table locale's collation.
 */
#include "engine/filter/filter_eval.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/core/byte_order.h"
#include "engine/core/date_time.h"
#include "engine/files/bcd.h"
#include "engine/files/field_types.h"
#include "engine/files/record_header.h"
#include "engine/filter/filter_order.h"

namespace cairn {
namespace {

// A leaf's value while one comparison is tested.
struct TOperand {
  // Points into the record, the node's Value, a static zero block or caller scratch, so it is
  // valid only while that storage lives.
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  // Taken from the node, not from the field descriptor.
  uint8_t type = 0;
  bool null = false;
};

TOperand ReadOperand(const TFilterNode& node, const TRecordLayout& layout, const uint8_t* record,
                     std::array<uint8_t, kFilterValueSize>& scratch) {
  TOperand operand;
  operand.type = node.Type;
  operand.size = node.Size;
  if (node.NodeClass == TFilterNodeClass::kField) {
    const TFieldDescriptor& field = layout.Field(node.FieldNo);
    // Most fields are read where they stand: a stored value is its flag
    // byte and PhysSize bytes, null when the flag is 0. BLOB fields (whose
    // value may be open in memory) and computed fields go through GetField.
    if (field.FieldType != TypeBlob && !field.IsComputed()) {
      // Null fields point here so they read as zeros of any size up to kFilterValueSize.
      static constexpr std::array<uint8_t, kFilterValueSize> kZeros{};
      if (field.IsAutoInc()) {
        // An auto-increment field's value is the record id at kRecordIdOffset, read with no flag
        // byte, so it never reads as null.
        operand.bytes = record + kRecordIdOffset;
      } else {
        // With Offset 10, the flag is byte 10 and the value starts at byte 11.
        operand.null = record[field.Offset] == 0;
        operand.bytes = operand.null ? kZeros.data() : record + field.Offset + 1;
      }
      return operand;
    }
    // Zeroed first so a null value, or one shorter than the buffer, reads as zeros past its end.
    scratch.fill(0);
    operand.null = !layout.GetField(record, node.FieldNo, scratch.data());
    operand.bytes = scratch.data();
  } else {
    operand.null = node.IsNull;
    // A constant node's bytes are its converted literal.
    operand.bytes = node.Value.data();
  }
  return operand;
}

bool IsNumeric(uint8_t type) {
  return type == TypeSmallInt || type == TypeInteger || type == TypeWord || type == TypeFloat ||
         type == TypeBCD;
}

// A numeric value; BCD values and, when `in_currency`, all others in
// 1/10,000 units.
long double NumericValue(const TOperand& v, bool in_currency) {
  // BCD already decodes to 1/10,000 units, so only the others are scaled to meet it; integer 5
  // against BCD 5.00 gives 50000 on both sides.
  long double scale = in_currency ? 10000.0L : 1.0L;
  switch (v.type) {
    case TypeSmallInt:
      return LoadI16(v.bytes) * scale;
    case TypeInteger:
      return LoadI32(v.bytes) * scale;
    case TypeWord:
      return LoadU16(v.bytes) * scale;
    case TypeFloat:
      return static_cast<long double>(LoadDouble(v.bytes)) * scale;
    default:  // TypeBCD
      return static_cast<long double>(DecodeBcd(LoadI64(v.bytes)));
  }
}

// A date or date-time as a date-time value (day number * 86,400,000 plus
// milliseconds).
double DateTimeValue(const TOperand& v) {
  // Scaling the day number to milliseconds puts a date on a stored timestamp's scale, so a date
  // equals a timestamp at midnight of that day.
  if (v.type == TypeDate) return static_cast<double>(LoadI32(v.bytes)) * kMillisecondsPerDay;
  return LoadDouble(v.bytes);
}

// The typed comparison of two non-null values (or of any two values for the
// ordering operators). Pairs of types that do not compare give false.
bool Relate(TFilterOperator op, const TOperand& a, const TOperand& b, const TTableLocale* locale) {
  if (a.type == TypeString && b.type == TypeString) {
    return FilterHolds(op, CompareFilterStrings(a.bytes, a.size, b.bytes, b.size, false, 0, locale),
                       0);
  }
  if (a.type == TypeBoolean && b.type == TypeBoolean) {
    // Only zero versus nonzero counts, so 1 and 0xFFFF are both true.
    bool same = (LoadU16(a.bytes) == 0) == (LoadU16(b.bytes) == 0);
    if (op == TFilterOperator::kEqual) return same;
    if (op == TFilterOperator::kNotEqual) return !same;
    // Ordering two booleans never holds.
    return false;
  }
  if (a.type == TypeDate && b.type == TypeDate) {
    // Two dates compare as integers, with no conversion to a date-time.
    return FilterHolds(op, LoadI32(a.bytes), LoadI32(b.bytes));
  }
  if ((a.type == TypeDate || a.type == TypeTimeStamp) &&
      (b.type == TypeDate || b.type == TypeTimeStamp)) {
    return FilterHolds(op, DateTimeValue(a), DateTimeValue(b));
  }
  if (a.type == TypeTime && b.type == TypeTime) {
    return FilterHolds(op, LoadI32(a.bytes), LoadI32(b.bytes));
  }
  if (IsNumeric(a.type) && IsNumeric(b.type)) {
    // Two floats compare as doubles. Mixed with an integer type, the float widens to long double,
    // which holds every 16- and 32-bit integer exactly.
    if (a.type == TypeFloat && b.type == TypeFloat) {
      return FilterHolds(op, LoadDouble(a.bytes), LoadDouble(b.bytes));
    }
    // One BCD side puts both sides in currency units.
    bool in_currency = a.type == TypeBCD || b.type == TypeBCD;
    return FilterHolds(op, NumericValue(a, in_currency), NumericValue(b, in_currency));
  }
  // A string against a number, or a date against a time, ends here.
  return false;
}

bool TestComparison(const TFilterNode& node, const TRecordLayout& layout, const uint8_t* record) {
  // Two scratch buffers, so that BLOB or computed fields on both sides do not overwrite each
  // other's value before Relate reads it.
  std::array<uint8_t, kFilterValueSize> left_scratch;
  std::array<uint8_t, kFilterValueSize> right_scratch;
  TOperand a = ReadOperand(*node.Left, layout, record, left_scratch);
  TOperand b = ReadOperand(*node.Right, layout, record, right_scratch);
  TFilterOperator op = node.Operator;
  if (op == TFilterOperator::kEqual || op == TFilterOperator::kNotEqual) {
    if (a.null && b.null) return op == TFilterOperator::kEqual;
    if (a.null != b.null) return op == TFilterOperator::kNotEqual;
  }
  // Ordering operators reach Relate even with a null side, whose bytes read as zeros, so a null
  // integer < 5 holds.
  return Relate(op, a, b, layout.Locale());
}

bool TestCompareNode(const TFilterNode& node, const TRecordLayout& layout, const uint8_t* record) {
  std::array<uint8_t, kFilterValueSize> scratch;
  TOperand field = ReadOperand(*node.Left, layout, record, scratch);
  const TFilterNode& constant = *node.Right;
  bool equal_test = node.Operator == TFilterOperator::kEqual;
  // A null field fails = and passes <> whatever the constant is.
  if (field.null) return !equal_test;
  bool same = CompareFilterStrings(field.bytes, field.size, constant.Value.data(), constant.Size,
                                   node.CaseInsensitive, node.PartialLength, layout.Locale()) == 0;
  return same == equal_test;
}

bool TestBlank(const TFilterNode& node, const TRecordLayout& layout, const uint8_t* record) {
  std::array<uint8_t, kFilterValueSize> scratch;
  bool null = ReadOperand(*node.Left, layout, record, scratch).null;
  return node.Operator == TFilterOperator::kIsBlank ? null : !null;
}

uint8_t Folded(uint8_t c, bool case_insensitive) {
  // Only ASCII a to z are folded; bytes of multibyte characters pass unchanged.
  return case_insensitive && c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

size_t BoundedLength(const uint8_t* s, size_t size) {
  size_t n = 0;
  // Stops at the first zero or at size, so a value filling its whole field without a terminator is
  // still bounded.
  while (n < size && s[n] != 0)
    ++n;
  return n;
}

}  // namespace

int CompareFilterStrings(const uint8_t* a, size_t a_size, const uint8_t* b, size_t b_size,
                         bool case_insensitive, size_t partial_length, const TTableLocale* locale) {
  size_t a_length = BoundedLength(a, a_size);
  size_t b_length = BoundedLength(b, b_size);
  if (locale != nullptr) {
    std::string_view a_text(reinterpret_cast<const char*>(a), a_length);
    std::string_view b_text(reinterpret_cast<const char*>(b), b_length);
    if (partial_length != 0) {
      // Each side is cut on a whole character to at most partial_length bytes before collation.
      a_text = a_text.substr(0, locale->CutLength(a_text, partial_length));
      b_text = b_text.substr(0, locale->CutLength(b_text, partial_length));
    }
    return locale->Compare(a_text, b_text, case_insensitive);
  }
  // Without a partial length the loop runs one past the longer string, so a proper prefix meets a
  // 0: "AB" against "ABC" stops at i=2 with 0 < 'C', giving -1.
  size_t limit = partial_length != 0 ? partial_length : std::max(a_length, b_length) + 1;
  for (size_t i = 0; i < limit; ++i) {
    uint8_t ca = Folded(i < a_length ? a[i] : 0, case_insensitive);
    uint8_t cb = Folded(i < b_length ? b[i] : 0, case_insensitive);
    if (ca != cb) return ca < cb ? -1 : 1;
    // Both strings ended together.
    if (ca == 0) return 0;
  }
  // Reached when the first partial_length bytes all matched.
  return 0;
}

bool EvaluateFilter(const TFilterNode& node, const TRecordLayout& layout, const uint8_t* record) {
  // The left operands of AND, OR and NOT are followed in this loop rather
  // than by recursion, so a long chain of ANDs costs no stack.
  const TFilterNode* at = &node;
  // Flips with each NOT on the path, and every result is returned through it, so NOT NOT x returns
  // x.
  bool negate = false;
  for (;;) {
    switch (at->NodeClass) {
      case TFilterNodeClass::kBinary:
        if (at->Operator == TFilterOperator::kAnd) {
          // A false right side decides the AND as false, which a pending NOT turns to true.
          if (!EvaluateFilter(*at->Right, layout, record)) return negate;
          // The right side was true, so the AND now equals its left operand, followed in this
          // loop.
          at = at->Left.get();
          continue;
        }
        if (at->Operator == TFilterOperator::kOr) {
          // A true right side decides the OR; otherwise its left operand decides.
          if (EvaluateFilter(*at->Right, layout, record)) return !negate;
          at = at->Left.get();
          continue;
        }
        // Any other binary operator is a comparison of two values.
        return TestComparison(*at, layout, record) != negate;
      case TFilterNodeClass::kUnary:
        if (at->Operator == TFilterOperator::kNot) {
          negate = !negate;
          at = at->Left.get();
          continue;
        }
        // Any other unary operator is a blank or not-blank test.
        return TestBlank(*at, layout, record) != negate;
      case TFilterNodeClass::kCompare:
        return TestCompareNode(*at, layout, record) != negate;
      case TFilterNodeClass::kField:
      case TFilterNodeClass::kConstant:
        // A value is no condition; the tree reader never puts one here.
        return negate;
    }
    return negate;
  }
}

}  // namespace cairn
