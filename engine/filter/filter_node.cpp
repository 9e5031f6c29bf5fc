/*
 * Makes a deep copy of a filter node: every scalar field, the level and the whole Value array are
 * copied, and then the operands are cloned recursively, so the copy shares no subtree.
 */
#include "engine/filter/filter_node.h"

namespace cairn {

std::unique_ptr<TFilterNode> TFilterNode::Clone() const {
  auto copy = std::make_unique<TFilterNode>();
  copy->NodeClass = NodeClass;
  copy->Operator = Operator;
  copy->Level = Level;
  copy->FieldName = FieldName;
  copy->FieldNo = FieldNo;
  copy->Type = Type;
  copy->Size = Size;
  copy->Decimals = Decimals;
  copy->Value = Value;
  copy->IsNull = IsNull;
  copy->PartialLength = PartialLength;
  copy->CaseInsensitive = CaseInsensitive;
  if (Left) copy->Left = Left->Clone();
  if (Right) copy->Right = Right->Clone();
  return copy;
}

}  // namespace cairn
