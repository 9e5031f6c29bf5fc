// A real disk that fills up: `cairn import` onto a small file system (a
// tmpfs of a few hundred kilobytes, mounted in a private mount namespace of
// a child process) stops at the first record that does not fit, with the
// write error, and leaves the table whole: it verifies clean, holds every
// record before that one, and once room is made, importing again from that
// record stores each record once. Where the machine does not let a
// process mount a file system of its own, the test is skipped.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/cairn/child_process.h"

namespace cairn {
namespace {

constexpr int kSkipped = 77;
constexpr int kRecords = 300;     // more than the disk holds
constexpr int kMoreRecords = 30;  // what the room given back holds

constexpr char kSchema[] = R"({"fields": [{"name": "ID", "type": "autoinc"},
            {"name": "Title", "type": "string", "size": 60},
            {"name": "Description", "type": "blob", "subtype": 22}],
 "primary": {"fields": ["ID"]},
 "indexes": [{"name": "Title", "fields": ["Title"], "unique": true, "compression": 3}]})";

std::string Line(int i) {
  std::string description(900 + i * 7 % 300, static_cast<char>('a' + i % 26));
  return R"({"Title":"idea )" + std::to_string(i) + R"(","Description":")" + description + "\"}\n";
}

tool::TRunResult Cairn(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {CAIRN_TOOL_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return tool::RunProgram(argv);
}

int CountLines(const std::string& text) {
  int lines = 0;
  for (char c : text)
    lines += c == '\n' ? 1 : 0;
  return lines;
}

// Runs in the child, in its own mount namespace; says what went wrong in
// `report` and returns 1, or returns 0.
int RunOnASmallDisk(const std::string& outside, std::ofstream& report) {
  if (unshare(CLONE_NEWNS) != 0) return kSkipped;
  // Mounts made here stay in this namespace.
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kSkipped;
  const std::string disk = outside + "/disk";
  mkdir(disk.c_str(), 0755);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=384k") != 0) return kSkipped;

  const std::string schema = outside + "/schema.json";
  std::ofstream(schema) << kSchema;
  const std::string table = disk + "/log";
  if (Cairn({"create", schema, table}).exit_status != 0) {
    report << "the table could not be made\n";
    return 1;
  }
  // Room that the disk gives back later.
  const std::string filler = disk + "/filler";
  std::ofstream(filler) << std::string(96 * 1024, 'x');
  std::string all;
  for (int i = 1; i <= kRecords; ++i)
    all += Line(i);
  std::ofstream(outside + "/all.jsonl") << all;

  tool::TRunResult imported = Cairn({"import", table, outside + "/all.jsonl"});
  if (imported.exit_status != 1 || imported.err.find("9218") == std::string::npos) {
    report << "the import did not stop at a full disk: " << imported.exit_status << " "
           << imported.err << "\n";
    return 1;
  }
  tool::TRunResult verified = Cairn({"verify", table});
  if (verified.exit_status != 0) {
    report << "the table does not verify after the full disk:\n" << verified.out;
    return 1;
  }
  // Every record before the one that did not fit, and nothing of it.
  int stored = CountLines(Cairn({"dump", table}).out);
  if (stored < 1 || stored >= kRecords) {
    report << stored << " records stored before the disk was full\n";
    return 1;
  }
  std::istringstream failing(imported.err);
  std::string where;
  std::getline(failing, where);
  if (where.find("all.jsonl:" + std::to_string(stored + 1) + ":") == std::string::npos) {
    report << "the import stopped at another line than the first one missing: " << where << " with "
           << stored << " stored\n";
    return 1;
  }

  // Room again: the record that failed and some after it go in, each once.
  unlink(filler.c_str());
  const int total = stored + kMoreRecords;
  std::string rest;
  for (int i = stored + 1; i <= total; ++i)
    rest += Line(i);
  std::ofstream(outside + "/rest.jsonl") << rest;
  imported = Cairn({"import", table, outside + "/rest.jsonl"});
  if (imported.exit_status != 0) {
    report << "the rest of the import failed: " << imported.err << "\n";
    return 1;
  }
  verified = Cairn({"verify", table});
  std::string dumped = Cairn({"dump", table, "--index", "Title"}).out;
  if (verified.exit_status != 0 || CountLines(dumped) != total) {
    report << "after the rest: verify " << verified.exit_status << ", " << CountLines(dumped)
           << " records\n"
           << verified.out;
    return 1;
  }
  return 0;
}

TEST(SmallDiskTest, AnImportThatFillsTheDiskStopsWholeAndTheRestGoesInOnce) {
  testing::TTempDir dir;
  const std::string report_path = dir.File("report.txt");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::ofstream report(report_path);
    int code = RunOnASmallDisk(dir.Path(), report);
    report.close();  // _exit runs no destructors
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kSkipped) {
    GTEST_SKIP() << "this machine does not let a process mount a small file system";
  }
  std::ifstream report(report_path);
  std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
}

}  // namespace
}  // namespace cairn
