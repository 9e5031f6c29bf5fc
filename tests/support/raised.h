// What an action raised, for tests: the engine error code, or the message.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "engine/core/cairn_error.h"

namespace cairn::testing {

// The ECairnEngineError code `action` raised; 0 when it raised nothing.
inline int ErrorCodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ECairnEngineError& e) {
    return e.ErrorCode();
  }
  return 0;
}

// The message of what `action` raised; empty when it raised nothing.
inline std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// The ECairnEngineError code `action` raised and its message; {0, ""} when it
// raised nothing.
inline std::pair<int, std::string> ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ECairnEngineError& e) {
    return {e.ErrorCode(), e.what()};
  }
  return {0, ""};
}

}  // namespace cairn::testing
