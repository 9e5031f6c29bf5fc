/*
 * Gives each filter node an index-use level. LevelOf judges one node and calls ComputeFilterLevels
 * on its operands, which stores their levels first. Only the finder callback says which fields
 * have a usable index. AND operands may be swapped in place, so operand order is settled only
 * after levelling.
 */
#include "engine/filter/filter_level.h"

#include <utility>

#include "engine/files/field_types.h"

namespace cairn {
namespace {

bool IsFieldNode(const TFilterNode* node) {
  return node != nullptr && node->NodeClass == TFilterNodeClass::kField;
}

bool IsConstantNode(const TFilterNode* node) {
  return node != nullptr && node->NodeClass == TFilterNodeClass::kConstant;
}

// Leaves keep level 2, which every node starts with.
uint8_t LevelOf(TFilterNode& node, const TIndexFinder& finder) {
  TFilterOperator op = node.Operator;
  switch (node.NodeClass) {
    case TFilterNodeClass::kUnary:
      // NOT takes its operand's level; blank tests accept any index on the field.
      if (op == TFilterOperator::kNot) return ComputeFilterLevels(*node.Left, finder);
      return IsFieldNode(node.Left.get()) && finder(node.Left->FieldNo, TIndexCaseRule::kAny)
                 ? kLevelIndexed
                 : kLevelScan;
    case TFilterNodeClass::kBinary: {
      if (op == TFilterOperator::kAnd || op == TFilterOperator::kOr) {
        // Both sides are levelled before OR is judged, so every node below it gets a level.
        uint8_t left = ComputeFilterLevels(*node.Left, finder);
        uint8_t right = ComputeFilterLevels(*node.Right, finder);
        if (op == TFilterOperator::kOr) {
          return left == kLevelIndexed && right == kLevelIndexed ? kLevelIndexed : kLevelScan;
        }
        // Example: levels 2 and 0 are swapped, which puts the indexed side on the left, and the
        // AND gets 1.
        if (left > right) std::swap(node.Left, node.Right);
        if (left == kLevelIndexed && right == kLevelIndexed) return kLevelIndexed;
        if (left == kLevelScan && right == kLevelScan) return kLevelScan;
        return kLevelMixed;
      }
      // A constant on the left, or two fields, always scans.
      if (!IsFieldNode(node.Left.get()) || !IsConstantNode(node.Right.get())) return kLevelScan;
      TIndexCaseRule rule =
          node.Left->Type == TypeString ? TIndexCaseRule::kCaseSensitive : TIndexCaseRule::kAny;
      return finder(node.Left->FieldNo, rule) ? kLevelIndexed : kLevelScan;
    }
    case TFilterNodeClass::kCompare: {
      if (!IsFieldNode(node.Left.get())) return kLevelScan;
      TIndexCaseRule rule =
          node.CaseInsensitive ? TIndexCaseRule::kCaseInsensitive : TIndexCaseRule::kCaseSensitive;
      return finder(node.Left->FieldNo, rule) ? kLevelIndexed : kLevelScan;
    }
    case TFilterNodeClass::kField:
    case TFilterNodeClass::kConstant:
      break;
  }
  return kLevelScan;
}

}  // namespace

uint8_t ComputeFilterLevels(TFilterNode& node, const TIndexFinder& finder) {
  node.Level = LevelOf(node, finder);
  return node.Level;
}

}  // namespace cairn
