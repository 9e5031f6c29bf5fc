// TCairnDatabase: the database component. It groups the datasets that use
// one directory of tables within a session. A dataset without a database
// name gets a temporary database made for it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cairn {

class TCairnSession;
class TDataSet;

class TCairnDatabase {
 public:
  using TNotifyEvent = std::function<void(TCairnDatabase& sender)>;

  // `owner` as for sessions; `temporary` for a database the session made for
  // a dataset's name.
  explicit TCairnDatabase(const void* owner = nullptr, bool temporary = false);
  ~TCairnDatabase();
  TCairnDatabase(const TCairnDatabase&) = delete;
  TCairnDatabase& operator=(const TCairnDatabase&) = delete;

  const char* EngineVersion() const;
  bool Connected() const;
  void SetConnected(bool connected);
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }
  const std::string& DatabaseName() const;
  void SetDatabaseName(const std::string& name);
  const std::string& Directory() const;
  void SetDirectory(const std::string& directory);
  bool HandleShared() const;
  void SetHandleShared(bool value);
  bool KeepConnection() const;
  void SetKeepConnection(bool value);
  const std::string& SessionName() const;
  void SetSessionName(const std::string& name);
  bool Temporary() const;
  const void* Owner() const;
  TNotifyEvent BeforeConnect;

  // The session the database belongs to (found by SessionName).
  TCairnSession& Session();
  // The directory tables are found in: for a temporary database whose name
  // holds ":" or "\" the name itself, else Directory.
  std::string TableDirectory() const;

  // Datasets attached while open; closing the database closes them.
  void AttachDataSet(TDataSet* data_set);
  void DetachDataSet(TDataSet* data_set);
  int UseCount() const;
  void AddUse();
  // One dataset stopped using it; returns true when the database should be
  // freed (temporary, unused and not kept connected).
  bool ReleaseUse();

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

}  // namespace cairn
