/*
 * Builds the dataset layer's error texts by filling "%s" slots in order and throws them as
 * EDatabaseError. It also keeps one process-wide error handler, which ReportApplicationError calls
 * when one is set and otherwise replaces by a line on stderr.
 */
#include "engine/dataset/db_errors.h"

#include <cstdio>

namespace cairn {

// One pass over the pattern. A "%s" with no argument left is copied as written, and surplus
// arguments are ignored. For example, "Field '%s' not found" with {"Name"} gives "Field 'Name' not
// found".
std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' &&
        next != args.end()) {
      out += *next++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

void DatabaseError(std::string_view text) {
  throw EDatabaseError(std::string(text));
}

void DatabaseErrorFmt(std::string_view pattern, std::initializer_list<std::string_view> args) {
  throw EDatabaseError(FormatText(pattern, args));
}

}  // namespace cairn

namespace cairn {
namespace {

// A function-local static, so the handler exists on first use whatever order the translation units
// start up in.
TApplicationErrorHandler& ErrorHandler() {
  static TApplicationErrorHandler handler;
  return handler;
}

}  // namespace

void SetApplicationErrorHandler(TApplicationErrorHandler handler) {
  ErrorHandler() = std::move(handler);
}

void ReportApplicationError(const std::exception& error) {
  // An empty std::function tests false, which is what sends errors to stderr.
  if (ErrorHandler()) {
    ErrorHandler()(error);
  } else {
    std::fprintf(stderr, "%s\n", error.what());
  }
}

}  // namespace cairn
