// Crash safety: two writer processes (tests/probes/crash_writer.cpp) insert,
// edit and delete records with BLOB values in one table, each its own, and
// are killed with SIGKILL at random moments, a hundred times and more, while
// a third process checks the table with `cairn verify` again and again.
// After every kill, with no repair, the table must open and verify clean;
// every change that had returned before the kill must be there, BLOB
// included; and the change under way in each killed writer must be there
// whole or not at all. Every check made meanwhile must have been clean too:
// no reader ever sees part of a change.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "engine/core/cairn_error.h"
#include "engine/core/file_session.h"
#include "engine/files/data_file.h"
#include "tests/support/change_series.h"
#include "tests/support/sample_table.h"
#include "tests/support/temp_dir.h"
#include "tools/cairn/child_process.h"

namespace cairn {
namespace {

using Model = std::map<int32_t, std::string>;  // Code -> memo

struct TChange {
  char kind = 0;  // 'I', 'M', 'D'
  int32_t code = 0;
  std::string memo;
};

// Applies the returned changes of a writer's log to `model`; gives the
// change that had begun but not returned, if any.
std::optional<TChange> ReadLog(const std::string& path, Model& model) {
  std::ifstream log(path);
  std::optional<TChange> pending;
  for (std::string line; std::getline(log, line);) {
    std::istringstream words(line);
    std::string tag;
    words >> tag;
    if (tag == "B") {
      TChange change;
      std::string kind;
      int32_t seed = 0;
      size_t length = 0;
      words >> kind >> change.code >> seed >> length;
      change.kind = kind[0];
      if (change.kind != 'D') change.memo = testing::SampleText(seed, length);
      pending = change;
    } else if (tag == "E" && pending) {
      if (pending->kind == 'D') {
        model.erase(pending->code);
      } else {
        model[pending->code] = pending->memo;
      }
      pending.reset();
    } else if (tag == "F") {
      ADD_FAILURE() << "the writer failed: " << line;
    }
  }
  std::ofstream(path, std::ios::trunc);  // the next writer starts a new log
  return pending;
}

bool Opens(const std::string& path) {
  try {
    TDataFile table;
    table.SetTableName(path);
    table.OpenTable();
    table.CloseTable();
    return true;
  } catch (const ECairnEngineError&) {
    return false;
  }
}

tool::TRunResult Cairn(const std::string& command, const std::string& table) {
  return tool::RunProgram({CAIRN_TOOL_PATH, command, table});
}

pid_t StartWriter(const std::string& table, const std::string& log, int seed, int code_base) {
  pid_t pid = fork();
  if (pid == 0) {
    std::string seed_text = std::to_string(seed);
    std::string base_text = std::to_string(code_base);
    execl(CRASH_WRITER_PATH, CRASH_WRITER_PATH, table.c_str(), log.c_str(), seed_text.c_str(),
          base_text.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// `cairn verify` on the table, again and again until stopped, as another
// user reading it would: each check must be clean.
class TVerifyLoop {
 public:
  explicit TVerifyLoop(std::string table) : table_(std::move(table)), thread_([this] { Run(); }) {}
  ~TVerifyLoop() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int Checks() const { return checks_; }
  const std::vector<std::string>& Failures() const { return failures_; }

 private:
  void Run() {
    while (!stop_) {
      tool::TRunResult verified = Cairn("verify", table_);
      ++checks_;
      if (verified.exit_status != 0) failures_.push_back(verified.out + verified.err);
    }
  }

  std::string table_;
  std::atomic<bool> stop_ = false;
  int checks_ = 0;
  std::vector<std::string> failures_;
  std::thread thread_;
};

TEST(CrashSafetyTest, KilledWritersLeaveEveryChangeWholeAndReadersNeverSeeHalfOfOne) {
  TEngineScope engine;
  testing::TTempDir dir;
  const std::string table = dir.File("crash");
  CreateTable(table, testing::SampleDefinition());
  constexpr int kWriters = 2;
  constexpr int kKills = 100;
  std::vector<std::string> logs;
  for (int w = 0; w < kWriters; ++w)
    logs.push_back(dir.File("writer" + std::to_string(w) + ".log"));
  Model model;
  std::mt19937 random(20261214);
  TVerifyLoop reader(table);
  int kills = 0, whole = 0, none = 0;
  for (int round = 0; kills < kKills; ++round) {
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w)
      writers.push_back(StartWriter(table, logs[size_t(w)], round * kWriters + w, w * 10000000));
    // Each writer dies at a moment of its own, often while the other is in
    // the middle of a change.
    for (pid_t pid : writers) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 200));
      kill(pid, SIGKILL);
    }
    for (pid_t pid : writers) {
      int status = 0;
      waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status)) << "a writer ended by itself, status " << status;
      ++kills;
    }

    std::vector<std::optional<TChange>> pending;
    for (const std::string& log : logs)
      pending.push_back(ReadLog(log, model));
    ASSERT_TRUE(Opens(table)) << "round " << round;
    tool::TRunResult verified = Cairn("verify", table);
    ASSERT_EQ(verified.exit_status, 0) << "round " << round << ":\n" << verified.out;

    Model found = testing::ReadSampleContent(table);
    for (const std::optional<TChange>& change : pending) {
      if (!change) continue;
      // All or nothing: the record as the change left it, or as it was.
      std::optional<std::string> before;
      if (model.contains(change->code)) before = model[change->code];
      std::optional<std::string> after;
      if (change->kind != 'D') after = change->memo;
      std::optional<std::string> seen;
      if (found.contains(change->code)) seen = found[change->code];
      ASSERT_TRUE(seen == before || seen == after)
          << "round " << round << ": the change under way to Code " << change->code
          << " is there in part";
      (seen == after ? whole : none) += 1;
      if (seen) {
        model[change->code] = *seen;
      } else {
        model.erase(change->code);
      }
    }
    ASSERT_EQ(found, model) << "round " << round;
  }
  reader.Stop();
  EXPECT_EQ(reader.Failures(), std::vector<std::string>{});
  std::printf(
      "kills %d: every table clean without repair; changes under way whole %d, not made %d; "
      "%d checks by the reader meanwhile, %zu records at the end\n",
      kills, whole, none, reader.Checks(), model.size());
  EXPECT_GT(model.size(), 0u);
  EXPECT_GT(reader.Checks(), 10);
}

}  // namespace
}  // namespace cairn
