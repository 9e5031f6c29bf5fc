/*
 * Collects the least real and CPU time of each benchmark while the console output goes on as
 * usual, then builds Markdown rows from those times by name. Rows are stored as finished text, so
 * Compare and Figure must be called after the runs have been reported. Print writes the header and
 * rows to standard output but only the rows to the file.
 */
#include "bench/bench_summary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace cairn::bench {

void TSummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  // The base reporter prints first, so the console output is unchanged.
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // Aggregate rows such as means, and failed runs, are skipped so they never enter the minimum.
    if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
    TTimes now{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    auto [it, added] = times_.emplace(run.run_name.str(), now);
    // Real and CPU minimums are kept apart, so they may come from different repetitions.
    if (!added) {
      it->second.real = std::min(it->second.real, now.real);
      it->second.cpu = std::min(it->second.cpu, now.cpu);
    }
  }
}

bool TSummaryReporter::Find(const std::string& name, TTimes* times) const {
  auto it = times_.find(name);
  if (it == times_.end()) return false;
  *times = it->second;
  return true;
}

std::string FormatNumber(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

namespace {

std::string Milliseconds(double ms) {
  // 3.456 gives "3.46 ms", 45.67 gives "45.7 ms" and 123.4 gives "123 ms".
  return FormatNumber(ms, ms < 10 ? 2 : ms < 100 ? 1 : 0) + " ms";
}

}  // namespace

void TSummary::Compare(const std::string& work, const std::string& ours,
                       const std::string& sqlite) {
  TSummaryReporter::TTimes a;
  TSummaryReporter::TTimes b;
  // A row is left out when either benchmark did not run, for example when a filter excluded it.
  if (!reporter_.Find(ours, &a) || !reporter_.Find(sqlite, &b)) return;
  // 20 ms against 40 ms gives "0.50".
  rows_.push_back("| " + work + " | " + Milliseconds(a.real) + " | " + Milliseconds(b.real) +
                  " | " + FormatNumber(a.real / b.real, 2) + " | " +
                  FormatNumber(a.cpu / b.cpu, 2) + " |");
}

void TSummary::Figure(const std::string& work, const std::string& ours, const std::string& sqlite,
                      const std::string& note) {
  rows_.push_back("| " + work + " | " + ours + " | " + sqlite + " | " + note + " | |");
}

std::string TSummary::Header() {
  return "| work | ours | SQLite | ours / SQLite, wall | ours / SQLite, CPU |\n"
         "|---|---|---|---|---|";
}

void TSummary::Print() const {
  std::cout << "\n" << Header() << "\n";
  for (const std::string& row : rows_)
    std::cout << row << "\n";
  std::cout.flush();
  if (const char* path = std::getenv("CAIRN_BENCH_SUMMARY")) {
    std::ofstream out(path, std::ios::app);
    for (const std::string& row : rows_)
      out << row << "\n";
  }
}

}  // namespace cairn::bench
