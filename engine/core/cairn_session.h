// TCairnSession and TCairnSessionList: the session components of the table
// layer. A session owns an engine session (TFileSession: error context,
// passwords, memory files) while it is active, and the databases of its
// datasets. The process has one session list, made at start-up with a first
// session named "Default".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/file_session.h"

namespace cairn {

class TCairnDatabase;
class TCairnSession;

// Engine version the components report.
inline constexpr char kEngineVersion[] = "1.21";

// OnPassword: the handler adds passwords and sets `continue_` to try again.
using TPasswordEvent = std::function<void(TCairnSession& sender, bool& continue_)>;
using TSessionNotifyEvent = std::function<void(TCairnSession& sender)>;

// The engine's password dialog, installed by the program (a Qt window). It is
// shown for `session` and returns true when it closed with OK. With none
// installed, a table without its password fails with 10498 at once.
using TPasswordDialogHook = std::function<bool(TCairnSession& session)>;
void SetPasswordDialogHook(TPasswordDialogHook hook);

class TCairnSession {
 public:
  // `owner` groups components as a form does (auto-session names, shared
  // databases); nullptr for none.
  explicit TCairnSession(const void* owner = nullptr);
  ~TCairnSession();
  TCairnSession(const TCairnSession&) = delete;
  TCairnSession& operator=(const TCairnSession&) = delete;

  const char* EngineVersion() const { return kEngineVersion; }
  bool Active() const;
  void SetActive(bool active);
  bool AutoSessionName() const;
  void SetAutoSessionName(bool value);
  bool KeepConnections() const;
  void SetKeepConnections(bool value);
  // Stored in the engine session; read back in upper case.
  std::string PrivateDir() const;
  void SetPrivateDir(const std::string& dir);
  const std::string& SessionName() const;
  void SetSessionName(const std::string& name);
  const void* Owner() const;

  TPasswordEvent OnPassword;
  TSessionNotifyEvent OnStartup;

  void AddPassword(const std::string& password);
  void RemovePassword(const std::string& password);
  void RemoveAllPasswords();

  // The password callback of one table open: OnPassword when assigned, else
  // the installed dialog; true to try again.
  bool AskPassword();

  // The engine session, making the session active when it is not.
  TFileSession& EngineSession();

  // Locking (nestable): the process-wide session lock, with this session's
  // engine session made current (activating the session when needed).
  void Lock();
  void Unlock();

  // The database a dataset of `owner` uses for `name`: an existing one
  // (shared-handle databases of the same owner first), else a new temporary
  // one. It is opened and its use count raised by one.
  TCairnDatabase& OpenDatabase(const std::string& name, const void* owner);
  // One dataset stopped using `database`.
  void CloseDatabase(TCairnDatabase& database);
  // Databases register themselves.
  void AddDatabase(TCairnDatabase* database);
  void RemoveDatabase(TCairnDatabase* database);
  const std::vector<TCairnDatabase*>& Databases() const;

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

// Holds a session's lock for the lifetime of a scope.
class TSessionLock {
 public:
  explicit TSessionLock(TCairnSession& session) : session_(session) { session_.Lock(); }
  ~TSessionLock() { session_.Unlock(); }
  TSessionLock(const TSessionLock&) = delete;
  TSessionLock& operator=(const TSessionLock&) = delete;

 private:
  TCairnSession& session_;
};

class TCairnSessionList {
 public:
  // The process's list; made with its default session on first use.
  static TCairnSessionList& Instance();
  // Frees every session (shutdown).
  static void Shutdown();

  // The first session added: "Default".
  TCairnSession& DefaultSession();
  // An empty name is the default session; an unknown name raises "Session
  // name %s is not valid.".
  TCairnSession& FindSession(const std::string& name);
  TCairnSession* FindSessionOrNull(const std::string& name);
  const std::vector<TCairnSession*>& Sessions() const;

  // Sessions register themselves.
  void Add(TCairnSession* session);
  void Remove(TCairnSession* session);
  // The lowest free automatic session number, now taken; and freeing one.
  int TakeAutoNumber();
  void FreeAutoNumber(int number);
  std::recursive_mutex& Lock();

  TCairnSessionList();
  ~TCairnSessionList();

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

}  // namespace cairn
