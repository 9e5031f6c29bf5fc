// Base exceptions shared by the engine and the dataset layer above it.
#pragma once

#include <exception>
#include <string>

namespace cairn {

// Root of every exception this system raises on purpose. Holds a ready-made
// message; what() returns it.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

// Errors of the dataset layer: misuse of a dataset and its fields. The engine's
// own errors derive from it, so that callers can catch both in one place.
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace cairn

namespace cairn {

// A text that cannot be read as the value it should hold: "'x' is not a valid
// integer value" and its kin.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace cairn
