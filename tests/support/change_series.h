// A series of changes on a sample table, for the tests that cut it short at
// every point (a torn write, a power cut): inserts that append and reuse
// slots, memos that grow, shrink and vanish, and deletes, as a day's work on
// a log brings them, with the model of what the table holds after each.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/files/data_file.h"

namespace cairn::testing {

// Code -> memo of the live records.
using TSampleContent = std::map<int32_t, std::string>;

struct TSampleChange {
  char kind = 0;  // 'I' insert, 'M' new memo, 'D' delete; 0 none
  int32_t code = 0;
  size_t memo_length = 0;
};

class TChangeSeries {
 public:
  // Makes the table at `path` with four records, and the model to match.
  void MakeBase(const std::string& path);
  // Applies the changes through `table` (open) until one raises or
  // `stopped()` tells that the writes stopped reaching the files; returns
  // that change (kind 0 when the series ran to its end). The model follows
  // every change that returned before.
  TSampleChange Apply(TDataFile& table, const std::function<bool()>& stopped);
  const TSampleContent& Model() const { return model_; }
  // Whether `found` holds the model with `cut` (the change the series was
  // cut short in) made whole or not at all; `made` tells which.
  ::testing::AssertionResult WholeOrNone(const TSampleContent& found, const TSampleChange& cut,
                                         bool* made) const;

 private:
  TSampleContent model_;
  std::map<int32_t, int32_t> numbers_;  // Code -> physical record number
};

// The live records of the table at `path`, read by a cursor of its own.
TSampleContent ReadSampleContent(const std::string& path);

}  // namespace cairn::testing
