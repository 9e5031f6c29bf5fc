// The benchmarks' logs on disk: built once from their records and kept in
// CAIRN_BENCH_DATA (by default bench-data beside the benchmark program) for
// the next runs. A log whose build did not finish is built again.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "bench/log_workload.h"

namespace cairn::bench {

// The folder the logs are kept in (made when missing).
std::filesystem::path BenchDataDir();

// The data file of the kept log `name`, built of `records` (with the log's
// indexes) when it is not there yet.
std::string KeptLog(const std::string& name, const std::vector<TLogRecord>& records);

}  // namespace cairn::bench
