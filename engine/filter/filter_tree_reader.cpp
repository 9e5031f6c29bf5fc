/*
 * Checks an expression buffer and builds the evaluation tree from it in one recursive descent. The
 * constructor checks the header and sets up the node and literal areas. Read then decodes a node,
 * checks that it fits the role its parent asks for and reads its operands, while BindField,
 * ReadConstant and ToTableText fill the leaves. Any structural fault raises, so a partial tree is
 * never returned.
 */
#include "engine/filter/filter_tree_reader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/cairn_error.h"
#include "engine/files/field_types.h"

namespace cairn {
namespace {

// What a node must be where it is referenced.
enum class TRole {
  kCondition,  // unary, binary or compare: a result that is true or false
  kOperand,    // field or constant: a value
  kField,
  kConstant,
};

class TFilterTreeReader {
 public:
  TFilterTreeReader(const uint8_t* buffer, size_t size, const TRecordLayout& layout,
                    std::string_view file_name)
      : layout_(layout), file_name_(file_name) {
    // The header cannot be decoded until its bytes are known to be there.
    if (buffer == nullptr || size < kFilterHeaderSize) Invalid();
    TFilterBufferHeader header = DecodeFilterBufferHeader(buffer);
    // The node area must start right after the header, and the literal area must lie between it
    // and the total size, which itself must fit in `size`.
    if (header.Version != kFilterBufferVersion || header.TotalSize > size ||
        header.NodeAreaOffset != kFilterHeaderSize ||
        header.LiteralAreaOffset < header.NodeAreaOffset ||
        header.LiteralAreaOffset > header.TotalSize) {
      Invalid();
    }
    nodes_ = buffer + header.NodeAreaOffset;
    node_area_size_ = header.LiteralAreaOffset - header.NodeAreaOffset;
    literals_ = buffer + header.LiteralAreaOffset;
    literal_area_size_ = header.TotalSize - header.LiteralAreaOffset;
    // There is one flag for each byte offset of the node area, because operands are given as
    // offsets.
    visited_.assign(node_area_size_, false);
  }

  // The root sits at offset 0, and a parent of -1 lets it pass the check that an operand follows
  // its parent.
  std::unique_ptr<TFilterNode> ReadRoot() { return Read(0, -1, TRole::kCondition); }

 private:
  [[noreturn]] void Invalid() const { RaiseError(kErrInvalidFilterExpression, file_name_); }

  // Operands follow their parent, and each node belongs to one parent: the
  // walk ends and visits every node once, whatever the buffer holds.
  std::unique_ptr<TFilterNode> Read(size_t offset, long parent, TRole role) {
    // Example: a NOT at offset 20 whose operand points to 8, or to 20 itself, is rejected here.
    if (static_cast<long>(offset) <= parent || offset + kFilterNodeFixedSize > node_area_size_ ||
        visited_[offset]) {
      Invalid();
    }
    visited_[offset] = true;
    const uint8_t* at = nodes_ + offset;
    uint32_t node_class = FilterNodeClassAt(at);
    // A class with no operand count is unknown, and the node's full size, operands included, must
    // also fit.
    if (FilterOperandCount(node_class) == 0 ||
        offset + FilterNodeSize(node_class) > node_area_size_) {
      Invalid();
    }
    auto node = std::make_unique<TFilterNode>();
    node->NodeClass = static_cast<TFilterNodeClass>(node_class);
    node->Operator = static_cast<TFilterOperator>(FilterNodeOperatorAt(at));
    // Conditions must be inner nodes and operands must be leaves, while a compare node's slots
    // must hold exactly a field and a constant.
    bool fits = role == TRole::kCondition ? !node->IsLeaf()
                : role == TRole::kOperand ? node->IsLeaf()
                : role == TRole::kField   ? node->NodeClass == TFilterNodeClass::kField
                                          : node->NodeClass == TFilterNodeClass::kConstant;
    if (!fits) Invalid();
    long self = static_cast<long>(offset);
    auto operand = [&](int index, TRole operand_role) {
      return Read(FilterNodeOperandAt(at, index), self, operand_role);
    };
    TFilterOperator op = node->Operator;
    switch (node->NodeClass) {
      case TFilterNodeClass::kUnary:
        if (op == TFilterOperator::kIsBlank || op == TFilterOperator::kIsNotBlank) {
          node->Left = operand(0, TRole::kOperand);
        } else if (op == TFilterOperator::kNot) {
          node->Left = operand(0, TRole::kCondition);
        } else {
          Invalid();
        }
        break;
      case TFilterNodeClass::kBinary:
        if (IsRelational(op)) {
          node->Left = operand(0, TRole::kOperand);
          node->Right = operand(1, TRole::kOperand);
          // String constants on either side are converted to table text; a relational node has no
          // partial length.
          ToTableText(*node->Left, nullptr);
          ToTableText(*node->Right, nullptr);
        } else if (op == TFilterOperator::kAnd || op == TFilterOperator::kOr) {
          node->Left = operand(0, TRole::kCondition);
          node->Right = operand(1, TRole::kCondition);
        } else {
          Invalid();
        }
        break;
      case TFilterNodeClass::kCompare:
        if (op != TFilterOperator::kEqual && op != TFilterOperator::kNotEqual) Invalid();
        // Any nonzero case operand means case-insensitive, and only the low byte of the partial
        // operand is kept.
        node->CaseInsensitive = FilterNodeOperandAt(at, kCompareCaseOperand) != 0;
        node->PartialLength =
            static_cast<uint8_t>(FilterNodeOperandAt(at, kComparePartialOperand) & 0xFF);
        node->Left = operand(kCompareFieldOperand, TRole::kField);
        node->Right = operand(kCompareConstantOperand, TRole::kConstant);
        // The conversion runs after PartialLength is read, so the length can be rescaled to the
        // stored bytes.
        ToTableText(*node->Right, &node->PartialLength);
        break;
      case TFilterNodeClass::kField:
        if (op != TFilterOperator::kField) Invalid();
        BindField(*node, FilterNodeOperandAt(at, kFieldNameOperand));
        break;
      case TFilterNodeClass::kConstant:
        if (op != TFilterOperator::kConstant) Invalid();
        ReadConstant(*node, FilterNodeOperandAt(at, kConstantTypeOperand),
                     FilterNodeOperandAt(at, kConstantSizeOperand),
                     FilterNodeOperandAt(at, kConstantDataOperand));
        break;
    }
    return node;
  }

