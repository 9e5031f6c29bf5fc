/*
 * Keeps the process's sessions, the components that name them and the temporary databases sessions
 * make. TCairnSessionList::Instance creates the list on first use together with the default
 * session; other sessions add themselves when constructed and are looked up by case-insensitive
 * session name, with an empty name meaning the default. Activating a session first activates the
 * default one, which starts the engine, and deactivating the default deactivates all others.
 * OpenDatabase and CloseDatabase count a database's users, making a temporary database when no
 * name matches and freeing it when the last user leaves. All of this state sits under one
 * recursive process lock, which Lock and Unlock hold across a session's use.
 */
#include "engine/table/cairn_session.h"

#include <algorithm>
#include <utility>

#include "engine/core/text.h"
#include "engine/dataset/db_errors.h"
#include "engine/table/cairn_database.h"

namespace cairn {
namespace {

// Everything below is guarded by the process-wide session lock. The
// registries are never freed, so components that outlive static destruction
// still find them.
std::recursive_mutex& SessionMutex() {
  // The lock is recursive because locked methods call each other, for example SetActive into
  // Activate into the list's Add.
  return TEngine::SessionLock();
}

// Set by Instance and cleared by Shutdown.
TCairnSessionList* g_list = nullptr;

std::vector<TSessionUser*>& Users() {
  // Each TSessionUser adds itself here when constructed and removes itself when destroyed;
  // SwitchOwnerComponents walks this list.
  static auto* users = new std::vector<TSessionUser*>;
  return *users;
}

TPasswordDialogHook& DialogHook() {
  static auto* hook = new TPasswordDialogHook;
  return *hook;
}

template <typename T>
void EraseValue(std::vector<T>& items, const T& value) {
  // Removes every entry equal to `value`, not only the first.
  items.erase(std::remove(items.begin(), items.end(), value), items.end());
}

// Sets a flag for the lifetime of a scope.
class TFlagScope {
 public:
  // The destructor clears the flag even when the scope is left by an exception, as when OnStartup
  // throws.
  explicit TFlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~TFlagScope() { flag_ = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

// AskPassword copies the hook out under the lock and calls it after releasing the lock.
void SetPasswordDialogHook(TPasswordDialogHook hook) {
  std::lock_guard guard(SessionMutex());
  DialogHook() = std::move(hook);
}

// ---------------------------------------------------------------- TSessionUser

TSessionUser::TSessionUser() {
  std::lock_guard guard(SessionMutex());
  Users().push_back(this);
}

TSessionUser::~TSessionUser() {
  std::lock_guard guard(SessionMutex());
  EraseValue(Users(), this);
}

// --------------------------------------------------------------- TCairnSession

struct TCairnSession::TState {
  const void* owner = nullptr;
  std::string name;
  // The name sessions are looked up by; Name is separate and used only to build the automatic
  // name.
  std::string session_name;
  // Applied to the engine session on every activation.
  std::string private_dir;
  bool keep_connections = true;
  bool is_default = false;
  bool active = false;
  // OnStartup is running; an activation from inside it skips the event.
  bool starting = false;
  // While on, the session name comes from ApplyAutoSessionName and SetSessionName is refused.
  bool auto_session_name = false;
  // The automatic number held while AutoSessionName is on, else -1.
  int auto_number = -1;
  // In the process's list (false once the list shut down under it).
  bool listed = false;
  // Number of Lock calls not yet matched by Unlock; only the first one activates the session.
  int lock_count = 0;
  // The default session uses the engine's default engine session; any other
  // session owns one while it is active.
  TFileSession* engine_session = nullptr;
  std::unique_ptr<TFileSession> own_engine_session;
  // Temporary databases owned by this session; FreeTemporary removes and frees them.
  std::vector<std::unique_ptr<TCairnDatabase>> temporaries;
};

TCairnSession::TCairnSession(const void* owner) : state_(std::make_unique<TState>()) {
  state_->owner = owner;
  std::lock_guard guard(SessionMutex());
  TCairnSessionList& list = TCairnSessionList::Instance();
  // A session cannot be made for an owner that already has an automatic-name session.
  if (owner != nullptr) {
    for (TCairnSession* session : list.Sessions()) {
      if (session->Owner() == owner && session->AutoSessionName()) {
        DatabaseError(SAutoSessionExists);
      }
    }
  }
  // The new session's name is empty, so Add runs no duplicate check.
  list.Add(this);
}

TCairnSession::~TCairnSession() {
  std::lock_guard guard(SessionMutex());
  // Deactivate runs first, even for a session the list no longer holds.
  Deactivate();
  if (!state_->listed) return;
  TCairnSessionList* list = TCairnSessionList::InstanceOrNull();
  if (list == nullptr) return;
  // The automatic number goes back to the list so a later session can reuse it.
  if (state_->auto_number >= 0) list->FreeAutoNumber(state_->auto_number);
  list->Remove(this);
}

const std::string& TCairnSession::Name() const {
  return state_->name;
}

void TCairnSession::SetName(const std::string& name) {
  state_->name = name;
}

const void* TCairnSession::Owner() const {
  return state_->owner;
}

bool TCairnSession::Active() const {
  return state_->active;
}

void TCairnSession::SetActive(bool active) {
  std::lock_guard guard(SessionMutex());
  if (active) {
    Activate();
  } else {
    Deactivate();
  }
}

void TCairnSession::Activate() {
  TState& s = *state_;
  if (s.active) return;
  // OnStartup runs once per activation attempt; an activation from inside the handler skips it
  // instead of recursing.
  if (!s.starting) {
    {
      TFlagScope starting(s.starting);
      if (OnStartup) OnStartup(*this);
    }
    // The handler may have used the session, which activated it.
    if (s.active) return;
  }
  // A session needs a session name before it can run.
  if (s.session_name.empty()) DatabaseError(SSessionNameMissing);
  TCairnSessionList& list = TCairnSessionList::Instance();
  // A session that Shutdown unlisted is added to the new list again.
  if (!s.listed) list.Add(this);
  // The default session starts the engine, so it must be active before any other session.
  if (!s.is_default) list.DefaultSession().Activate();
  if (s.is_default) {
    TEngine::Initialize();
    s.engine_session = TEngine::DefaultSession();
  } else {
    s.own_engine_session = std::make_unique<TFileSession>();
    s.engine_session = s.own_engine_session.get();
  }
  TFileSession::MakeCurrent(s.engine_session);
  // Active is set before SetPrivateDir so that the Deactivate in the handler, which returns early
  // for an inactive session, actually undoes the activation.
  s.active = true;
  try {
    s.engine_session->SetPrivateDir(s.private_dir);
  } catch (...) {
    Deactivate();
    throw;
  }
}

void TCairnSession::Deactivate() {
  TState& s = *state_;
  if (!s.active) return;
  // Deactivating the default session first stops every other session.
  if (s.is_default) {
    // Every other session runs on the engine the default session started.
    if (TCairnSessionList* list = TCairnSessionList::InstanceOrNull()) {
      std::vector<TCairnSession*> sessions = list->Sessions();
      for (TCairnSession* session : sessions) {
        if (session != this) session->Deactivate();
      }
    }
  }
  // Closing a database closes its datasets, and a dataset that closes may
  // free a temporary database: look the lists up again after each step.
  while (!s.temporaries.empty())
    FreeTemporary(s.temporaries.back().get());
  for (;;) {
    std::vector<TCairnDatabase*> databases = Databases();
    auto open = std::find_if(databases.begin(), databases.end(),
                             [](TCairnDatabase* database) { return database->Connected(); });
    if (open == databases.end()) break;
    (*open)->Close();
  }
  if (s.is_default) {
    // Only the default session shuts the engine down; another session drops its own engine session
    // and makes the default engine session current again.
    TEngine::Shutdown();
  } else {
    s.own_engine_session.reset();
    TFileSession::MakeCurrent(TEngine::DefaultSession());
  }
  s.engine_session = nullptr;
  s.active = false;
}

bool TCairnSession::AutoSessionName() const {
  return state_->auto_session_name;
}

void TCairnSession::SetAutoSessionName(bool value) {
  std::lock_guard guard(SessionMutex());
  TState& s = *state_;
  if (value == s.auto_session_name) return;
  // Turning the automatic name off frees its number but keeps the generated session name.
  if (!value) {
    TCairnSessionList::Instance().FreeAutoNumber(s.auto_number);
    s.auto_number = -1;
    s.auto_session_name = false;
    return;
  }
  // Turning it on is refused while active or when another session of the same owner exists.
  if (s.active) DatabaseError(SSessionActive);
  if (s.owner != nullptr) {
    for (TCairnSession* session : TCairnSessionList::Instance().Sessions()) {
      if (session != this && session->Owner() == s.owner) DatabaseError(SAutoSessionExclusive);
    }
  }
  ApplyAutoSessionName();
}

void TCairnSession::ApplyAutoSessionName() {
  TState& s = *state_;
  TCairnSessionList& list = TCairnSessionList::Instance();
  // The lowest free number is taken. With Name "Session" and number 0, the session name becomes
  // "Session_1".
  int number = list.TakeAutoNumber();
  std::string name = s.name + "_" + std::to_string(number + 1);
  TCairnSession* holder = list.FindSessionOrNull(name);
  // When another session already holds the name, the number is handed back before raising.
  if (holder != nullptr && holder != this) {
    list.FreeAutoNumber(number);
    DatabaseErrorFmt(SDuplicateSessionName, {name});
  }
  // The state is set before the components are switched, and restored with the number freed if
  // switching fails.
  std::string old_name = s.session_name;
  s.session_name = name;
  s.auto_session_name = true;
  s.auto_number = number;
  try {
    SwitchOwnerComponents(name);
  } catch (...) {
    s.session_name = old_name;
    s.auto_session_name = false;
    s.auto_number = -1;
    list.FreeAutoNumber(number);
    throw;
  }
}

void TCairnSession::SwitchOwnerComponents(const std::string& name) {
  if (state_->owner == nullptr) return;
  std::vector<TSessionUser*> targets;
  for (TSessionUser* user : Users()) {
    // Only components of this owner whose session name differs case-insensitively from `name` are
    // touched.
    if (user->Owner() == state_->owner && !EqualsIgnoreCase(user->SessionName(), name)) {
      targets.push_back(user);
    }
  }
  // All or nothing: a component that cannot change (it is open) puts the
  // ones already switched back.
  std::vector<std::pair<TSessionUser*, std::string>> switched;
  try {
    for (TSessionUser* user : targets) {
      std::string old_name = user->SessionName();
      user->SetSessionName(name);
      switched.emplace_back(user, std::move(old_name));
    }
  } catch (...) {
    // Rolls back in reverse order to each component's old name, then rethrows.
    for (auto it = switched.rbegin(); it != switched.rend(); ++it)
      it->first->SetSessionName(it->second);
    throw;
  }
}

bool TCairnSession::KeepConnections() const {
  return state_->keep_connections;
}

void TCairnSession::SetKeepConnections(bool value) {
  state_->keep_connections = value;
}

std::string TCairnSession::PrivateDir() {
  TSessionLock lock(*this);
  // The engine session's private directory is returned upper-cased in ASCII.
  return UpperAscii(state_->engine_session->PrivateDir());
}

void TCairnSession::SetPrivateDir(const std::string& dir) {
  TSessionLock lock(*this);
  // Kept in the state as well so that each later activation applies it again.
  state_->private_dir = dir;
  state_->engine_session->SetPrivateDir(dir);
}

const std::string& TCairnSession::SessionName() const {
  return state_->session_name;
}

void TCairnSession::SetSessionName(const std::string& name) {
  std::lock_guard guard(SessionMutex());
  TState& s = *state_;
  // Refused while the automatic name is on or the session is active; an empty name skips the
  // duplicate check.
  if (s.auto_session_name) DatabaseError(SAutoSessionActive);
  if (s.active) DatabaseError(SSessionActive);
  if (!name.empty()) {
    TCairnSession* holder = TCairnSessionList::Instance().FindSessionOrNull(name);
    if (holder != nullptr && holder != this) DatabaseErrorFmt(SDuplicateSessionName, {name});
  }
  s.session_name = name;
}

void TCairnSession::AddPassword(const std::string& password) {
  TSessionLock lock(*this);
  state_->engine_session->Passwords().Add(password);
}

void TCairnSession::RemovePassword(const std::string& password) {
  TSessionLock lock(*this);
  state_->engine_session->Passwords().Remove(password);
}

void TCairnSession::RemoveAllPasswords() {
  TSessionLock lock(*this);
  state_->engine_session->Passwords().RemoveAll();
}

bool TCairnSession::AskPassword() {
  // An OnPassword handler decides alone; it must set `continue_` to true to go on.
  if (OnPassword) {
    bool continue_ = false;
    OnPassword(*this, continue_);
    return continue_;
  }
  TPasswordDialogHook hook;
  {
    std::lock_guard guard(SessionMutex());
    hook = DialogHook();
  }
  // Without a hook the answer is false.
  return hook ? hook(*this) : false;
}

TFileSession& TCairnSession::EngineSession() {
  std::lock_guard guard(SessionMutex());
  // The engine session is created on demand by activating.
  Activate();
  return *state_->engine_session;
}

void TCairnSession::Lock() {
  std::recursive_mutex& mutex = SessionMutex();
  // The mutex stays held after Lock returns, until the matching Unlock.
  mutex.lock();
  if (++state_->lock_count > 1) return;
  try {
    // Only the first, outermost Lock activates the session and makes its engine session current.
    Activate();
    TFileSession::MakeCurrent(state_->engine_session);
  } catch (...) {
    // On failure the count and the mutex are both undone, so a failed Lock needs no Unlock.
    --state_->lock_count;
    mutex.unlock();
    throw;
  }
}

void TCairnSession::Unlock() {
  // An Unlock with no Lock outstanding does nothing, so it never releases a mutex it does not
  // hold.
  if (state_->lock_count == 0) return;
  --state_->lock_count;
  SessionMutex().unlock();
}

TCairnDatabase& TCairnSession::OpenDatabase(const std::string& name, const void* owner) {
  TSessionLock lock(*this);
  // Names match case-insensitively, and a database with an empty DatabaseName matches only when it
  // is temporary.
  auto matches = [&name](const TCairnDatabase* database) {
    const std::string& database_name = database->DatabaseName();
    return EqualsIgnoreCase(database_name, name) &&
           (!database_name.empty() || database->Temporary());
  };
  std::vector<TCairnDatabase*> databases = Databases();
  TCairnDatabase* found = nullptr;
  // A shared database of the same owner is preferred; after that, the first match of any owner is
  // used.
  if (owner != nullptr) {
    for (TCairnDatabase* database : databases) {
      if (database->Owner() == owner && database->HandleShared() && matches(database)) {
        found = database;
        break;
      }
    }
  }
  if (found == nullptr) {
    auto it = std::find_if(databases.begin(), databases.end(), matches);
    if (it != databases.end()) found = *it;
  }
  if (found != nullptr) {
    found->Open();
  } else {
    // With no match, a temporary database is made for `name`, takes the session's KeepConnections,
    // and is freed again if opening fails.
    state_->temporaries.push_back(std::unique_ptr<TCairnDatabase>(new TCairnDatabase(*this, name)));
    found = state_->temporaries.back().get();
    found->SetKeepConnection(state_->keep_connections);
    try {
      found->Open();
    } catch (...) {
      FreeTemporary(found);
      throw;
    }
  }
  // Every successful open adds one use, which CloseDatabase takes back.
  found->AddUse();
  return *found;
}

void TCairnSession::CloseDatabase(TCairnDatabase& database) {
  std::lock_guard guard(SessionMutex());
  // Nothing happens until ReleaseUse reports that the last user left.
  if (!database.ReleaseUse()) return;
  if (database.Temporary()) {
    // A temporary database is freed by the session that made it, which may differ from this one.
    database.TemporaryOwner()->FreeTemporary(&database);
  } else {
    database.Close();
  }
}

std::vector<TCairnDatabase*> TCairnSession::Databases() const {
  // Every live database is filtered down to those that name this session.
  std::vector<TCairnDatabase*> databases = TCairnDatabase::All();
  databases.erase(
      std::remove_if(databases.begin(), databases.end(),
                     [this](TCairnDatabase* database) { return !database->Names(*this); }),
      databases.end());
  return databases;
}

void TCairnSession::FreeTemporary(TCairnDatabase* database) {
  std::lock_guard guard(SessionMutex());
  auto& temporaries = state_->temporaries;
  auto it = std::find_if(temporaries.begin(), temporaries.end(),
                         [database](const auto& held) { return held.get() == database; });
  // A database not held as a temporary is ignored.
  if (it == temporaries.end()) return;
  // Out of the list before it goes: its datasets close while it is freed.
  std::unique_ptr<TCairnDatabase> doomed = std::move(*it);
  temporaries.erase(it);
  doomed.reset();
}

void TCairnSession::Unlist() {
  // Used by Shutdown; the automatic flags are cleared without freeing the number, since the list
  // is about to go.
  Deactivate();
  state_->listed = false;
  state_->auto_session_name = false;
  state_->auto_number = -1;
}

bool TCairnSession::IsDefault() const {
  return state_->is_default;
}

// ----------------------------------------------------------- TCairnSessionList

struct TCairnSessionList::TState {
  std::vector<TCairnSession*> sessions;
  std::unique_ptr<TCairnSession> default_session;
  // Bit k set: automatic session number k is taken.
  std::vector<bool> auto_numbers;
};

TCairnSessionList::TCairnSessionList() : state_(std::make_unique<TState>()) {}
TCairnSessionList::~TCairnSessionList() = default;

TCairnSessionList& TCairnSessionList::Instance() {
  std::lock_guard guard(SessionMutex());
  // g_list is set before the default session is constructed, because the session's constructor
  // calls Instance and would otherwise make a second list.
  if (g_list == nullptr) {
    g_list = new TCairnSessionList();
    // The session registers itself with the list just made: it is the first
    // one, the default session.
    auto session = std::make_unique<TCairnSession>(nullptr);
    // is_default is set only after construction, and the session names itself "Default".
    session->state_->is_default = true;
    session->SetName("Default");
    session->SetSessionName("Default");
    g_list->state_->default_session = std::move(session);
  }
  return *g_list;
}

TCairnSessionList* TCairnSessionList::InstanceOrNull() {
  std::lock_guard guard(SessionMutex());
  return g_list;
}

void TCairnSessionList::Shutdown() {
  std::lock_guard guard(SessionMutex());
  TCairnSessionList* list = g_list;
  if (list == nullptr) return;
  // Deactivating the default session also deactivates every other session.
  list->DefaultSession().SetActive(false);
  std::vector<TCairnSession*> sessions = list->state_->sessions;
  // The sessions are walked over a copy, because Remove changes the list.
  for (TCairnSession* session : sessions) {
    if (!session->IsDefault()) {
      session->Unlist();
      list->Remove(session);
    }
  }
  list->state_->default_session.reset();
  // g_list is cleared before the delete; sessions that are still alive keep listed false, so their
  // destructors skip the list.
  g_list = nullptr;
  delete list;
}

TCairnSession& TCairnSessionList::DefaultSession() {
  return *state_->default_session;
}

TCairnSession& TCairnSessionList::FindSession(const std::string& name) {
  TCairnSession* session = FindSessionOrNull(name);
  if (session == nullptr) DatabaseErrorFmt(SInvalidSessionName, {name});
  return *session;
}

TCairnSession* TCairnSessionList::FindSessionOrNull(const std::string& name) {
  std::lock_guard guard(SessionMutex());
  // An empty name always finds the default session.
  if (name.empty()) return state_->default_session.get();
  for (TCairnSession* session : state_->sessions) {
    if (EqualsIgnoreCase(session->SessionName(), name)) return session;
  }
  return nullptr;
}

const std::vector<TCairnSession*>& TCairnSessionList::Sessions() const {
  return state_->sessions;
}

int TCairnSessionList::TakeAutoNumber() {
  std::lock_guard guard(SessionMutex());
  std::vector<bool>& numbers = state_->auto_numbers;
  // With flags {true, false, true}, number 1 is taken; when every flag is set, a new one is
  // appended.
  auto free = std::find(numbers.begin(), numbers.end(), false);
  int number = static_cast<int>(free - numbers.begin());
  if (free == numbers.end()) {
    numbers.push_back(true);
  } else {
    *free = true;
  }
  return number;
}

void TCairnSessionList::FreeAutoNumber(int number) {
  std::lock_guard guard(SessionMutex());
  // Numbers out of range, such as -1, are ignored.
  if (number >= 0 && number < static_cast<int>(state_->auto_numbers.size())) {
    state_->auto_numbers[static_cast<size_t>(number)] = false;
  }
}

std::recursive_mutex& TCairnSessionList::Lock() {
  return SessionMutex();
}

void TCairnSessionList::Add(TCairnSession* session) {
  std::lock_guard guard(SessionMutex());
  const std::string& name = session->SessionName();
  if (!name.empty()) {
    TCairnSession* holder = FindSessionOrNull(name);
    // Raises for a duplicate non-empty name before the session is listed.
    if (holder != nullptr && holder != session) DatabaseErrorFmt(SDuplicateSessionName, {name});
  }
  state_->sessions.push_back(session);
  session->state_->listed = true;
}

void TCairnSessionList::Remove(TCairnSession* session) {
  std::lock_guard guard(SessionMutex());
  // Removes the pointer from the list without touching the session's listed flag.
  EraseValue(state_->sessions, session);
}

}  // namespace cairn
