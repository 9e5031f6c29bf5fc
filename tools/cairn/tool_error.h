// Failures of the tool that are not engine errors: bad command lines and bad
// input files. Engine errors pass as ECairnEngineError.
#pragma once

#include <stdexcept>
#include <string>

namespace cairn::tool {

// Exit status of a usage error.
inline constexpr int kExitUsage = 2;
// Exit status of an engine error or a failed operation.
inline constexpr int kExitFailure = 1;

class TToolError : public std::runtime_error {
 public:
  TToolError(const std::string& message, int exit_status)
      : std::runtime_error(message), exit_status_(exit_status) {}
  int ExitStatus() const { return exit_status_; }

 private:
  int exit_status_;
};

[[noreturn]] inline void UsageError(const std::string& message) {
  throw TToolError(message, kExitUsage);
}

[[noreturn]] inline void Failure(const std::string& message) {
  throw TToolError(message, kExitFailure);
}

}  // namespace cairn::tool
