/*
 * Turns locate keys into an expression buffer. Each key becomes field = value, the equalities are
 * joined by AND, and the filter builder encodes the tree with the requested case option.
 */
#include "engine/filter/locate_filter.h"

#include "engine/core/exception.h"
#include "engine/filter/filter_expr.h"

namespace cairn {

std::vector<uint8_t> BuildLocateFilter(const TFilterFieldList& fields,
                                       const std::vector<TLocateKey>& keys, bool case_insensitive,
                                       bool partial_key) {
  if (keys.empty()) throw EDatabaseError("Incorrectly formed filter expression");
  // The options start with partial comparison off and add case insensitivity on request.
  TFilterOptions options = foNoPartialCompare;
  if (case_insensitive) options.Include(foCaseInsensitive);
  TFilterExpr filter(fields, options);
  TExprNode* root = nullptr;
  TExprNode* last = nullptr;
  for (const TLocateKey& key : keys) {
    TExprNode* field = filter.NewNode(TExprNodeKind::kField, TFilterOperator::kNone, key.FieldName,
                                      nullptr, nullptr);
    TExprNode* value =
        filter.NewNode(TExprNodeKind::kConst, TFilterOperator::kNone, key.Value, nullptr, nullptr);
    last = filter.NewNode(TExprNodeKind::kOperator, TFilterOperator::kEqual, {}, field, value);
    // Keys chain left-deep: three keys give ((k1 = v1 AND k2 = v2) AND k3 = v3).
    root = root == nullptr
               ? last
               : filter.NewNode(TExprNodeKind::kOperator, TFilterOperator::kAnd, {}, root, last);
  }
  // Only the last equality has its Partial flag set here.
  last->Partial = partial_key;
  return filter.GetFilterData(root);
}

}  // namespace cairn
