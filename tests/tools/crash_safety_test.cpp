// Crash safety: a writer process (tests/probes/crash_writer.cpp) inserts,
// edits and deletes records with BLOB values and is killed with SIGKILL at
// random moments, many times over one table. After every kill the table
// must open, or open after `cairn repair`; every change that had returned
// before the kill must be there, BLOB included; `cairn verify` must be clean
// once repaired. The one change under way when the kill came may or may not
// have happened.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "engine/files/record_header.h"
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

// The live records of the table: Code -> memo.
Model ReadTable(const std::string& path) {
  TDataFile table;
  table.SetTableName(path);
  table.OpenTable();
  Model found;
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  for (int32_t n = 1; n <= table.PhysicalRecordCount(); ++n) {
    table.ReadRecord(n, record.data());
    if (RecordIsDeleted(record.data())) continue;
    found[testing::SampleCode(table, n)] = testing::SampleMemo(table, n);
  }
  table.CloseTable();
  return found;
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

TEST(CrashSafetyTest, AKilledWriterLosesNoChangeThatHadReturned) {
  TEngineScope engine;
  testing::TTempDir dir;
  const std::string table = dir.File("crash");
  const std::string log = dir.File("writer.log");
  CreateTable(table, testing::SampleDefinition());
  Model model;
  std::mt19937 random(20261212);
  constexpr int kKills = 60;
  int opened = 0, opened_stale = 0, repaired = 0;
  for (int kill_no = 0; kill_no < kKills; ++kill_no) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::string seed = std::to_string(kill_no);
      execl(CRASH_WRITER_PATH, CRASH_WRITER_PATH, table.c_str(), log.c_str(), seed.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 250));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself, status " << status;

    std::optional<TChange> pending = ReadLog(log, model);

    bool opens = Opens(table);
    tool::TRunResult verified = Cairn("verify", table);
    bool clean = verified.exit_status == 0;
    std::string story = "kill " + std::to_string(kill_no) + (opens ? " opened" : " did not open") +
                        (clean ? ", clean" : ", not clean:\n" + verified.out) +
                        (pending ? std::string("; under way: ") + pending->kind + " " +
                                       std::to_string(pending->code)
                                 : std::string("; nothing under way"));
    if (!opens || !clean) {
      tool::TRunResult repair = Cairn("repair", table);
      story += "\nrepair:\n" + repair.out;
      ASSERT_EQ(repair.exit_status, 0) << "kill " << kill_no << ": " << repair.err;
      ASSERT_TRUE(Opens(table)) << "kill " << kill_no;
      tool::TRunResult verify = Cairn("verify", table);
      ASSERT_EQ(verify.exit_status, 0) << "kill " << kill_no << ":\n" << verify.out << repair.out;
    }
    (opens ? (clean ? opened : opened_stale) : repaired) += 1;

    Model found = ReadTable(table);
    // The change under way may have happened, or not, or in part: records
    // reach the file before their BLOB blocks, so an insert or edit cut
    // short can leave the record with a shorter or no memo.
    if (pending) {
      auto it = found.find(pending->code);
      if (it == found.end()) {
        model.erase(pending->code);
      } else {
        model[pending->code] = it->second;
      }
    }
    for (const auto& [code, memo] : found) {
      ASSERT_TRUE(model.contains(code))
          << "kill " << kill_no << ": Code " << code << " was never inserted";
    }
    for (const auto& [code, memo] : model) {
      auto it = found.find(code);
      ASSERT_NE(it, found.end()) << "Code " << code << " is lost; " << story;
      ASSERT_EQ(it->second, memo) << "the memo of Code " << code << "; " << story;
    }
  }
  std::printf(
      "kills %d: opened and clean %d, opened but not clean %d, repaired to open %d; "
      "%zu records at the end\n",
      kKills, opened, opened_stale, repaired, model.size());
  EXPECT_GT(model.size(), 0u);
}

}  // namespace
}  // namespace cairn
