/*
 * Generates the benchmarks' log records from a seeded Mersenne Twister, so equal seeds give equal
 * records; derives the log table's definition from the shipped log template; and provides a
 * temporary directory removed with its owner.
 */
#include "bench/log_workload.h"

#include <stdlib.h>

#include <filesystem>
#include <random>
#include <stdexcept>

#include "engine/core/date_time.h"
#include "engine/files/field_types.h"
#include "tools/templates/shipped_tables.h"

namespace cairn::bench {
namespace {

const char* const kWords[] = {"plan",   "idea",  "review", "budget", "Garden", "letter", "Music",
                              "travel", "paint", "repair", "call",   "draft",  "Ship",   "read",
                              "study",  "cook",  "visit",  "order",  "test",   "write"};
const char* const kUsers[] = {"ANNA", "BORIS", "CLARA", "DAVID", "EMMA", "FELIX", "GRETA", "HUGO"};

}  // namespace

std::vector<TLogRecord> MakeLogRecords(int count, uint32_t seed, size_t description_bytes) {
  std::mt19937 random(seed);
  // Each pick(n) gives 0 to n-1 from the next draw, so the order of calls fixes every field for a
  // given seed.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
  int32_t first_day = EncodeDayNumber(2020, 1, 1);
  std::vector<TLogRecord> records;
  records.reserve(static_cast<size_t>(count));
  for (int i = 1; i <= count; ++i) {
    TLogRecord r;
    r.id = i;
    r.title = std::string(kWords[pick(20)]) + " " + kWords[pick(20)] + " " +
              std::to_string(random() % 100000);
    r.date = first_day + pick(2000);
    r.priority = static_cast<int16_t>(1 + pick(5));
    r.user = kUsers[pick(8)];
    // About one record in three has no remind date; the rest fall 0 to 59 days after their date.
    r.remind_date = pick(3) == 0 ? 0 : r.date + pick(60);
    r.description.reserve(description_bytes + 100);
    // Whole words are appended until the size reaches description_bytes, so a description may run
    // past it by a word and a space; with 0 it stays empty.
    while (r.description.size() < description_bytes) {
      r.description += kWords[pick(20)];
      r.description += ' ';
    }
    records.push_back(std::move(r));
  }
  return records;
}

TTableDef LogTableDefinition(bool secondary_indexes, bool primary_index) {
  TTableDef def = ombrel::LogTemplateDefinition();
  if (!primary_index) def.primary.reset();
  if (!secondary_indexes) def.indexes.clear();
  return def;
}

TScratchDir::TScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "cairn-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TScratchDir::~TScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace cairn::bench