  void BindField(TFilterNode& node, size_t name_offset) {
    if (name_offset >= literal_area_size_) Invalid();
    const uint8_t* begin = literals_ + name_offset;
    const uint8_t* end = literals_ + literal_area_size_;
    const uint8_t* zero = std::find(begin, end, uint8_t{0});
    // The name must end with a zero inside the literal area.
    if (zero == end) Invalid();
    node.FieldName.assign(reinterpret_cast<const char*>(begin), static_cast<size_t>(zero - begin));
    node.FieldNo = layout_.FindField(node.FieldName);
    // An unknown name raises the invalid-field error with the name, not the invalid-expression
    // error.
    if (node.FieldNo == 0) RaiseError(kErrInvalidField, file_name_, node.FieldName);
    const TFieldDescriptor& field = layout_.Field(node.FieldNo);
    node.Type = field.FieldType;
    node.Size = field.PhysSize;
    node.Decimals = field.PhysDecimals;
  }

  // The size is read whole: a 255-character string constant is 256 bytes,
  // which its low 8 bits would turn into 0.
  void ReadConstant(TFilterNode& node, uint16_t type, uint16_t size, size_t data_offset) {
    if (size > kFilterValueSize || data_offset + size > literal_area_size_) Invalid();
    node.Type = static_cast<uint8_t>(type & 0xFF);
    node.Size = size;
    // A string of size 1 holds only its terminator, so its Value stays all zeros and IsNull marks
    // it.
    if (node.Type == TypeString && size == 1) {
      node.IsNull = true;  // the empty string; stored strings are never empty
      return;
    }
    std::memcpy(node.Value.data(), literals_ + data_offset, size);
  }

  // Filter texts are UTF-8; a table with a locale holds its strings in the
  // locale's code page, so its string constants are converted once here. A
  // partial length, which counts bytes of the constant, follows the
  // conversion of the part it covers.
  void ToTableText(TFilterNode& node, uint8_t* partial_length) const {
    const TTableLocale* locale = layout_.Locale();
    // Field nodes, non-string constants and the null string are left as they were read.
    if (locale == nullptr || node.NodeClass != TFilterNodeClass::kConstant ||
        node.Type != TypeString || node.IsNull) {
      return;
    }
    const char* value = reinterpret_cast<const char*>(node.Value.data());
    // strnlen stops at Size, so a constant with no zero in its data is still bounded.
    std::string_view text(value, strnlen(value, node.Size));
    std::string stored = locale->FromUtf8(text);
    // The result is cut to what CutLength allows within 255 bytes, which leaves room for the
    // terminator.
    stored.resize(locale->CutLength(stored, kFilterValueSize - 1));
    if (partial_length != nullptr && *partial_length != 0) {
      // Example: with a code page that stores ä in one byte, a partial length of 3 over UTF-8 "äb"
      // becomes 2.
      std::string part = locale->FromUtf8(text.substr(0, *partial_length));
      *partial_length = static_cast<uint8_t>(std::min(part.size(), stored.size()));
    }
    // Zero-filling first keeps every byte past the new Size at zero.
    node.Value.fill(0);
    std::memcpy(node.Value.data(), stored.data(), stored.size());
    node.Size = static_cast<uint16_t>(stored.size() + 1);
  }

  const TRecordLayout& layout_;
  std::string_view file_name_;
  const uint8_t* nodes_ = nullptr;
  size_t node_area_size_ = 0;
  const uint8_t* literals_ = nullptr;
  size_t literal_area_size_ = 0;
  std::vector<bool> visited_;
};

}  // namespace

std::unique_ptr<TFilterNode> ReadFilterTree(const uint8_t* buffer, size_t size,
                                            const TRecordLayout& layout,
                                            std::string_view file_name) {
  return TFilterTreeReader(buffer, size, layout, file_name).ReadRoot();
}

}  // namespace cairn
