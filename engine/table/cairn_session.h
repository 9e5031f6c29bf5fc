// TCairnSession and TCairnSessionList: the session components of the table
// layer. A session owns an engine session (TFileSession: error context,
// passwords, memory files) while it is active, and the temporary databases
// made for its datasets. The process has one session list, made on first use
// with a first session named "Default".
//
// Invariants, all kept under the process-wide session lock
// (TEngine::SessionLock()):
// - an active session other than the default one implies an active default
//   session (activating one activates the default first; deactivating the
//   default deactivates the others first);
// - the engine is initialised exactly while the default session is active;
// - a session's temporary databases exist only while it is active.
#pragma once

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

// Texts of the session component's misuse checks (raised as EDatabaseError).
inline constexpr const char* SSessionNameMissing = "Session name is missing.";
inline constexpr const char* SSessionActive = "Cannot perform this operation on an active session.";
inline constexpr const char* SDuplicateSessionName = "Session name %s already exists.";
inline constexpr const char* SInvalidSessionName = "Session name %s is not valid.";
inline constexpr const char* SAutoSessionExclusive =
    "The active auto-session can be the only active session.";
inline constexpr const char* SAutoSessionExists = "This auto-session already exists.";
inline constexpr const char* SAutoSessionActive =
    "Cannot perform this operation on the active auto-session.";

// OnPassword: the handler adds passwords and sets `continue_` to try again.
using TPasswordEvent = std::function<void(TCairnSession& sender, bool& continue_)>;
using TSessionNotifyEvent = std::function<void(TCairnSession& sender)>;

// The engine's password dialog, installed by the program (a Qt window). It is
// shown for `session` and returns true when it closed with OK. With none
// installed, a table without its password fails with 10498 at once.
using TPasswordDialogHook = std::function<bool(TCairnSession& session)>;
void SetPasswordDialogHook(TPasswordDialogHook hook);

// A component that names its session (a database, a dataset). While it
// lives it is known to the process, so that a session turning its
// AutoSessionName on can switch the components of its owner to its new name.
class TSessionUser {
 public:
  TSessionUser();
  virtual ~TSessionUser();
  TSessionUser(const TSessionUser&) = delete;
  TSessionUser& operator=(const TSessionUser&) = delete;

  virtual const void* Owner() const = 0;
  virtual const std::string& SessionName() const = 0;
  // Raises when the component cannot change sessions now (it is open).
  virtual void SetSessionName(const std::string& name) = 0;
};

class TCairnSession {
 public:
  // `owner` groups components as a form does (auto-session names, shared
  // databases); nullptr for none. On an owner that already has a session
  // with AutoSessionName on, raises "This auto-session already exists.".
  explicit TCairnSession(const void* owner = nullptr);
  // Deactivates the session (freeing its temporary databases).
  ~TCairnSession();
  TCairnSession(const TCairnSession&) = delete;
  TCairnSession& operator=(const TCairnSession&) = delete;

  // The component's own name; AutoSessionName builds the session name on it.
  const std::string& Name() const;
  void SetName(const std::string& name);
  const void* Owner() const;

  const char* EngineVersion() const { return kEngineVersion; }
  void SetEngineVersion(const std::string& /*ignored*/) {}
  bool Active() const;
  void SetActive(bool active);
  bool AutoSessionName() const;
  void SetAutoSessionName(bool value);
  bool KeepConnections() const;
  void SetKeepConnections(bool value);
  // Stored in the engine session; read back in upper case. Both run under
  // the session lock, so both make the session active.
  std::string PrivateDir();
  void SetPrivateDir(const std::string& dir);
  const std::string& SessionName() const;
  void SetSessionName(const std::string& name);

  TPasswordEvent OnPassword;
  TSessionNotifyEvent OnStartup;

  // The session's password list; each runs under the session lock.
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
  // One dataset stopped using `database`. When it was the last one and the
  // database does not keep its connection, a temporary database is freed and
  // any other one closed.
  void CloseDatabase(TCairnDatabase& database);
  // The database components that name this session, in creation order.
  std::vector<TCairnDatabase*> Databases() const;

 private:
  friend class TCairnSessionList;
  friend class TCairnDatabase;
  struct TState;

  void Activate();
  void Deactivate();
  void ApplyAutoSessionName();
  void SwitchOwnerComponents(const std::string& name);
  void FreeTemporary(TCairnDatabase* database);
  // Leaves the list at shutdown while its holder keeps it alive.
  void Unlist();
  bool IsDefault() const;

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
  // The list when it exists; never makes one.
  static TCairnSessionList* InstanceOrNull();
  // Deactivates every session and frees the list with its default session.
  // Sessions made by their holders are left inactive and unlisted; their
  // holders free them.
  static void Shutdown();

  // The first session added: "Default".
  TCairnSession& DefaultSession();
  // An empty name is the default session; an unknown name raises "Session
  // name %s is not valid.". Names are compared without regard to case.
  TCairnSession& FindSession(const std::string& name);
  TCairnSession* FindSessionOrNull(const std::string& name);
  const std::vector<TCairnSession*>& Sessions() const;

  // The lowest free automatic session number, now taken; and freeing one.
  int TakeAutoNumber();
  void FreeAutoNumber(int number);
  // The process-wide lock around session activation and the list.
  std::recursive_mutex& Lock();

  ~TCairnSessionList();
  TCairnSessionList(const TCairnSessionList&) = delete;
  TCairnSessionList& operator=(const TCairnSessionList&) = delete;

 private:
  friend class TCairnSession;
  struct TState;

  TCairnSessionList();
  // Sessions register themselves.
  void Add(TCairnSession* session);
  void Remove(TCairnSession* session);

  std::unique_ptr<TState> state_;
};

}  // namespace cairn
