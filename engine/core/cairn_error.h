// ECairnEngineError and the one way the engine raises errors.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/error_codes.h"
#include "engine/core/exception.h"

namespace cairn {

// One error of an ECairnEngineError: the code and the text built for it
// (without the "Cairn Engine Error # " prefix).
struct TCairnError {
  int ErrorCode = 0;
  std::string Message;
};

// The engine's exception. Its message is "Cairn Engine Error # " + code + " " +
// text, the text built from the current engine session's context at the moment
// the exception is constructed.
class ECairnEngineError : public EDatabaseError {
 public:
  explicit ECairnEngineError(int code);

  int ErrorCode() const { return errors_.front().ErrorCode; }
  const std::vector<TCairnError>& Errors() const { return errors_; }

 private:
  ECairnEngineError(int code, std::string text);
  std::vector<TCairnError> errors_;
};

// Longest error text; longer texts are cut.
inline constexpr size_t kMaxErrorTextLength = 127;

// The text for `code`, built from the current engine session's context and cut
// at kMaxErrorTextLength characters. Codes the engine does not know give the
// generic "Unknown error" text.
std::string ErrorText(int code);

// Clears the current engine session's context, stores the code and the four
// context strings, and throws ECairnEngineError. Code 10758 (engine not
// initialised) has no session to store into and touches no context.
[[noreturn]] void RaiseError(int code, std::string_view file = {}, std::string_view field = {},
                             std::string_view index = {}, std::string_view text = {});

// Same as RaiseError, also keeping the operating system's error number for the
// "unknown operating system error" text.
[[noreturn]] void RaiseOsError(int code, int os_error, std::string_view file);

// Turns a non-zero status returned by an engine operation into an
// ECairnEngineError, leaving the session's context as it is.
void Check(int status);

}  // namespace cairn
