/*
 * A recursive-descent parser with one method per grammar level. The tokenizer always holds the
 * current token, and each method consumes its own tokens and leaves the next one current for its
 * caller. Nodes are created through filter_, which writes the buffer from the root only after the
 * whole text has parsed. Two limits are enforced: the number of nodes, and how deeply parentheses
 * nest.
 */
#include "engine/filter/expr_parser.h"

#include "engine/core/exception.h"
#include "engine/core/text.h"

namespace cairn {
namespace {

// No filter with more parse nodes fits in a buffer: every three nodes of a
// tree write at least two nodes of 8 bytes or more. Refusing at this count
// bounds the memory a huge text can take before the size check would fail.
constexpr size_t kMaxParseNodes = 32768;

// Any other token maps to kNone, which tells ParseComparison that the operand stands alone.
TFilterOperator RelationalOperator(TExprToken token) {
  switch (token) {
    case TExprToken::kEqual:
      return TFilterOperator::kEqual;
    case TExprToken::kNotEqual:
      return TFilterOperator::kNotEqual;
    case TExprToken::kGreaterOrEqual:
      return TFilterOperator::kGreaterOrEqual;
    case TExprToken::kLessOrEqual:
      return TFilterOperator::kLessOrEqual;
    case TExprToken::kGreater:
      return TFilterOperator::kGreater;
    case TExprToken::kLess:
      return TFilterOperator::kLess;
    default:
      return TFilterOperator::kNone;
  }
}

}  // namespace

TExprParser::TExprParser(const TFilterFieldList& fields, std::string_view text,
                         TFilterOptions options)
    : filter_(fields, options), tokens_(text) {
  // The first token is read here, because each parse method expects a current token.
  tokens_.Next();
  TExprNode* root = ParseExpression();
  // Parsing stops at the first token that no rule can continue with, so "a = 1 b" stops at b and
  // fails here.
  if (tokens_.Token() != TExprToken::kEnd) {
    throw EDatabaseError("Filter expression incorrectly terminated");
  }
  filter_.GetFilterData(root);
}

TExprNode* TExprParser::ParseExpression() {
  TExprNode* left = ParseConjunction();
  // The loop builds a left-deep tree, so "a OR b OR c" becomes OR(OR(a, b), c). AND binds tighter
  // because each side is parsed as a conjunction.
  while (TokenIsKeyword("OR")) {
    tokens_.Next();
    TExprNode* right = ParseConjunction();
    left = NewNode(TExprNodeKind::kOperator, TFilterOperator::kOr, {}, left, right);
  }
  return left;
}

TExprNode* TExprParser::ParseConjunction() {
  TExprNode* left = ParseNegation();
  while (TokenIsKeyword("AND")) {
    tokens_.Next();
    TExprNode* right = ParseNegation();
    left = NewNode(TExprNodeKind::kOperator, TFilterOperator::kAnd, {}, left, right);
  }
  return left;
}

TExprNode* TExprParser::ParseNegation() {
  // NOT covers one comparison. A keyword in operand position, such as a second NOT, is read by
  // ParseOperand as a field name.
  if (!TokenIsKeyword("NOT")) return ParseComparison();
  tokens_.Next();
  return NewNode(TExprNodeKind::kOperator, TFilterOperator::kNot, {}, ParseComparison());
}

TExprNode* TExprParser::ParseComparison() {
  TExprNode* left = ParseOperand();
  TFilterOperator op = RelationalOperator(tokens_.Token());
  // With no relational operator the operand stands alone, for example a bare field name.
  if (op == TFilterOperator::kNone) return left;
  tokens_.Next();
  TExprNode* right = ParseOperand();
  return NewNode(TExprNodeKind::kOperator, op, {}, left, right);
}

TExprNode* TExprParser::ParseOperand() {
  TExprNode* result = nullptr;
  switch (tokens_.Token()) {
    case TExprToken::kSymbol:
      // The keywords are recognized only as bare symbols, so [True] names a field. NULL gets an
      // empty value, which makes a null constant.
      if (TokenIsKeyword("NULL")) {
        result = NewNode(TExprNodeKind::kConst, TFilterOperator::kNone, {});
      } else if (TokenIsKeyword("True")) {
        result = NewNode(TExprNodeKind::kConst, TFilterOperator::kNone, int64_t{1});
      } else if (TokenIsKeyword("False")) {
        result = NewNode(TExprNodeKind::kConst, TFilterOperator::kNone, int64_t{0});
      } else {
        result = NewNode(TExprNodeKind::kField, TFilterOperator::kNone, tokens_.TokenString());
      }
      break;
    case TExprToken::kName:
      result = NewNode(TExprNodeKind::kField, TFilterOperator::kNone, tokens_.TokenString());
      break;
    case TExprToken::kLiteral:
      result = NewNode(TExprNodeKind::kConst, TFilterOperator::kNone, tokens_.TokenString());
      break;
    case TExprToken::kLParen: {
      // nesting_ counts only parentheses that are open. An exception abandons the whole parse, so
      // an unbalanced count after a throw does no harm.
      if (++nesting_ > kMaxFilterNesting) {
        throw EDatabaseError("Filter expression nested too deeply");
      }
      tokens_.Next();
      result = ParseExpression();
      if (tokens_.Token() != TExprToken::kRParen) {
        // With the text at its end, this reads "')' expected but nothing found".
        throw EDatabaseError("')' expected but " + tokens_.Describe() + " found");
      }
      --nesting_;
      break;
    }
    default:
      throw EDatabaseError("Expression expected but " + tokens_.Describe() + " found");
  }
  // Every branch ends on its last token (the operand itself, or the closing parenthesis), so one
  // Next call moves past it.
  tokens_.Next();
  return result;
}

TExprNode* TExprParser::NewNode(TExprNodeKind kind, TFilterOperator op, TFilterValue value,
                                TExprNode* left, TExprNode* right) {
  // The count is checked before each node is made, so the parse stops at kMaxParseNodes nodes,
  // however long the text is.
  if (filter_.NodeCount() >= kMaxParseNodes) throw EDatabaseError("Filter expression too long");
  return filter_.NewNode(kind, op, std::move(value), left, right);
}

bool TExprParser::TokenIsKeyword(std::string_view keyword) const {
  // Only bare symbols can be keywords; names in brackets and literals never are.
  return tokens_.Token() == TExprToken::kSymbol && EqualsIgnoreCase(tokens_.TokenString(), keyword);
}

}  // namespace cairn
