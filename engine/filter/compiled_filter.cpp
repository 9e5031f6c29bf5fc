/*
 * Turns a filter tree into a flat vector of steps, with the root at index 0 and each AND, OR or
 * NOT step holding the indexes of its operand steps. A leaf that compares a stored whole-number,
 * date or time field with a constant of its own type, or tests a stored field for blank, becomes a
 * direct read of the flag and data bytes. Every other node becomes a generic step that keeps its
 * tree node and hands it to EvaluateFilter. The constructor builds all steps, so Test can walk
 * them without further setup.
 */
#include "engine/filter/compiled_filter.h"

#include "engine/core/byte_order.h"
#include "engine/files/field_types.h"
#include "engine/filter/filter_eval.h"
#include "engine/filter/filter_order.h"

namespace cairn {
namespace {

// The field a node reads, when its value lies in the record as a flag byte
// and data bytes of the node's type.
const TFieldDescriptor* StoredField(const TFilterNode& node, const TRecordLayout& layout) {
  // A field without storage, a blob, or a field whose type differs from the node's type cannot be
  // read as one flag byte followed by data of the node's type.
  if (node.NodeClass != TFilterNodeClass::kField || !layout.HasField(node.FieldNo)) return nullptr;
  const TFieldDescriptor& field = layout.Field(node.FieldNo);
  if (!field.HasStorage() || field.FieldType == TypeBlob || field.FieldType != node.Type) {
    return nullptr;
  }
  return &field;
}

}  // namespace

TCompiledFilter::TCompiledFilter(const TFilterNode& root, const TRecordLayout& layout)
    : layout_(layout) {
  Compile(root);
}

int TCompiledFilter::DirectTests() const {
  int direct = 0;
  for (const TStep& step : steps_)
    direct += step.kind == TKind::kCompare || step.kind == TKind::kBlank ? 1 : 0;
  return direct;
}

int TCompiledFilter::Compile(const TFilterNode& node) {
  // The slot is reserved before the operands are compiled, so a parent's index is lower than its
  // operands' and the root lands at 0, where Test starts. The step is built in a local and written
  // back at the end because the recursive emplace_back calls may reallocate steps_.
  const int at = static_cast<int>(steps_.size());
  steps_.emplace_back();
  TStep step;
  step.node = &node;
  const bool logical =
      node.NodeClass == TFilterNodeClass::kBinary &&
      (node.Operator == TFilterOperator::kAnd || node.Operator == TFilterOperator::kOr);
  // An AND or OR with a missing operand falls through to CompileDirect, which refuses it, so it
  // becomes a generic step.
  if (logical && node.Left && node.Right) {
    step.kind = node.Operator == TFilterOperator::kAnd ? TKind::kAnd : TKind::kOr;
    step.left = Compile(*node.Left);
    step.right = Compile(*node.Right);
  } else if (node.NodeClass == TFilterNodeClass::kUnary && node.Operator == TFilterOperator::kNot &&
             node.Left) {
    step.kind = TKind::kNot;
    step.left = Compile(*node.Left);
  } else if (!CompileDirect(node, step)) {
    step.kind = TKind::kGeneric;
  }
  steps_[static_cast<size_t>(at)] = step;
  return at;
}

bool TCompiledFilter::CompileDirect(const TFilterNode& node, TStep& step) const {
  // A NOT with an operand was handled by Compile, so a unary node with an operand reaching here is
  // a blank test; op keeps which of the two it is.
  if (node.NodeClass == TFilterNodeClass::kUnary && node.Left) {
    const TFieldDescriptor* field = StoredField(*node.Left, layout_);
    if (field == nullptr) return false;
    step.kind = TKind::kBlank;
    step.op = node.Operator;
    step.offset = field->Offset;
    return true;
  }
  if (node.NodeClass != TFilterNodeClass::kBinary || !IsRelational(node.Operator) || !node.Left ||
      !node.Right) {
    return false;
  }
  const TFieldDescriptor* field = StoredField(*node.Left, layout_);
  const TFilterNode& constant = *node.Right;
  // StoredField has already matched the field's type to the field node's type, so this check ties
  // the constant to the stored type as well.
  if (field == nullptr || constant.NodeClass != TFilterNodeClass::kConstant || constant.IsNull ||
      constant.Type != node.Left->Type) {
    return false;
  }
  // Whole numbers, dates (day numbers) and times (milliseconds) of one type
  // order as the numbers they are stored as.
  switch (constant.Type) {
    // For example, a date field compared with a date constant loads both as 32-bit day numbers and
    // compares them as int64 values.
    case TypeDate:
    case TypeTime:
    case TypeInteger:
      step.width = TWidth::kI32;
      step.constant = LoadI32(constant.Value.data());
      break;
    case TypeSmallInt:
      step.width = TWidth::kI16;
      step.constant = LoadI16(constant.Value.data());
      break;
    case TypeWord:
      step.width = TWidth::kU16;
      step.constant = LoadU16(constant.Value.data());
      break;
    // Strings, floating types and any other type are left to the general evaluation.
    default:
      return false;
  }
  step.kind = TKind::kCompare;
  step.op = node.Operator;
  step.offset = field->Offset;
  return true;
}

bool TCompiledFilter::TestLeaf(const TStep& step, const uint8_t* record) {
  const uint8_t* flag = record + step.offset;
  if (step.kind == TKind::kBlank) {
    // A zero flag byte means blank, so is-blank holds on zero and is-not-blank holds on any other
    // value.
    return (*flag == 0) == (step.op == TFilterOperator::kIsBlank);
  }
  if (*flag == 0) {
    // A null field equals no value; ordered, it reads as zero.
    if (step.op == TFilterOperator::kEqual) return false;
    if (step.op == TFilterOperator::kNotEqual) return true;
    // The comparison is made with 0 in place of the value: with a constant of 5, "less" holds for
    // a null field and "greater" does not.
    return FilterHolds<int64_t>(step.op, 0, step.constant);
  }
  int64_t value;
  // The value is read at the width the constant was loaded with: I32 and I16 are sign-extended and
  // U16 is zero-extended to int64, so both sides compare as the same kind of number.
  switch (step.width) {
    case TWidth::kI32:
      value = LoadI32(flag + 1);
      break;
    case TWidth::kI16:
      value = LoadI16(flag + 1);
      break;
    default:
      value = LoadU16(flag + 1);
      break;
  }
  return FilterHolds(step.op, value, step.constant);
}

bool TCompiledFilter::TestOperand(int i, const uint8_t* record) const {
  const TStep& step = steps_[static_cast<size_t>(i)];
  // Leaves are tested here without going through TestStep; every other kind of step goes through
  // TestStep.
  if (step.kind == TKind::kCompare || step.kind == TKind::kBlank) return TestLeaf(step, record);
  return TestStep(i, record);
}

bool TCompiledFilter::TestStep(int i, const uint8_t* record) const {
  const TStep& step = steps_[static_cast<size_t>(i)];
  switch (step.kind) {
    case TKind::kAnd:
      // The right operand first, as the general evaluation does.
      return TestOperand(step.right, record) && TestOperand(step.left, record);
    case TKind::kOr:
      // OR also tests its right operand first, and stops at the first operand that holds.
      return TestOperand(step.right, record) || TestOperand(step.left, record);
    case TKind::kNot:
      return !TestOperand(step.left, record);
    case TKind::kBlank:
    case TKind::kCompare:
      return TestLeaf(step, record);
    case TKind::kGeneric:
      break;
  }
  // Only generic steps get here; they give EvaluateFilter's result for their own node.
  return EvaluateFilter(*step.node, layout_, record);
}

}  // namespace cairn
