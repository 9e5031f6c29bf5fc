// TCairnDatabase: the database component. It groups the datasets that use
// one directory of tables within a session. A dataset without a database
// name gets a temporary database made for it, owned by the session.
//
// A database names its session (SessionName, empty for the default session)
// and finds it by that name whenever it needs it, so renaming or recreating
// a session never leaves it pointing at a dead one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/table/cairn_session.h"

namespace cairn {

class TDataSet;

// Texts of the database component's misuse checks (raised as EDatabaseError).
inline constexpr const char* SDatabaseNameMissing = "Database name is missing.";
inline constexpr const char* SDatabaseOpen = "Cannot perform this operation on an open database.";
inline constexpr const char* SInvalidDatabaseName = "Database name %s is not valid.";
inline constexpr const char* SDuplicateDatabaseName = "Database name %s already exists.";

class TCairnDatabase : public TSessionUser {
 public:
  using TNotifyEvent = std::function<void(TCairnDatabase& sender)>;

  // `owner` as for sessions.
  explicit TCairnDatabase(const void* owner = nullptr);
  // Closes the database (and with it its datasets).
  ~TCairnDatabase() override;

  const std::string& Name() const;
  void SetName(const std::string& name);
  const void* Owner() const override;

  const char* EngineVersion() const { return kEngineVersion; }
  void SetEngineVersion(const std::string& /*ignored*/) {}
  bool Connected() const;
  void SetConnected(bool connected);
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }
  const std::string& DatabaseName() const;
  void SetDatabaseName(const std::string& name);
  const std::string& Directory() const;
  void SetDirectory(const std::string& directory);
  // Two databases of one name may coexist when both share handles. They are
  // otherwise separate databases: nothing of an open one is shared.
  bool HandleShared() const;
  void SetHandleShared(bool value);
  bool KeepConnection() const;
  void SetKeepConnection(bool value);
  const std::string& SessionName() const override;
  void SetSessionName(const std::string& name) override;
  // Made by the session for a dataset's database name.
  bool Temporary() const;
  TNotifyEvent BeforeConnect;

  // The session the database belongs to (found by SessionName; an unknown
  // name raises "Session name %s is not valid.").
  TCairnSession& Session();
  // The directory tables are found in: for a temporary database whose name
  // holds a path (":", "\" or "/") the name itself, else Directory.
  std::string TableDirectory() const;

  // Datasets attached while open; closing the database closes them.
  void AttachDataSet(TDataSet* data_set);
  void DetachDataSet(TDataSet* data_set);
  const std::vector<TDataSet*>& DataSets() const;
  // The datasets using the database (OpenDatabase minus CloseDatabase).
  int UseCount() const;

  // Every live database component of the process, in creation order.
  static std::vector<TCairnDatabase*> All();

 private:
  friend class TCairnSession;
  struct TState;

  // A temporary database of `session` for a dataset's `name`.
  TCairnDatabase(TCairnSession& session, const std::string& name);
  void Register();
  // Whether this database names `session`.
  bool Names(const TCairnSession& session) const;
  // Raises, or frees an unused temporary, when another database of `session`
  // has `name`.
  void CheckUnique(TCairnSession& session, const std::string& name);
  void CloseDataSets();
  // The use count kept by OpenDatabase and CloseDatabase. ReleaseUse answers
  // whether the last user left a database that does not keep its connection
  // (and that is not already closing or being freed).
  void AddUse();
  bool ReleaseUse();
  // The session that made a temporary database and frees it.
  TCairnSession* TemporaryOwner() const;

  std::unique_ptr<TState> state_;
};

}  // namespace cairn
