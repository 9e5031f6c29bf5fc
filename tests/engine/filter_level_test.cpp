/*
 * Checks ComputeLevels, which gives each node of a filter tree a level from its leaves up and may
 * swap the operands of AND. A fake index finder answers from a list of (first field, ignores case)
 * pairs and logs every query it gets. Dump prints the tree with each node's level so that whole
 * trees can be compared as strings. Later tests check which case rule the finder is asked with,
 * and that swapping operands does not change which records pass.
 */
#include "engine/filter/filter_level.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/filter/expr_parser.h"
#include "engine/filter/filter.h"
#include "tests/engine/filter_test_support.h"

namespace cairn {
namespace {

using namespace filter_test;

// The cursor's indexes as the level computation sees them: the first field
// of each and whether it ignores case.
struct TFakeIndex {
  int first_field;
  bool case_insensitive;
};

// Finder's lambda captures this, so the fake must outlive every finder it returns. calls_ records
// each query in the order made.
class TFakeIndexFinder {
 public:
  explicit TFakeIndexFinder(std::vector<TFakeIndex> indexes) : indexes_(std::move(indexes)) {}

  TIndexFinder Finder() {
    return [this](int field_no, TIndexCaseRule rule) {
      calls_.emplace_back(field_no, rule);
      for (const TFakeIndex& index : indexes_) {
        if (index.first_field != field_no) continue;
        // A kAny query accepts any index whose first field matches. Otherwise the index's case
        // flag must agree with the rule asked for.
        if (rule == TIndexCaseRule::kAny ||
            index.case_insensitive == (rule == TIndexCaseRule::kCaseInsensitive)) {
          return true;
        }
      }
      return false;
    };
  }
  const std::vector<std::pair<int, TIndexCaseRule>>& Calls() const { return calls_; }

 private:
  std::vector<TFakeIndex> indexes_;
  std::vector<std::pair<int, TIndexCaseRule>> calls_;
};

const char* OperatorName(const TFilterNode& node) {
  switch (node.Operator) {
    case TFilterOperator::kIsBlank:
      return "blank";
    case TFilterOperator::kIsNotBlank:
      return "notblank";
    case TFilterOperator::kEqual:
      // The "cmp" prefix marks kCompare nodes. The cases show these for case-insensitive and
      // partial equality, where plain equality prints "=".
      return node.NodeClass == TFilterNodeClass::kCompare ? "cmp=" : "=";
    case TFilterOperator::kNotEqual:
      return node.NodeClass == TFilterNodeClass::kCompare ? "cmp<>" : "<>";
    case TFilterOperator::kGreater:
      return ">";
    case TFilterOperator::kLess:
      return "<";
    case TFilterOperator::kGreaterOrEqual:
      return ">=";
    case TFilterOperator::kLessOrEqual:
      return "<=";
    case TFilterOperator::kNot:
      return "not";
    case TFilterOperator::kAnd:
      return "and";
    case TFilterOperator::kOr:
      return "or";
    default:
      return "?";
  }
}

// The tree with each condition's level, e.g. "and0(<=0[Remind date],...)".
std::string Dump(const TFilterNode& node) {
  std::string text = OperatorName(node) + std::to_string(node.Level);
  if (node.Operator == TFilterOperator::kAnd || node.Operator == TFilterOperator::kOr) {
    return text + "(" + Dump(*node.Left) + "," + Dump(*node.Right) + ")";
  }
  if (node.Operator == TFilterOperator::kNot) return text + "(" + Dump(*node.Left) + ")";
  return text + "[" + node.Left->FieldName + "]";
}

class FilterLevelTest : public ::testing::Test {
 protected:
  std::unique_ptr<TFilter> Compile(const std::string& text, TFilterOptions options = {}) {
    TExprParser parser(fields_, text, options);
    return TFilter::FromBuffer(parser.FilterData().data(), parser.DataSize(), layout_, "/d/l.DAT");
  }

