/*
 * Builds the benchmarks' logs under BenchDataDir once and reuses them: KeptLog rebuilds a log only
 * while its completion marker is missing.
 */
#include "bench/kept_log.h"

#include <cstdlib>
#include <fstream>

#include "bench/cairn_log_store.h"
#include "engine/core/file_session.h"

namespace cairn::bench {

namespace fs = std::filesystem;

fs::path BenchDataDir() {
  fs::path dir;
  if (const char* data = std::getenv("CAIRN_BENCH_DATA")) {
    dir = data;
  } else {
    dir = fs::read_symlink("/proc/self/exe").parent_path() / "bench-data";
  }
  fs::create_directories(dir);
  return dir;
}

std::string KeptLog(const std::string& name, const std::vector<TLogRecord>& records) {
  std::string base = (BenchDataDir() / name).string();
  // The marker is written only after every record is inserted, so a build cut short leaves none
  // and is redone from scratch.
  if (!fs::exists(base + ".complete")) {
    for (const char* extension : {".DAT", ".IDX", ".BLB"})
      fs::remove(base + extension);
    TEngineScope engine;
    TCairnLogStore log(base, true, true, true);
    for (const TLogRecord& record : records)
      log.Insert(record);
    std::ofstream(base + ".complete") << records.size() << "\n";
  }
  return base + ".dat";
}

}  // namespace cairn::bench
