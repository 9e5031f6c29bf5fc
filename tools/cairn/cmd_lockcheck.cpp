// "cairn lockcheck DIR": checks, in a scratch file in DIR, that the folder's
// file system gives what the engine's multi-user protocol needs. Meant for
// administrators who put logs on a network share.
#include <unistd.h>

#include <functional>
#include <iostream>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/core/file_handler.h"
#include "engine/core/table_locks.h"
#include "tools/cairn/child_process.h"
#include "tools/cairn/commands.h"
#include "tools/cairn/tool_error.h"

namespace cairn::tool {
namespace {

// A byte offset used only by the check between two handles in one process.
constexpr uint32_t kNearByte = 100;

void OpenFile(TFileHandler& file, const std::string& path, bool exclusive) {
  file.SetFileName(path);
  file.SetExclusive(exclusive);
  file.Open();
}

// Runs the helper (this program) on the scratch file; returns its first line.
std::string Helper(const std::string& path, const std::string& action,
                   std::unique_ptr<TChildProcess>* keep = nullptr) {
  // The helper is this program run as "lockcheck-helper PATH ACTION". Without keep, the child is
  // destroyed on return, which closes its input and waits for it to exit.
  auto child = std::make_unique<TChildProcess>(
      std::vector<std::string>{SelfPath(), "lockcheck-helper", path, action});
  std::string line = child->ReadLine();
  if (keep != nullptr) *keep = std::move(child);
  return line;
}

}  // namespace

// Prints one line for its parent: the engine error code if the open fails, "locked" or "refused"
// for hold, the stored counter for read-counter, and 0 otherwise.
int LockCheckHelperCommand(const TArgs& args) {
  TCommandLine command_line(args, {}, 2, 2);
  const std::string& path = command_line.Positional()[0];
  const std::string& action = command_line.Positional()[1];
  TFileHandler file;
  try {
    OpenFile(file, path, action == "open-exclusive");
  } catch (const ECairnEngineError& e) {
    std::cout << e.ErrorCode() << std::endl;
    return 0;
  }
  if (action == "hold") {
    std::cout << (file.LockRange(kRecordLockBase, 1) ? "locked" : "refused") << std::endl;
    std::string line;
    // Keeps the lock until the parent closes this process's input.
    while (std::getline(std::cin, line)) {
    }
  } else if (action == "read-counter") {
    uint8_t bytes[4];
    file.ReadAt(0, bytes, sizeof bytes);
    std::cout << LoadI32(bytes) << std::endl;
  } else {
    std::cout << 0 << std::endl;  // opened
  }
  return 0;
}

int LockCheckCommand(const TArgs& args) {
  TCommandLine command_line(args, {}, 1, 1);
  // The process id in the name keeps runs in the same folder on separate files.
  std::string path =
      command_line.Positional()[0] + "/cairn-lockcheck-" + std::to_string(getpid()) + ".tmp";
  {
    TFileHandler scratch;
    scratch.SetFileName(path);
    scratch.SetExclusive(true);
    // Closed at the end of this scope, so the exclusive creating handle is gone before the checks
    // open the file.
    scratch.Create();
    scratch.WriteAt(0, "\0\0\0\0\0\0\0\0", 8);
  }
  bool all_ok = true;
  // A check returns an empty string on success or a message. Exceptions also count as failures,
  // and once one check fails, all_ok stays false.
  auto report = [&](const char* property, const std::function<std::string()>& check) {
    std::string failure;
    try {
      failure = check();
    } catch (const std::exception& e) {
      failure = e.what();
    }
    all_ok = all_ok && failure.empty();
    std::cout << property << ": " << (failure.empty() ? "ok" : failure) << std::endl;
  };

  report("byte-range locks between handles", [&]() -> std::string {
    TFileHandler a;
    TFileHandler b;
    OpenFile(a, path, false);
    OpenFile(b, path, false);
    if (!a.LockRange(kNearByte, 1)) return "a free byte could not be locked";
    if (b.LockRange(kNearByte, 1)) return "a second handle locked a byte the first holds";
    a.UnlockRange(kNearByte, 1);
    if (!b.LockRange(kNearByte, 1)) return "a released byte could not be locked";
    return "";
  });
  report("byte-range locks between processes", [&]() -> std::string {
    std::unique_ptr<TChildProcess> holder;
    // holder keeps the helper, and so its lock, alive while this process tries the same byte.
    if (Helper(path, "hold", &holder) != "locked") return "the other process could not lock";
    TFileHandler a;
    OpenFile(a, path, false);
    if (a.LockRange(kRecordLockBase, 1)) return "a byte another process holds was locked";
    // Closing its input lets the helper finish; once it has been reaped, the lock must be free.
    holder->CloseInput();
    holder->Wait();
    if (!a.LockRange(kRecordLockBase, 1)) return "the byte stayed locked after the other process";
    return "";
  });
  report("locks beyond the end of the file", [&]() -> std::string {
    TFileHandler a;
    TFileHandler b;
    OpenFile(a, path, false);
    OpenFile(b, path, false);
    if (!a.LockRange(kWriteRangeStart, kWriteRangeLength)) return "the writers' range failed";
    // b must be refused here, because the check treats kReadLockBase - 1 as lying inside the
    // writers' range that a holds.
    if (b.LockRange(kReadLockBase - 1, 1)) return "a locked range far beyond the end was ignored";
    return "";
  });
  report("read and write sharing", [&]() -> std::string {
    {
      TFileHandler shared;
      OpenFile(shared, path, false);
      if (Helper(path, "open-shared") != "0") return "two shared openers were refused";
      if (Helper(path, "open-exclusive") != "11013") return "an exclusive open was not refused";
    }
    TFileHandler exclusive;
    OpenFile(exclusive, path, true);
    if (Helper(path, "open-shared") != "11013") return "a shared open of an exclusive file passed";
    return "";
  });
  report("change counters seen by another process", [&]() -> std::string {
    TFileHandler writer;
    OpenFile(writer, path, false);
    // Two different values show that the second write was seen, not just a value left over from
    // before. Each read comes from a fresh helper process reading the first four bytes.
    for (int32_t counter : {41, 42}) {
      uint8_t bytes[4];
      StoreI32(bytes, counter);
      writer.WriteAt(0, bytes, sizeof bytes);
      if (Helper(path, "read-counter") != std::to_string(counter)) {
        return "the other process read a stale counter";
      }
    }
    return "";
  });

  // The scratch file is deleted after every check has run, failed or not, because report catches
  // each check's exceptions.
  TFileHandler scratch;
  scratch.SetFileName(path);
  scratch.Delete();
  return all_ok ? 0 : kExitFailure;
}

}  // namespace cairn::tool
