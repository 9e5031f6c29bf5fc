// TCompiledFilter: a filter's evaluation tree prepared once for testing many
// records, as a record scan does. The common conditions of a log filter
// become direct reads of the stored bytes: a stored date, time or
// whole-number field against a constant of its own type, and the blank test
// of a stored field. Every other node is tested by EvaluateFilter, so the
// result is EvaluateFilter's for every record.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/files/record_layout.h"
#include "engine/filter/filter_node.h"

namespace cairn {

class TCompiledFilter {
 public:
  // `root` and `layout` must outlive the compiled filter.
  TCompiledFilter(const TFilterNode& root, const TRecordLayout& layout);

  bool Test(const uint8_t* record) const { return TestStep(0, record); }
  // How many conditions are tested straight from the stored bytes.
  int DirectTests() const;

 private:
  enum class TKind : uint8_t { kAnd, kOr, kNot, kCompare, kBlank, kGeneric };
  // How a compared field's value is stored.
  enum class TWidth : uint8_t { kI32, kI16, kU16 };
  struct TStep {
    TKind kind = TKind::kGeneric;
    TFilterOperator op = TFilterOperator::kNone;
    TWidth width = TWidth::kI32;
    int left = -1;  // kAnd, kOr, kNot: the operand steps
    int right = -1;
    int offset = 0;  // kCompare, kBlank: the field's flag byte
    int64_t constant = 0;
    const TFilterNode* node = nullptr;  // kGeneric
  };

  int Compile(const TFilterNode& node);
  // The step for a comparison or blank test that reads the stored bytes;
  // false when the node needs the general evaluation.
  bool CompileDirect(const TFilterNode& node, TStep& step) const;
  bool TestStep(int i, const uint8_t* record) const;
  // Step i, with a direct test done in place rather than by a call: a
  // record scan tests a million records.
  bool TestOperand(int i, const uint8_t* record) const;
  static inline bool TestLeaf(const TStep& step, const uint8_t* record);

  const TRecordLayout& layout_;
  std::vector<TStep> steps_;
};

}  // namespace cairn
