// A second process with its standard input and output connected to pipes:
// the workers of "stress", the helpers of "lockcheck", and the tests.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace cairn::tool {

class TChildProcess {
 public:
  explicit TChildProcess(const std::vector<std::string>& argv);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // The next line of the child's output without its newline; empty at the end.
  std::string ReadLine();
  // Everything the child writes until it exits.
  std::string ReadAll();
  // Sends one line to the child's input.
  void WriteLine(const std::string& line);
  // Sends a line and returns the child's one-line answer.
  std::string Ask(const std::string& line);
  // Closing the child's input tells a holding child to finish.
  void CloseInput();
  // Waits for the child and returns its exit status (-1 when killed).
  int Wait();
  // Ends the child at once (SIGKILL), as a crash or a power cut would.
  void Kill();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
};

// Result of running a program to its end.
struct TRunResult {
  int exit_status = -1;
  std::string out;
  std::string err;
};

// Runs `argv` with `input` on its standard input and collects its output.
TRunResult RunProgram(const std::vector<std::string>& argv, const std::string& input = "");

// The running program's own file, and the directory it is in.
std::string SelfPath();
std::string BinaryDirectory();

}  // namespace cairn::tool
