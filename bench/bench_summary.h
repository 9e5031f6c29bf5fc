// The benchmarks' summary: one table of ours against SQLite for the rows of
// the speed goal. A reporter keeps every run's time (the least of repeated
// runs); the rows name the two benchmarks they compare. The table goes to
// standard output after the runs and, when CAIRN_BENCH_SUMMARY names a file,
// is appended to it without its header, so that bench/speed_table can put
// the rows of several programs under one header.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace cairn::bench {

class TSummaryReporter : public benchmark::ConsoleReporter {
 public:
  struct TTimes {
    double real = 0;  // per iteration, in the benchmark's time unit
    double cpu = 0;
  };
  void ReportRuns(const std::vector<Run>& runs) override;
  // The times of the benchmark named `name`; false when it did not run.
  bool Find(const std::string& name, TTimes* times) const;

 private:
  std::map<std::string, TTimes> times_;
};

class TSummary {
 public:
  explicit TSummary(const TSummaryReporter& reporter) : reporter_(reporter) {}
  // A row of ours against SQLite: both times, and their ratio by wall time
  // and by CPU time (below 1: ours is faster).
  void Compare(const std::string& work, const std::string& ours, const std::string& sqlite);
  // A row with a figure of ours alone (and SQLite's, when there is one).
  void Figure(const std::string& work, const std::string& ours, const std::string& sqlite = "—",
              const std::string& note = "");
  // Prints the table and appends its rows to $CAIRN_BENCH_SUMMARY.
  void Print() const;
  static std::string Header();

 private:
  const TSummaryReporter& reporter_;
  std::vector<std::string> rows_;
};

std::string FormatNumber(double value, int decimals);

}  // namespace cairn::bench
