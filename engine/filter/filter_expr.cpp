/*
 * Builds the filter buffer from the parser's expression tree. GetFilterData clears three areas and
 * calls PutCondition, which recurses over AND, OR and NOT and hands comparisons to PutComparison.
 * Each node is reserved by PutNode before its operands are written, and its operand slots are
 * filled afterwards with SetOperand, once the children's offsets are known. Field names and
 * constant bytes go to a separate literal area through PutLiteral, and the header records where
 * that area starts. CheckSize runs after every growth of either area.
 */
#include "engine/filter/filter_expr.h"

#include <algorithm>
#include <utility>

#include "engine/core/exception.h"
#include "engine/core/format_settings.h"
#include "engine/core/utf8.h"
#include "engine/files/field_types.h"

namespace cairn {
namespace {

[[noreturn]] void IncorrectlyFormed() {
  throw EDatabaseError("Incorrectly formed filter expression");
}

// The operator that keeps a comparison's meaning when its operands swap.
TFilterOperator Mirrored(TFilterOperator op) {
  // For example, 5 < Price becomes Price > 5; = and <> are symmetric and pass unchanged.
  switch (op) {
    case TFilterOperator::kGreater:
      return TFilterOperator::kLess;
    case TFilterOperator::kLess:
      return TFilterOperator::kGreater;
    case TFilterOperator::kGreaterOrEqual:
      return TFilterOperator::kLessOrEqual;
    case TFilterOperator::kLessOrEqual:
      return TFilterOperator::kGreaterOrEqual;
    default:
      return op;
  }
}

}  // namespace

// fields_ is a reference, so the field list must outlive this object.
TFilterExpr::TFilterExpr(const TFilterFieldList& fields, TFilterOptions options)
    : fields_(fields), options_(options) {}

TExprNode* TFilterExpr::NewNode(TExprNodeKind kind, TFilterOperator op, TFilterValue value,
                                TExprNode* left, TExprNode* right) {
  // Nodes live until this object is destroyed; the raw pointers returned and stored as Left and
  // Right depend on that.
  auto node = std::make_unique<TExprNode>();
  node->Kind = kind;
  node->Operator = op;
  node->Value = std::move(value);
  node->Left = left;
  node->Right = right;
  nodes_.push_back(std::move(node));
  return nodes_.back().get();
}

const std::vector<uint8_t>& TFilterExpr::GetFilterData(const TExprNode* root) {
  // Cleared so the buffer can be rebuilt for another root; a reference returned earlier then sees
  // the new contents.
  node_area_.clear();
  literal_area_.clear();
  buffer_.clear();
  PutCondition(root);
  TFilterBufferHeader header;
  // CheckSize has already refused any total above kMaxFilterBufferSize while the areas grew.
  header.TotalSize =
      static_cast<uint16_t>(kFilterHeaderSize + node_area_.size() + literal_area_.size());
  // Layout is header, node area, literal area: a 12-byte node area puts literals at
  // kFilterHeaderSize + 12.
  header.LiteralAreaOffset = static_cast<uint16_t>(kFilterHeaderSize + node_area_.size());
  buffer_.resize(header.TotalSize);
  EncodeFilterBufferHeader(header, buffer_.data());
  std::copy(node_area_.begin(), node_area_.end(), buffer_.begin() + kFilterHeaderSize);
  std::copy(literal_area_.begin(), literal_area_.end(),
            buffer_.begin() + static_cast<ptrdiff_t>(header.LiteralAreaOffset));
  return buffer_;
}

uint16_t TFilterExpr::PutCondition(const TExprNode* node) {
  switch (node->Kind) {
    case TExprNodeKind::kField: {
      // A boolean field standing alone is the test "field is true".
      TFilterField field = FieldOf(node);
      if (field.FieldType != TypeBoolean) {
        throw EDatabaseError("Field '" + field.Name + "' is not of type Boolean");
      }
      // A bare field Active becomes Active = a boolean constant holding kFilterTrue.
      uint16_t result = PutNode(TFilterNodeClass::kBinary, TFilterOperator::kEqual);
      SetOperand(result, 0, PutFieldNode(field));
      TFilterConstant truth;
      truth.DataType = TypeBoolean;
      // Low byte first.
      truth.Data = {static_cast<uint8_t>(kFilterTrue & 0xFF),
                    static_cast<uint8_t>(kFilterTrue >> 8)};
      SetOperand(result, 1, PutConstantNode(truth));
      return result;
    }
    case TExprNodeKind::kConst:
      // A bare constant is no condition.
      IncorrectlyFormed();
    case TExprNodeKind::kOperator:
      break;
  }
  switch (node->Operator) {
    case TFilterOperator::kAnd:
    case TFilterOperator::kOr: {
      uint16_t result = PutNode(TFilterNodeClass::kBinary, node->Operator);
      // The left side is written first, so its nodes take lower offsets than the right side's.
      SetOperand(result, 0, PutCondition(node->Left));
      SetOperand(result, 1, PutCondition(node->Right));
      return result;
    }
    case TFilterOperator::kNot: {
      uint16_t result = PutNode(TFilterNodeClass::kUnary, TFilterOperator::kNot);
      SetOperand(result, 0, PutCondition(node->Left));
      return result;
    }
    default:
      if (IsRelational(node->Operator)) return PutComparison(node);
      IncorrectlyFormed();
  }
}

uint16_t TFilterExpr::PutComparison(const TExprNode* node) {
  TFilterOperator op = node->Operator;
  const TExprNode* left = node->Left;
  const TExprNode* right = node->Right;
  // Puts the field on the left when only the right side is one; two fields or two constants keep
  // their order.
  if (right->Kind == TExprNodeKind::kField && left->Kind != TExprNodeKind::kField) {
    std::swap(left, right);
    op = Mirrored(op);
  }
  // A comparison compares a field with a field or a constant; a condition
  // in an operand's place has no value to compare.
  if (left->Kind == TExprNodeKind::kOperator || right->Kind == TExprNodeKind::kOperator) {
    IncorrectlyFormed();
  }
  // If both sides are constants, the left one's text is taken as a field name, so 'Price' = 5
  // tests field Price.
  TFilterField field = FieldOf(left);
  if (right->Kind == TExprNodeKind::kField) {
    TFilterField other = FieldOf(right);
    uint16_t result = PutNode(TFilterNodeClass::kBinary, op);
    SetOperand(result, 0, PutFieldNode(field));
    SetOperand(result, 1, PutFieldNode(other));
    return result;
  }
  // A NULL constant makes a blank test, with no constant written.
  if (IsNullValue(right->Value)) {
    if (op != TFilterOperator::kEqual && op != TFilterOperator::kNotEqual) {
      throw EDatabaseError("NULL only allowed with '=' and '<>'");
    }
    uint16_t result = PutNode(TFilterNodeClass::kUnary, op == TFilterOperator::kEqual
                                                            ? TFilterOperator::kIsBlank
                                                            : TFilterOperator::kIsNotBlank);
    SetOperand(result, 0, PutFieldNode(field));
    return result;
  }
  const TFormatSettings& settings = TFormatSettings::Process();
  if ((op == TFilterOperator::kEqual || op == TFilterOperator::kNotEqual) &&
      field.FieldType == TypeString) {
    std::string text = FilterValueText(right->Value, settings);
    size_t length = text.size();
    // An empty text skips the compare node and is converted like any other constant below.
    if (length > 0) {
      uint16_t case_flag = options_.Contains(foCaseInsensitive) ? 1 : 0;
      size_t partial = 0;
      if (node->Partial) {
        partial = length;
      } else if (!options_.Contains(foNoPartialCompare) && length > 1 && text.back() == '*') {
        text.pop_back();
        partial = length - 1;
      }
      // A case-sensitive whole-string equality stays an ordinary binary comparison.
      if (case_flag != 0 || partial != 0) {
        // The constant keeps at most 255 bytes and no stored string is
        // longer than 250, so comparing what the constant kept decides as
        // comparing more would.
        partial = std::min(partial, Utf8CutLength(text, kMaxFilterStringLength));
        uint16_t result = PutNode(TFilterNodeClass::kCompare, op);
        SetOperand(result, kCompareCaseOperand, case_flag);
        SetOperand(result, kComparePartialOperand, static_cast<uint16_t>(partial));
        SetOperand(result, kCompareFieldOperand, PutFieldNode(field));
        SetOperand(result, kCompareConstantOperand, PutConstantNode(FilterStringConstant(text)));
        return result;
      }
    }
  }
  uint16_t result = PutNode(TFilterNodeClass::kBinary, op);
  SetOperand(result, 0, PutFieldNode(field));
  SetOperand(result, 1, PutConstantNode(ConvertFilterConstant(field, right->Value, settings)));
  return result;
}

TFilterField TFilterExpr::FieldOf(const TExprNode* node) const {
  // A constant in a field's place is taken as the name of a field.
  std::string name = FilterValueText(node->Value, TFormatSettings::Process());
  std::optional<TFilterField> field = fields_.FindField(name);
  if (!field) throw EDatabaseError("Field '" + name + "' not found");
  if (!field->IsDataField) {
    throw EDatabaseError("Field '" + field->Name + "' cannot be used in a filter expression");
  }
  return *field;
}

uint16_t TFilterExpr::PutFieldNode(const TFilterField& field) {
  uint16_t result = PutNode(TFilterNodeClass::kField, TFilterOperator::kField);
  // The field is written by number, with its name as a zero-terminated literal.
  SetOperand(result, kFieldNumberOperand, static_cast<uint16_t>(field.FieldNo));
  std::vector<uint8_t> name(field.Name.begin(), field.Name.end());
  name.push_back(0);
  SetOperand(result, kFieldNameOperand, PutLiteral(name.data(), name.size()));
  return result;
}

uint16_t TFilterExpr::PutConstantNode(const TFilterConstant& constant) {
  uint16_t result = PutNode(TFilterNodeClass::kConstant, TFilterOperator::kConstant);
  SetOperand(result, kConstantTypeOperand, constant.DataType);
  SetOperand(result, kConstantSizeOperand, static_cast<uint16_t>(constant.Data.size()));
  SetOperand(result, kConstantDataOperand, PutLiteral(constant.Data.data(), constant.Data.size()));
  return result;
}

uint16_t TFilterExpr::PutNode(TFilterNodeClass node_class, TFilterOperator op) {
  size_t offset = node_area_.size();
  // The node's size depends on its class; its operand slots start as zeros.
  node_area_.resize(offset + FilterNodeSize(static_cast<uint32_t>(node_class)), 0);
  // Checked right after each growth, before the offset is narrowed to 16 bits.
  CheckSize();
  StoreFilterNodeHead(node_area_.data() + offset, node_class, op);
  return static_cast<uint16_t>(offset);
}

void TFilterExpr::SetOperand(uint16_t node, int index, uint16_t value) {
  // Takes an offset rather than a pointer because node_area_ may have reallocated since PutNode;
  // data() is read again here.
  StoreFilterNodeOperand(node_area_.data() + node, index, value);
}

uint16_t TFilterExpr::PutLiteral(const uint8_t* bytes, size_t size) {
  size_t offset = literal_area_.size();
  // Literals are appended back to back; the returned offset is relative to the literal area's
  // start.
  literal_area_.insert(literal_area_.end(), bytes, bytes + size);
  CheckSize();
  return static_cast<uint16_t>(offset);
}

// Every offset and the total size are 16-bit fields: a buffer that passes
// 65,535 bytes cannot be written at all, so the filter is refused before an
// offset could wrap.
void TFilterExpr::CheckSize() const {
  if (kFilterHeaderSize + node_area_.size() + literal_area_.size() > kMaxFilterBufferSize) {
    throw EDatabaseError("Filter expression too long");
  }
}

}  // namespace cairn