  TRecordLayout layout_ = FixtureLayout();
  // fields_ is declared after layout_ and is built from it, so the member order matters here.
  TLayoutFieldList fields_{layout_};
  // Indexes on Remind date, Priority (any case) and User (ignoring case).
  TFakeIndexFinder indexes_{{{kRemindDate, false}, {kPriority, false}, {kUser, true}}};
};

// For example, "[Title] = 'x' and [Remind date] = null" has no index for Title (level 2) and one
// for Remind date (level 0). The AND gets 1 and moves the level-0 operand to the left. An OR of 0
// and 2 gets 2, while an OR of two 0s stays 0. Comparing two fields gives 2 even when the field is
// indexed.
TEST_F(FilterLevelTest, LevelsComeFromTheLeavesUp) {
  struct Case {
    const char* text;
    TFilterOptions options;
    const char* levels;
  } cases[] = {
      {"[Remind date] <= '12/31/2001' and [Remind date] <> null",
       {},
       "and0(<=0[Remind date],notblank0[Remind date])"},
      {"[Title] = 'x' and [Date] = null", {}, "and2(=2[Title],blank2[Date])"},
      // The operand indexes serve goes left.
      {"[Title] = 'x' and [Remind date] = null", {}, "and1(blank0[Remind date],=2[Title])"},
      {"[Remind date] = null and [Title] = 'x'", {}, "and1(blank0[Remind date],=2[Title])"},
      {"([Title] = 'x' and [Priority] = 1) and [Remind date] = null",
       {},
       "and1(blank0[Remind date],and1(=0[Priority],=2[Title]))"},
      {"[Remind date] = null or [Title] = 'x'", {}, "or2(blank0[Remind date],=2[Title])"},
      {"[Remind date] = null or [Priority] > 3", {}, "or0(blank0[Remind date],>0[Priority])"},
      {"not ([Remind date] = null)", {}, "not0(blank0[Remind date])"},
      {"not ([Title] = 'x' and [Remind date] = null)",
       {},
       "not1(and1(blank0[Remind date],=2[Title]))"},
      // Two fields compared are read record by record.
      {"[Remind date] = [Date]", {}, "=2[Remind date]"},
      // The index on User ignores case: it serves case-insensitive equality
      // only.
      {"[User] = 'ann'", foCaseInsensitive, "cmp=0[User]"},
      {"[User] <> 'ann'", foCaseInsensitive, "cmp<>0[User]"},
      {"[User] = 'ann'", {}, "=2[User]"},
      {"[User] = 'an*'", {}, "cmp=2[User]"},
      {"[User] > 'ann'", foCaseInsensitive, ">2[User]"},
      {"[User] = null", {}, "blank0[User]"},
      {"[Flag]", {}, "=2[Flag]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto filter = Compile(c.text, c.options);
    filter->ComputeLevels(indexes_.Finder());
    EXPECT_EQ(Dump(*filter->Root()), c.levels);
    // The filter's own level is the root node's level.
    EXPECT_EQ(filter->Level(), filter->Root()->Level);
  }
}

// Each text has a single test, so the finder is asked exactly once. Ordering on User asks for a
// case-sensitive index even with foCaseInsensitive, while blank tests and non-string fields ask
// kAny.
TEST_F(FilterLevelTest, FinderIsAskedWithTheTestsCaseRule) {
  struct Case {
    const char* text;
    TFilterOptions options;
    int field;
    TIndexCaseRule rule;
  } cases[] = {
      {"[User] = 'ann'", foCaseInsensitive, kUser, TIndexCaseRule::kCaseInsensitive},
      {"[User] = 'an*'", {}, kUser, TIndexCaseRule::kCaseSensitive},
      {"[User] >= 'ann'", foCaseInsensitive, kUser, TIndexCaseRule::kCaseSensitive},
      {"[User] <> null", {}, kUser, TIndexCaseRule::kAny},
      {"[Date] < '1/1/2001'", {}, kDate, TIndexCaseRule::kAny},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TFakeIndexFinder finder({});
    Compile(c.text, c.options)->ComputeLevels(finder.Finder());
    ASSERT_EQ(finder.Calls().size(), 1u);
    EXPECT_EQ(finder.Calls()[0].first, c.field);
    EXPECT_EQ(finder.Calls()[0].second, c.rule);
  }
}

// Exchanging AND's operands changes which one is evaluated first, not what
// passes.
TEST_F(FilterLevelTest, ExchangedOperandsPassTheSameRecords) {
  TBytes value(layout_.Field(kTitle).PhysSize, 0);
  std::vector<TBytes> records;
  for (const char* title : {"x", "y", ""}) {
    TBytes record(static_cast<size_t>(layout_.RecordSize()), 0);
    std::copy(title, title + std::strlen(title), value.begin());
    layout_.SetField(record.data(), kTitle, value.data());
    records.push_back(record);
  }
  // No record sets Remind date, so the blank test passes for every record and Title <> 'x' alone
  // decides the result.
  auto filter = Compile("[Title] <> 'x' and [Remind date] = null");
  std::string before;
  for (const TBytes& r : records)
    before += filter->Test(r.data(), 1) ? '1' : '0';
  filter->ComputeLevels(indexes_.Finder());
  // After ComputeLevels the blank test is the left operand and is evaluated first.
  ASSERT_EQ(filter->Root()->Left->Operator, TFilterOperator::kIsBlank);
  std::string after;
  for (const TBytes& r : records)
    after += filter->Test(r.data(), 1) ? '1' : '0';
  EXPECT_EQ(before, "011");
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace cairn
