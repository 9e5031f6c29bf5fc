// libFuzzer target for the filter language. The first input byte holds the
// filter options (bits 0 and 1) and the mode (bit 7); the rest is either a
// filter text parsed against the fixture table (bit 7 clear) or an
// expression buffer handed straight to the record filter (bit 7 set).
//
// A text must end either in a buffer that converts into a filter, which is
// then evaluated, or in one of the errors the filter language raises:
// EDatabaseError (ECairnEngineError included) or EConvertError, with a
// message. A raw buffer must convert or be refused with 10051 or 9985.
// Anything else (another exception, a sanitizer report, a hang) is a bug.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/core/exception.h"
#include "engine/core/file_session.h"
#include "engine/filter/expr_parser.h"
#include "engine/filter/filter.h"
#include "engine/filter/filter_buffer.h"
#include "tests/engine/filter_fixture.h"

namespace {

using namespace cairn;
using namespace cairn::filter_test;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "filter fuzz: %s\n", what);
  std::abort();
}

struct TFuzzTable {
  TFuzzTable() : layout(FixtureLayout()), fields(layout) {
    TEngine::Initialize();
    records.emplace_back(static_cast<size_t>(layout.RecordSize()), 0);  // every field null
    std::vector<uint8_t> full(static_cast<size_t>(layout.RecordSize()), 0);
    uint8_t value[256] = {};
    for (int i = 1; i <= layout.FieldCount(); ++i) {
      const TFieldDescriptor& field = layout.Field(i);
      for (int b = 0; b < field.PhysSize; ++b)
        value[b] = static_cast<uint8_t>('a' + (b + i) % 26);
      if (field.FieldType == TypeString) value[field.PhysSize - 1] = 0;
      if (field.FieldType == TypeFloat || field.FieldType == TypeTimeStamp) {
        StoreDouble(value, 63145488600000.0);
      }
      layout.SetField(full.data(), i, value);
    }
    records.push_back(full);
  }

  TRecordLayout layout;
  TLayoutFieldList fields;
  std::vector<std::vector<uint8_t>> records;
};

// Every index serves every field: the levels and the operand exchange of
// AND are exercised.
bool EveryIndex(int, TIndexCaseRule rule) {
  return rule != TIndexCaseRule::kCaseInsensitive;
}

void Exercise(TFilter& filter, const TFuzzTable& table) {
  std::vector<bool> before;
  for (const auto& record : table.records)
    before.push_back(filter.Test(record.data(), 1));
  std::unique_ptr<TFilter> copy = filter.Copy();
  filter.ComputeLevels(EveryIndex);
  for (size_t i = 0; i < table.records.size(); ++i) {
    if (filter.Test(table.records[i].data(), 1) != before[i]) Fail("levels changed a result");
    if (copy->Test(table.records[i].data(), 1) != before[i]) Fail("a copy differs");
  }
}

void FuzzText(const TFuzzTable& table, TFilterOptions options, const std::string& text) {
  std::vector<uint8_t> buffer;
  try {
    TExprParser parser(table.fields, text, options);
    buffer = parser.FilterData();
    if (buffer.size() != parser.DataSize() || buffer.size() > kMaxFilterBufferSize ||
        LoadU16(buffer.data() + 2) != buffer.size()) {
      Fail("buffer size");
    }
  } catch (const EDatabaseError& e) {
    if (e.Message().empty()) Fail("database error without a message");
    return;
  } catch (const EConvertError& e) {
    if (e.Message().empty()) Fail("conversion error without a message");
    return;
  }
  // A buffer the parser wrote for this table always converts.
  std::unique_ptr<TFilter> filter =
      TFilter::FromBuffer(buffer.data(), buffer.size(), table.layout, "fuzz.DAT");
  buffer.assign(buffer.size(), 0xEE);  // the filter keeps nothing of the buffer
  Exercise(*filter, table);
}

void FuzzBuffer(const TFuzzTable& table, const uint8_t* data, size_t size) {
  std::unique_ptr<TFilter> filter;
  try {
    filter = TFilter::FromBuffer(data, size, table.layout, "fuzz.DAT");
  } catch (const ECairnEngineError& e) {
    if (e.ErrorCode() != kErrInvalidFilterExpression && e.ErrorCode() != kErrInvalidField) {
      Fail("unexpected engine error");
    }
    return;
  }
  Exercise(*filter, table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TFuzzTable table;
  if (size == 0) return 0;
  TFilterOptions options = TFilterOptions::FromBits(data[0] & 3u);
  if (data[0] & 0x80) {
    // A copy of exactly the given bytes, so that reading past them is seen.
    std::vector<uint8_t> buffer(data + 1, data + size);
    FuzzBuffer(table, buffer.data(), buffer.size());
  } else {
    FuzzText(table, options, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  }
  return 0;
}
