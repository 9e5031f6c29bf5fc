// TFilterExpr: owns the nodes of one filter tree and writes the expression
// buffer from it, resolving names against the table's fields and converting
// each constant to the storage form of the field it is compared with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/filter_options.h"
#include "engine/filter/expr_node.h"
#include "engine/filter/filter_constant.h"
#include "engine/filter/filter_fields.h"

namespace cairn {

class TFilterExpr {
 public:
  // Constants are converted with TFormatSettings::Process().
  TFilterExpr(const TFilterFieldList& fields, TFilterOptions options);
  TFilterExpr(const TFilterExpr&) = delete;
  TFilterExpr& operator=(const TFilterExpr&) = delete;

  TFilterOptions Options() const { return options_; }

  // A new node owned by this object.
  TExprNode* NewNode(TExprNodeKind kind, TFilterOperator op, TFilterValue value, TExprNode* left,
                     TExprNode* right);
  size_t NodeCount() const { return nodes_.size(); }

  // Writes the buffer for the tree under `root` (the whole filter, a
  // condition) and returns it. Raises EDatabaseError with the parser's
  // messages, "Field '%s' not found" for an unknown name, "Filter expression
  // too long" when the buffer would pass 65,535 bytes, and the conversion
  // errors of ConvertFilterConstant.
  const std::vector<uint8_t>& GetFilterData(const TExprNode* root);
  const std::vector<uint8_t>& FilterData() const { return buffer_; }

 private:
  uint16_t PutCondition(const TExprNode* node);
  uint16_t PutComparison(const TExprNode* node);
  uint16_t PutFieldNode(const TFilterField& field);
  uint16_t PutConstantNode(const TFilterConstant& constant);
  // Reserves a node; its operands are set once they are written.
  uint16_t PutNode(TFilterNodeClass node_class, TFilterOperator op);
  void SetOperand(uint16_t node, int index, uint16_t value);
  uint16_t PutLiteral(const uint8_t* bytes, size_t size);
  void CheckSize() const;
  TFilterField FieldOf(const TExprNode* node) const;

  const TFilterFieldList& fields_;
  TFilterOptions options_;
  std::vector<std::unique_ptr<TExprNode>> nodes_;
  std::vector<uint8_t> node_area_;
  std::vector<uint8_t> literal_area_;
  std::vector<uint8_t> buffer_;
};

}  // namespace cairn
