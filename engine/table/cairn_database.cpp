/*
 * Holds one database's settings in a TState behind a pointer, and keeps every instance in a
 * process-wide registry guarded by the session lock. Connecting resolves the session (the owner
 * for a temporary database, otherwise by name), checks that the database name is unique in it, and
 * sets the connected flag. Disconnecting first closes every attached dataset, while the closing
 * flag keeps a dataset's own close from re-entering. Directory and session name can change only
 * while disconnected, and so can the database name. A use count tells the caller when an unused
 * database that is not kept has no more users.
 */
#include "engine/table/cairn_database.h"

#include <algorithm>

#include "engine/core/text.h"
#include "engine/dataset/data_set.h"
#include "engine/dataset/db_errors.h"

namespace cairn {
namespace {

// Guarded by the process-wide session lock; never freed (see the session
// registries).
std::vector<TCairnDatabase*>& Registry() {
  // Because the vector is never deleted, a database destroyed late in program exit can still
  // remove itself from it.
  static auto* databases = new std::vector<TCairnDatabase*>;
  return *databases;
}

std::recursive_mutex& SessionMutex() {
  return TEngine::SessionLock();
}

// A database name that is a path: a temporary database then finds its
// tables there, and a named database may not have one.
bool HoldsPath(const std::string& name) {
  // Any colon, backslash or slash makes the name count as a path.
  return name.find_first_of(":\\/") != std::string::npos;
}

}  // namespace

struct TCairnDatabase::TState {
  const void* owner = nullptr;
  std::string name;
  std::string database_name;
  std::string directory;
  std::string session_name;
  bool connected = false;
  bool handle_shared = false;
  bool keep_connection = true;
  bool temporary = false;
  // Set while Close runs and for good once the destructor started: a dataset
  // that closes meanwhile must not close or free the database again.
  bool closing = false;
  TCairnSession* temporary_owner = nullptr;
  std::vector<TDataSet*> data_sets;
  int use_count = 0;
};

TCairnDatabase::TCairnDatabase(const void* owner) : state_(std::make_unique<TState>()) {
  state_->owner = owner;
  Register();
}

TCairnDatabase::TCairnDatabase(TCairnSession& session, const std::string& name)
    : state_(std::make_unique<TState>()) {
  state_->temporary = true;
  state_->temporary_owner = &session;
  state_->database_name = name;
  state_->session_name = session.SessionName();
  Register();
}

TCairnDatabase::~TCairnDatabase() {
  std::lock_guard guard(SessionMutex());
  // A database destroyed while connected closes its datasets first, unless a running Close is
  // already doing so.
  if (state_->connected && !state_->closing) {
    state_->closing = true;
    CloseDataSets();
    state_->connected = false;
  }
  // closing stays set from here on, so a dataset closing during destruction never closes this
  // database again.
  state_->closing = true;
  std::vector<TCairnDatabase*>& registry = Registry();
  // This instance is removed so that All never returns a destroyed database.
  registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
}

void TCairnDatabase::Register() {
  std::lock_guard guard(SessionMutex());
  Registry().push_back(this);
}

std::vector<TCairnDatabase*> TCairnDatabase::All() {
  std::lock_guard guard(SessionMutex());
  // A copy is returned so the caller can iterate over it after the lock is released.
  return Registry();
}

const std::string& TCairnDatabase::Name() const {
  return state_->name;
}

void TCairnDatabase::SetName(const std::string& name) {
  state_->name = name;
}

const void* TCairnDatabase::Owner() const {
  return state_->owner;
}

bool TCairnDatabase::Connected() const {
  return state_->connected;
}

void TCairnDatabase::SetConnected(bool connected) {
  std::lock_guard guard(SessionMutex());
  TState& s = *state_;
  if (connected == s.connected) return;
  if (connected) {
    // BeforeConnect runs first, so a handler can still set the name that is checked below.
    if (BeforeConnect) BeforeConnect(*this);
    if (!s.temporary && s.database_name.empty()) DatabaseError(SDatabaseNameMissing);
    TCairnSession& session = Session();
    // The session stays locked while uniqueness is checked.
    TSessionLock lock(session);
    CheckUnique(session, s.database_name);
    s.connected = true;
    return;
  }
  // A second disconnect while one is closing datasets returns at once.
  if (s.closing) return;
  s.closing = true;
  try {
    CloseDataSets();
  } catch (...) {
    // On failure the database stays connected and the guard is dropped, so the disconnect can be
    // tried again.
    s.closing = false;
    throw;
  }
  s.closing = false;
  s.connected = false;
}

void TCairnDatabase::CloseDataSets() {
  std::vector<TDataSet*>& data_sets = state_->data_sets;
  while (!data_sets.empty()) {
    TDataSet* data_set = data_sets.back();
    // Datasets are closed from the back. Close may detach the dataset itself, and detaching it
    // again below removes it in any case, so each pass shrinks the list.
    data_set->Close();
    // A dataset that closed without detaching is done with all the same.
    DetachDataSet(data_set);
  }
}

const std::string& TCairnDatabase::DatabaseName() const {
  return state_->database_name;
}

void TCairnDatabase::SetDatabaseName(const std::string& name) {
  std::lock_guard guard(SessionMutex());
  if (state_->connected) DatabaseError(SDatabaseOpen);
  if (!state_->temporary && HoldsPath(name)) DatabaseErrorFmt(SInvalidDatabaseName, {name});
  TCairnSession* session = TCairnSessionList::Instance().FindSessionOrNull(state_->session_name);
  // When no session of that name exists, the uniqueness check waits until SetConnected.
  if (session != nullptr) CheckUnique(*session, name);
  state_->database_name = name;
}

void TCairnDatabase::CheckUnique(TCairnSession& session, const std::string& name) {
  if (name.empty()) return;
  for (TCairnDatabase* other : session.Databases()) {
    // Names compare ignoring case; an empty name never clashes, as the check above returns early.
    if (other == this || !EqualsIgnoreCase(other->DatabaseName(), name)) continue;
    // Two databases that both share their handle may use the same name.
    if (state_->handle_shared && other->HandleShared()) continue;
    TState& o = *other->state_;
    // An unused temporary database with the name is freed by its owning session instead of causing
    // a clash; one in use or closing raises the error.
    if (o.temporary && o.use_count == 0 && !o.closing) {
      o.temporary_owner->FreeTemporary(other);
      continue;
    }
    DatabaseErrorFmt(SDuplicateDatabaseName, {name});
  }
}

const std::string& TCairnDatabase::Directory() const {
  return state_->directory;
}

void TCairnDatabase::SetDirectory(const std::string& directory) {
  if (state_->connected) DatabaseError(SDatabaseOpen);
  state_->directory = directory;
}

bool TCairnDatabase::HandleShared() const {
  return state_->handle_shared;
}

void TCairnDatabase::SetHandleShared(bool value) {
  state_->handle_shared = value;
}

bool TCairnDatabase::KeepConnection() const {
  return state_->keep_connection;
}

void TCairnDatabase::SetKeepConnection(bool value) {
  state_->keep_connection = value;
}

const std::string& TCairnDatabase::SessionName() const {
  return state_->session_name;
}

void TCairnDatabase::SetSessionName(const std::string& name) {
  if (state_->connected) DatabaseError(SDatabaseOpen);
  state_->session_name = name;
}

bool TCairnDatabase::Temporary() const {
  return state_->temporary;
}

TCairnSession& TCairnDatabase::Session() {
  if (state_->temporary) return *state_->temporary_owner;
  return TCairnSessionList::Instance().FindSession(state_->session_name);
}

bool TCairnDatabase::Names(const TCairnSession& session) const {
  // A temporary database belongs only to its owner. A named one with no session name belongs to
  // the default session, and to none when no session list exists.
  if (state_->temporary) return state_->temporary_owner == &session;
  if (state_->session_name.empty()) {
    TCairnSessionList* list = TCairnSessionList::InstanceOrNull();
    return list != nullptr && &list->DefaultSession() == &session;
  }
  return EqualsIgnoreCase(state_->session_name, session.SessionName());
}

std::string TCairnDatabase::TableDirectory() const {
  // A temporary database whose name is a path keeps its tables there; otherwise Directory is used.
  if (state_->temporary && HoldsPath(state_->database_name)) return state_->database_name;
  return state_->directory;
}

void TCairnDatabase::AttachDataSet(TDataSet* data_set) {
  std::vector<TDataSet*>& data_sets = state_->data_sets;
  // Attaching the same dataset twice keeps one entry, so CloseDataSets closes each dataset once.
  if (std::find(data_sets.begin(), data_sets.end(), data_set) == data_sets.end()) {
    data_sets.push_back(data_set);
  }
}

void TCairnDatabase::DetachDataSet(TDataSet* data_set) {
  std::vector<TDataSet*>& data_sets = state_->data_sets;
  data_sets.erase(std::remove(data_sets.begin(), data_sets.end(), data_set), data_sets.end());
}

const std::vector<TDataSet*>& TCairnDatabase::DataSets() const {
  return state_->data_sets;
}

int TCairnDatabase::UseCount() const {
  return state_->use_count;
}

void TCairnDatabase::AddUse() {
  ++state_->use_count;
}

bool TCairnDatabase::ReleaseUse() {
  TState& s = *state_;
  // A release below zero is ignored. The result is true when no use is left, the connection is not
  // kept, and no close is in progress.
  if (s.use_count > 0) --s.use_count;
  return s.use_count == 0 && !s.keep_connection && !s.closing;
}

TCairnSession* TCairnDatabase::TemporaryOwner() const {
  return state_->temporary_owner;
}

}  // namespace cairn
