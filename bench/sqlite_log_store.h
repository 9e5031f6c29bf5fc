// The comparison engine: the same log table in SQLite, with the same columns
// and indexes, in WAL mode with synchronous=OFF and one statement per
// transaction, which matches one post per write-back of ours.
#pragma once

#include <sqlite3.h>

#include <map>
#include <string>

#include "bench/log_workload.h"

namespace cairn::bench {

class TSqliteLogStore {
 public:
  explicit TSqliteLogStore(const std::string& path);
  ~TSqliteLogStore();
  TSqliteLogStore(const TSqliteLogStore&) = delete;
  TSqliteLogStore& operator=(const TSqliteLogStore&) = delete;

  void Insert(const TLogRecord& record);
  // Reads every record with its description in title order; returns the
  // number of bytes seen, so that the work cannot be optimised away.
  int64_t ReadAllByTitle();
  // Reads the record with this ID; returns the length of its description.
  int64_t Lookup(int32_t id);
  // UPDATE log SET Title = ?, Priority = ? WHERE ID = ?
  void Modify(int32_t id, const std::string& title, int16_t priority);
  void Delete(int32_t id);
  // Runs many inserts in one transaction (loading, not measured).
  void Begin();
  void Commit();
  // SELECT count(*) FROM log [NOT INDEXED] WHERE `condition`.
  int64_t Count(const std::string& condition, bool indexed);
  // A page of a view as a grid asks for it: the grid's columns (ID, Title,
  // Date, Priority, User, RemindDate) of `count` rows from `offset` of the
  // rows [WHERE `condition`] ORDER BY `order`, each read as text. Returns
  // the bytes seen; the statement is prepared once per query text.
  int64_t ReadPage(const std::string& condition, const std::string& order, int64_t offset,
                   int count);
  // The `offset`-th (0-based) value of `column` in ascending order among the
  // rows where it is not null.
  int64_t NthValue(const std::string& column, int64_t offset);

 private:
  void Exec(const char* sql);
  sqlite3_stmt* Prepare(const char* sql);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* by_title_ = nullptr;
  sqlite3_stmt* lookup_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* update_ = nullptr;
  std::map<std::string, sqlite3_stmt*> pages_;
};

}  // namespace cairn::bench
