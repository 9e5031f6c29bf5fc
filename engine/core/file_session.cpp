/*
 * Holds the process-wide engine state in function-local statics: a default session owned from
 * Initialize to Shutdown, and a pointer to the session now current. Initialize and Shutdown run
 * under the session lock, and Current raises kErrNotInitialized while no session is current.
 */
#include "engine/core/file_session.h"

#include "engine/core/cairn_error.h"

namespace cairn {
namespace {

// Process-wide engine state. The default session lives from Initialize to
// Shutdown; `current` names whichever session is active at the moment.
struct TEngineState {
  std::unique_ptr<TFileSession> default_session;
  TFileSession* current = nullptr;
};

TEngineState& State() {
  static TEngineState state;
  return state;
}

}  // namespace

TFileSession::TFileSession() = default;
TFileSession::~TFileSession() {
  // A session destroyed while current hands over to the default session, so Current does not
  // return the destroyed session.
  if (State().current == this) State().current = State().default_session.get();
}

TFileSession* TFileSession::Current() {
  TFileSession* session = State().current;
  if (session == nullptr) RaiseError(kErrNotInitialized);
  return session;
}

TFileSession* TFileSession::CurrentOrNull() {
  return State().current;
}

void TFileSession::MakeCurrent(TFileSession* session) {
  // Null picks the default session, which is itself null after Shutdown, so Current then raises.
  State().current = session ? session : State().default_session.get();
}

void TEngine::Initialize() {
  std::lock_guard guard(SessionLock());
  TEngineState& state = State();
  // A second Initialize keeps the existing default session and whichever session is current.
  if (state.default_session) return;
  state.default_session = std::make_unique<TFileSession>();
  state.current = state.default_session.get();
}

void TEngine::Shutdown() {
  std::lock_guard guard(SessionLock());
  TEngineState& state = State();
  // Clearing current first means the default session's destructor finds it is not current and
  // leaves current null.
  state.current = nullptr;
  state.default_session.reset();
}

bool TEngine::Initialized() {
  return State().default_session != nullptr;
}

TFileSession* TEngine::DefaultSession() {
  return State().default_session.get();
}

std::recursive_mutex& TEngine::MemoryFileLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::recursive_mutex& TEngine::SessionLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace cairn
