// Titles in other scripts and tables with a locale, against ASCII titles in a
// table without one: inserting the log through the table component and
// reading it all in Title order, as the program does.
//
// The workloads differ only in their titles and the table's locale:
//   Ascii         the log's own titles, no locale (UTF-8 strings)
//   MixedScripts  the same words spelt in Latin, Cyrillic, Greek and Japanese
//                 letters by turns, no locale
//   Cyrillic      the same words in Cyrillic letters, no locale
//   AsciiGerman   the log's own titles in a German table (Windows-1252)
//   CyrillicRussian  the Cyrillic titles in a Russian table (Windows-1251)
// The record count comes from CAIRN_BENCH_RECORDS (100,000 when unset). The
// summary gives each workload's time against the one it is compared with.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "bench/cairn_table_log_store.h"
#include "bench/log_workload.h"
#include "engine/core/file_session.h"
#include "engine/table/cairn_session.h"

namespace cairn::bench {
namespace {

enum class TScript { kLatin, kCyrillic, kGreek, kKatakana };

// Each ASCII letter as a letter of `script`; digits and blanks stay.
std::string Spell(const std::string& text, TScript script) {
  static const char* const kCyrillic[26] = {"а", "б", "ц", "д", "е", "ф", "г", "х", "и",
                                            "й", "к", "л", "м", "н", "о", "п", "я", "р",
                                            "с", "т", "у", "в", "ш", "ж", "ы", "з"};
  static const char* const kGreek[26] = {"α", "β", "ψ", "δ", "ε", "φ", "γ", "η", "ι",
                                         "ξ", "κ", "λ", "μ", "ν", "ο", "π", "ς", "ρ",
                                         "σ", "τ", "θ", "ω", "ά", "χ", "υ", "ζ"};
  static const char* const kKatakana[26] = {"ア", "バ", "カ", "ダ", "エ", "フ", "ガ", "ハ", "イ",
                                            "ジ", "ク", "ラ", "マ", "ナ", "オ", "パ", "キ", "ル",
                                            "サ", "タ", "ウ", "ヴ", "ワ", "ク", "ヤ", "ザ"};
  if (script == TScript::kLatin) return text;
  const char* const* letters = script == TScript::kCyrillic ? kCyrillic
                               : script == TScript::kGreek  ? kGreek
                                                            : kKatakana;
  std::string spelt;
  for (char c : text) {
    char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    if (lower >= 'a' && lower <= 'z') {
      spelt += letters[lower - 'a'];
    } else {
      spelt += c;
    }
  }
  return spelt;
}

int RecordCount() {
  const char* text = std::getenv("CAIRN_BENCH_RECORDS");
  return text != nullptr ? std::max(100, std::atoi(text)) : 100000;
}

const std::vector<TLogRecord>& BaseRecords() {
  static const std::vector<TLogRecord> records = MakeLogRecords(RecordCount());
  return records;
}

std::vector<TLogRecord> Respelt(bool mixed, TScript script) {
  std::vector<TLogRecord> records = BaseRecords();
  for (TLogRecord& r : records) {
    TScript each = mixed ? static_cast<TScript>(r.id % 4) : script;
    r.title = Spell(r.title, each);
  }
  return records;
}

TScratchDir& Scratch() {
  static TScratchDir dir;
  return dir;
}

struct TWorkload {
  const char* name;
  const std::vector<TLogRecord>& (*records)();
  int language_id;
};

const std::vector<TLogRecord>& MixedRecords() {
  static const std::vector<TLogRecord> records = Respelt(true, TScript::kLatin);
  return records;
}

const std::vector<TLogRecord>& CyrillicRecords() {
  static const std::vector<TLogRecord> records = Respelt(false, TScript::kCyrillic);
  return records;
}

const TWorkload kWorkloads[] = {
    {"Ascii", BaseRecords, 0},
    {"MixedScripts", MixedRecords, 0},
    {"Cyrillic", CyrillicRecords, 0},
    {"AsciiGerman", BaseRecords, 0x0407},
    {"CyrillicRussian", CyrillicRecords, 0x0419},
};

void BM_Insert(benchmark::State& state) {
  const TWorkload& work = kWorkloads[state.range(0)];
  state.SetLabel(work.name);
  const std::vector<TLogRecord>& records = work.records();
  for (auto _ : state) {
    TCairnTableLogStore store(Scratch().File(work.name), true, false, work.language_id);
    for (const TLogRecord& record : records)
      store.Insert(record);
  }
  state.counters["records"] = static_cast<double>(records.size());
}

void BM_ReadAllByTitle(benchmark::State& state) {
  const TWorkload& work = kWorkloads[state.range(0)];
  state.SetLabel(work.name);
  TCairnTableLogStore store(Scratch().File(work.name), false);
  for (auto _ : state)
    benchmark::DoNotOptimize(store.ReadAllByTitle());
}

// Inserts first: each workload's read uses the table its insert made.
BENCHMARK(BM_Insert)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAllByTitle)->DenseRange(0, 4)->Iterations(3)->Unit(benchmark::kMillisecond);

void Summarise(const TSummaryReporter& reporter) {
  const std::string records = std::to_string(RecordCount() / 1000) + "k";
  std::printf("\n%s log, time of a workload against the one it is compared with:\n",
              records.c_str());
  struct TPair {
    int workload;
    int baseline;
  } pairs[] = {{1, 0}, {2, 0}, {3, 0}, {4, 2}};
  for (const char* benchmark : {"BM_Insert", "BM_ReadAllByTitle"}) {
    const char* iterations =
        std::string(benchmark) == "BM_Insert" ? "/iterations:1" : "/iterations:3";
    for (const TPair& pair : pairs) {
      TSummaryReporter::TTimes a;
      TSummaryReporter::TTimes b;
      if (!reporter.Find(std::string(benchmark) + "/" + std::to_string(pair.workload) + iterations,
                         &a) ||
          !reporter.Find(std::string(benchmark) + "/" + std::to_string(pair.baseline) + iterations,
                         &b)) {
        continue;
      }
      std::printf("  %-18s %-16s against %-12s %s (CPU %s)\n", benchmark,
                  kWorkloads[pair.workload].name, kWorkloads[pair.baseline].name,
                  FormatNumber(a.real / b.real, 2).c_str(), FormatNumber(a.cpu / b.cpu, 2).c_str());
    }
  }
}

}  // namespace
}  // namespace cairn::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  cairn::bench::TSummaryReporter reporter;
  {
    cairn::TEngineScope engine;
    // The records are made before any timing starts.
    cairn::bench::MixedRecords();
    cairn::bench::CyrillicRecords();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    cairn::bench::Summarise(reporter);
    cairn::TCairnSessionList::Shutdown();
  }
  benchmark::Shutdown();
  return 0;
}
