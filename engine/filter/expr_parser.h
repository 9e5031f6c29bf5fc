// TExprParser: turns a filter text into an expression buffer.
//
//   expression  = conjunction { OR conjunction }
//   conjunction = negation { AND negation }
//   negation    = [ NOT ] comparison
//   comparison  = operand [ relop operand ]
//   operand     = NULL | TRUE | FALSE | symbol | [name] | literal
//               | "(" expression ")"
//
// Keywords are bare words compared ignoring case; a name in brackets is never
// a keyword. AND and OR join from left to right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/filter/expr_tokenizer.h"
#include "engine/filter/filter_expr.h"

namespace cairn {

// Parentheses nest at most this deep; deeper texts are refused with
// "Filter expression nested too deeply" instead of exhausting the stack.
inline constexpr int kMaxFilterNesting = 256;

class TExprParser {
 public:
  // Parses `text` against `fields` and writes the buffer. Raises
  // EDatabaseError with the parser's messages (and "Field '%s' not found"),
  // EConvertError for a constant that is no value of its field's type.
  TExprParser(const TFilterFieldList& fields, std::string_view text, TFilterOptions options);

  // The buffer; it lives as long as the parser.
  const std::vector<uint8_t>& FilterData() const { return filter_.FilterData(); }
  size_t DataSize() const { return FilterData().size(); }

 private:
  TExprNode* ParseExpression();
  TExprNode* ParseConjunction();
  TExprNode* ParseNegation();
  TExprNode* ParseComparison();
  TExprNode* ParseOperand();
  TExprNode* NewNode(TExprNodeKind kind, TFilterOperator op, TFilterValue value,
                     TExprNode* left = nullptr, TExprNode* right = nullptr);
  bool TokenIsKeyword(std::string_view keyword) const;

  TFilterExpr filter_;
  TExprTokenizer tokens_;
  int nesting_ = 0;
};

}  // namespace cairn
