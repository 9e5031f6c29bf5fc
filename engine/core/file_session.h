// The engine session: per-session error context, passwords and memory files,
// and the process-wide state around it (current session, engine locks).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/memory_file.h"
#include "engine/core/password_list.h"

namespace cairn {

// What the last error raised with context was about. Replaced by every raise
// with context, read by every error text built afterwards.
struct TErrorContext {
  uint16_t error_code = 0;
  uint16_t os_error = 0;
  std::string file;
  std::string field;
  std::string index;
  std::string text;
};

class TFileSession {
 public:
  TFileSession();
  ~TFileSession();
  TFileSession(const TFileSession&) = delete;
  TFileSession& operator=(const TFileSession&) = delete;

  TErrorContext& Context() { return context_; }
  const TErrorContext& Context() const { return context_; }
  TPasswordList& Passwords() { return passwords_; }
  TMemoryFileList& MemoryFiles() { return memory_files_; }

  // Stored only; no engine operation uses it.
  const std::string& PrivateDir() const { return private_dir_; }
  void SetPrivateDir(const std::string& dir) { private_dir_ = dir.substr(0, 255); }

  // The session errors are written into and read from. Current() raises 10758
  // while the engine is not initialised.
  static TFileSession* Current();
  static TFileSession* CurrentOrNull();
  static void MakeCurrent(TFileSession* session);

 private:
  TErrorContext context_;
  TPasswordList passwords_;
  TMemoryFileList memory_files_;
  std::string private_dir_;
};

// Engine start and stop. Initialize creates the default engine session, makes
// it current and creates the process-wide locks; it is idempotent. Shutdown
// frees the default session.
class TEngine {
 public:
  static void Initialize();
  static void Shutdown();
  static bool Initialized();
  static TFileSession* DefaultSession();

  // The process-wide locks: memory files and sessions. (Tables with a locale
  // are refused, so no locale is ever switched to and needs no lock.)
  static std::recursive_mutex& MemoryFileLock();
  static std::recursive_mutex& SessionLock();
};

// Initialises the engine for the lifetime of a scope (tools and tests).
class TEngineScope {
 public:
  TEngineScope() { TEngine::Initialize(); }
  ~TEngineScope() { TEngine::Shutdown(); }
  TEngineScope(const TEngineScope&) = delete;
  TEngineScope& operator=(const TEngineScope&) = delete;
};

}  // namespace cairn
