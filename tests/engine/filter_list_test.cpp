/*
 * Checks TFilterList, which holds a cursor's filters under handles. Each filter comes from a
 * parsed buffer or a callback, and levels are computed on Add with the finder given. Filters start
 * inactive. PassesActive requires every active filter to pass, and with none active every record
 * passes. AddCopy puts a filter into another list, keeping its active state and recomputing its
 * levels.
 */
#include "engine/filter/filter_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/cairn_error.h"
#include "engine/core/file_session.h"
#include "engine/filter/expr_parser.h"
#include "tests/engine/filter_test_support.h"

namespace cairn {
namespace {

using namespace filter_test;

class FilterListTest : public ::testing::Test {
 protected:
  FilterListTest() {
    priority_3_ = RecordWithPriority(3);
    priority_5_ = RecordWithPriority(5);
  }

  // The smallint is written as two little-endian bytes, so this suits only priorities from 0 to
  // 255.
  TBytes RecordWithPriority(int priority) {
    TBytes record(static_cast<size_t>(layout_.RecordSize()), 0);
    uint8_t value[2] = {static_cast<uint8_t>(priority), 0};
    layout_.SetField(record.data(), kPriority, value);
    return record;
  }

  TFilterHandle AddText(const std::string& text) {
    TExprParser parser(fields_, text, {});
    TFilterHandle handle = 0;
    EXPECT_EQ(list_.Add(parser.FilterData().data(), parser.DataSize(), nullptr, no_index_, &handle),
              0);
    return handle;
  }

  TEngineScope engine_;
  TRecordLayout layout_ = FixtureLayout();
  TLayoutFieldList fields_{layout_};
  TFilterList list_{layout_, "/data/log.DAT"};
  // This finder reports no index for any field, so filters added with it get no index levels.
  TIndexFinder no_index_ = [](int, TIndexCaseRule) { return false; };
  TBytes priority_3_;
  TBytes priority_5_;
};

// Once the list is full, both a parsed Add and a callback Add raise ECairnEngineError, and the
// count stays at the limit. Dropping one filter frees a slot for a new one.
TEST_F(FilterListTest, HoldsAtMost128Filters) {
  std::vector<TFilterHandle> handles;
  for (size_t i = 0; i < kMaxCursorFilters; ++i)
    handles.push_back(AddText("[Priority] = 3"));
  try {
    AddText("[Priority] = 3");
    ADD_FAILURE() << "nothing raised";
  } catch (const ECairnEngineError& e) {
    EXPECT_EQ(e.Message(),
              "Cairn Engine Error # 9482 Too many filters defined for data file /data/log.DAT");
  }
  TFilterHandle handle = 0;
  EXPECT_THROW(Check(list_.Add(
                   nullptr, 0, [](const uint8_t*, int32_t) { return true; }, no_index_, &handle)),
               ECairnEngineError);
  EXPECT_EQ(list_.Count(), kMaxCursorFilters);
  EXPECT_EQ(list_.Drop(handles[5]), 0);
  EXPECT_NE(AddText("[Priority] = 3"), 0u);
}

TEST_F(FilterListTest, UnknownHandlesAndMissingExpressionsAreStatuses) {
  TFilterHandle handle = 99;
  // A null buffer without a callback is a returned status, not an exception; the handle is left
  // untouched and nothing is added.
  EXPECT_EQ(list_.Add(nullptr, 0, nullptr, no_index_, &handle), kErrInvalidFilterExpression);
  EXPECT_EQ(handle, 99u);
  EXPECT_EQ(list_.Count(), 0u);
  TFilterHandle first = AddText("[Priority] = 3");
  EXPECT_EQ(list_.Activate(first + 1), kErrInvalidFilterHandle);
  EXPECT_EQ(list_.Deactivate(first + 1), kErrInvalidFilterHandle);
  EXPECT_EQ(list_.Drop(first + 1), kErrInvalidFilterHandle);
  EXPECT_EQ(list_.Drop(first), 0);
  // A dropped filter's handle is never handed out again.
  TFilterHandle second = AddText("[Priority] = 3");
  EXPECT_NE(second, first);
  EXPECT_EQ(list_.Activate(first), kErrInvalidFilterHandle);
  EXPECT_EQ(list_.Find(first), nullptr);
  EXPECT_NE(list_.Find(second), nullptr);
}

// The callback rejects record 2 whatever the record holds, and it is added inactive as well.
TEST_F(FilterListTest, RecordsPassEveryActiveFilter) {
  TFilterHandle is_3 = AddText("[Priority] = 3");
  TFilterHandle callback = 0;
  ASSERT_EQ(list_.Add(
                nullptr, 0,
                [](const uint8_t* record, int32_t record_no) {
                  return record != nullptr && record_no != 2;
                },
                no_index_, &callback),
            0);
  EXPECT_FALSE(list_.AnyActive());
  EXPECT_TRUE(list_.PassesActive(priority_5_.data(), 2));
  EXPECT_EQ(list_.Activate(is_3), 0);
  EXPECT_TRUE(list_.AnyActive());
  EXPECT_TRUE(list_.PassesActive(priority_3_.data(), 2));
  EXPECT_FALSE(list_.PassesActive(priority_5_.data(), 1));
  EXPECT_EQ(list_.Activate(callback), 0);
  // With both filters active, record 2 fails through the callback even though its priority is 3.
  EXPECT_FALSE(list_.PassesActive(priority_3_.data(), 2));
  EXPECT_TRUE(list_.PassesActive(priority_3_.data(), 1));
  EXPECT_EQ(list_.Deactivate(is_3), 0);
  // With only the callback active, record 1 passes whatever its priority.
  EXPECT_TRUE(list_.PassesActive(priority_5_.data(), 1));
}

// Levels are computed when a filter is added, with the cursor's indexes.
TEST_F(FilterListTest, AddComputesLevelsAndCopiesKeepTheActiveState) {
  TExprParser parser(fields_, "[Title] = 'x' and [Priority] = 3", {});
  // The finder reports an index only on Priority, so the AND is mixed and its Priority comparison
  // moves to the left.
  TIndexFinder priority_index = [](int field_no, TIndexCaseRule) { return field_no == kPriority; };
  TFilterHandle handle = 0;
  ASSERT_EQ(
      list_.Add(parser.FilterData().data(), parser.DataSize(), nullptr, priority_index, &handle),
      0);
  TFilter* filter = list_.Find(handle);
  EXPECT_EQ(filter->Level(), kLevelMixed);
  EXPECT_EQ(filter->Root()->Left->Left->FieldName, "Priority");
  ASSERT_EQ(list_.Activate(handle), 0);

  TFilterList second(layout_, "/data/log.DAT");
  TFilterHandle copy = second.AddCopy(*filter, no_index_);
  EXPECT_TRUE(second.Find(copy)->Active());
  // The copy's levels come from the second list's no-index finder, so it drops to kLevelScan while
  // keeping its active flag.
  EXPECT_EQ(second.Find(copy)->Level(), kLevelScan);
  EXPECT_EQ(list_.Drop(handle), 0);
  // The copy still works after the original is dropped; it rejects this record because Title is
  // not set there.
  EXPECT_FALSE(second.PassesActive(priority_3_.data(), 1));  // Title is null
}

}  // namespace
}  // namespace cairn
