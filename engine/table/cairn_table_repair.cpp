// TCairnTable::RepairTable: the repair of engine/files/table_repair.h run on
// a cursor of its own, made for the closed table with exclusive access; and
// TCairnTable::VerifyTable, the read-only check of
// engine/files/table_verifier.h on a cursor of its own.
#include "engine/dataset/db_errors.h"
#include "engine/files/table_repair.h"
#include "engine/files/table_verifier.h"
#include "engine/table/cairn_database.h"
#include "engine/table/cairn_session.h"
#include "engine/table/cairn_table.h"

namespace cairn {
namespace {

// The table's name in the database's folder.
std::string FullTableName(TCairnDatabase& database, const std::string& table_name) {
  std::string directory = database.TableDirectory();
  if (directory.empty()) return table_name;
  char last = directory.back();
  return directory + (last == '/' || last == '\\' ? "" : "/") + table_name;
}

}  // namespace

void TCairnTable::WithTableFiles(const std::function<void(TDataFile&)>& work) {
  CheckInactive();
  if (table_name_.empty()) DatabaseError(SNoTableName);
  TCairnSession& session = TCairnSessionList::Instance().FindSession(SessionName());
  TSessionLock lock(session);
  TCairnDatabase& database = session.OpenDatabase(DatabaseName(), Owner());
  // The database is released on every path, after the files are closed.
  struct TRelease {
    TCairnSession& session;
    TCairnDatabase& database;
    ~TRelease() { session.CloseDatabase(database); }
  } release{session, database};
  TDataFile file;
  file.SetTableName(FullTableName(database, table_name_));
  file.SetInMemory(in_memory_);
  file.LockSettings().LockRetryCount = lock_retry_count_;
  file.LockSettings().LockWaitTime = lock_wait_time_;
  file.SetPasswordCallback([&session] { return session.AskPassword(); });
  work(file);
}

std::vector<std::string> TCairnTable::VerifyTable() {
  std::vector<std::string> problems;
  WithTableFiles([&](TDataFile& file) { problems = TTableVerifier(file).Run(); });
  return problems;
}

void TCairnTable::RepairTable() {
  WithTableFiles([this](TDataFile& file) {
    file.SetExclusive(true);
    file.SetWriteThrough(force_buffer_flush_);
    file.LockSettings().StrictChangeDetection = strict_change_detection_;
    TTableRepair repair(
        file,
        [this](const std::string& message) {
          if (OnRepairLog) OnRepairLog(*this, message);
        },
        [this](int32_t record_no, uint16_t percent_done) {
          if (OnRepairProgress) OnRepairProgress(*this, record_no, percent_done);
        });
    repair.Run();
  });
}

}  // namespace cairn
