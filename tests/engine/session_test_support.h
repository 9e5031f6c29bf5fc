// Shared pieces of the session and database tests: a fixture that starts and
// ends every test with a fresh session list, a dataset that uses its
// database the way a table component does, and error capture.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "engine/core/cairn_error.h"
#include "engine/table/cairn_database.h"
#include "engine/table/cairn_session.h"
#include "tests/engine/memory_dataset.h"

namespace cairn::test {

class SessionListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TCairnSessionList::Shutdown();
    SetPasswordDialogHook(nullptr);
    ASSERT_FALSE(TEngine::Initialized());
  }
  void TearDown() override {
    TCairnSessionList::Shutdown();
    SetPasswordDialogHook(nullptr);
  }

  TCairnSession& Default() { return TCairnSessionList::Instance().DefaultSession(); }
};

// The message of the EDatabaseError `action` raises, "engine error" for an
// engine error, "no error" when it raises nothing.
inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ECairnEngineError& e) {
    return "engine error " + std::to_string(e.ErrorCode());
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return "no error";
}

// A dataset that opens through its session's database as a table does: the
// database is found or made and opened at open, attached while open, and
// given back at close.
class TSessionDataSet : public TMemoryDataSet {
 public:
  TSessionDataSet(TCairnSession& session, std::string database_name, const void* owner = nullptr)
      : TMemoryDataSet({{"ID", ftInteger}}),
        session_(session),
        database_name_(std::move(database_name)),
        owner_(owner) {}
  ~TSessionDataSet() override { Close(); }

  TCairnDatabase* Database() const { return database_; }

 protected:
  void InternalOpen() override {
    database_ = &session_.OpenDatabase(database_name_, owner_);
    database_->AttachDataSet(this);
    TMemoryDataSet::InternalOpen();
  }
  void InternalClose() override {
    TMemoryDataSet::InternalClose();
    TCairnDatabase* database = std::exchange(database_, nullptr);
    if (database == nullptr) return;
    database->DetachDataSet(this);
    session_.CloseDatabase(*database);
  }

 private:
  TCairnSession& session_;
  std::string database_name_;
  const void* owner_;
  TCairnDatabase* database_ = nullptr;
};

}  // namespace cairn::test
