/*
 * Keeps the benchmarks' log table in an SQLite file. The constructor opens or creates the file
 * with its columns and indexes and prepares the fixed statements; each method binds its values,
 * steps and resets a statement so it can run again. Page queries are prepared on first use and
 * kept by their SQL text. Failures to open, prepare, execute or step a write throw
 * std::runtime_error, while Count and NthValue return -1 and 0 when no row comes back. The
 * destructor finalizes every statement before closing the connection.
 */
#include "bench/sqlite_log_store.h"

#include <stdexcept>

namespace cairn::bench {

TSqliteLogStore::TSqliteLogStore(const std::string& path) {
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("sqlite3_open");
  // Several processes may share the file (multiprocess_bench): a writer
  // that finds it locked waits, as ours do, instead of failing.
  sqlite3_busy_timeout(db_, 60000);
  // WAL journal mode is stored in the file, so later opens find it already set; synchronous=OFF is
  // per connection and is set on every open.
  Exec("PRAGMA journal_mode=WAL");
  Exec("PRAGMA synchronous=OFF");
  // Every CREATE uses IF NOT EXISTS, so opening a file built earlier changes nothing and the same
  // constructor serves both building and reading.
  Exec(
      "CREATE TABLE IF NOT EXISTS log (ID INTEGER PRIMARY KEY, Title TEXT, Date INTEGER, "
      "Priority INTEGER, User TEXT, RemindDate INTEGER, Description BLOB)");
  Exec("CREATE UNIQUE INDEX IF NOT EXISTS log_id ON log (ID)");
  Exec("CREATE INDEX IF NOT EXISTS log_title ON log (Title COLLATE NOCASE)");
  Exec("CREATE INDEX IF NOT EXISTS log_date ON log (Date)");
  Exec("CREATE INDEX IF NOT EXISTS log_priority ON log (Priority)");
  Exec("CREATE INDEX IF NOT EXISTS log_user ON log (User)");
  Exec("CREATE INDEX IF NOT EXISTS log_remind ON log (RemindDate)");
  insert_ = Prepare(
      "INSERT INTO log (ID, Title, Date, Priority, User, RemindDate, Description) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)");
  // The NOCASE collation matches log_title, so this ORDER BY can be served by that index.
  by_title_ = Prepare("SELECT * FROM log ORDER BY Title COLLATE NOCASE");
  lookup_ = Prepare("SELECT * FROM log WHERE ID = ?");
  delete_ = Prepare("DELETE FROM log WHERE ID = ?");
  update_ = Prepare("UPDATE log SET Title = ?, Priority = ? WHERE ID = ?");
}

TSqliteLogStore::~TSqliteLogStore() {
  for (sqlite3_stmt* statement : {insert_, by_title_, lookup_, delete_, update_}) {
    sqlite3_finalize(statement);
  }
  for (auto& page : pages_)
    sqlite3_finalize(page.second);
  sqlite3_close(db_);
}

void TSqliteLogStore::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "sqlite3_exec";
    sqlite3_free(error);
    throw std::runtime_error(message);
  }
}

sqlite3_stmt* TSqliteLogStore::Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
    throw std::runtime_error(sqlite3_errmsg(db_));
  }
  return statement;
}

void TSqliteLogStore::Insert(const TLogRecord& r) {
  sqlite3_bind_int(insert_, 1, r.id);
  // With SQLITE_STATIC, SQLite does not copy the text, so the record's strings must stay alive
  // until the step below.
  sqlite3_bind_text(insert_, 2, r.title.data(), static_cast<int>(r.title.size()), SQLITE_STATIC);
  sqlite3_bind_int(insert_, 3, r.date);
  sqlite3_bind_int(insert_, 4, r.priority);
  sqlite3_bind_text(insert_, 5, r.user.data(), static_cast<int>(r.user.size()), SQLITE_STATIC);
  // A remind_date of 0 is stored as NULL, so the IS NOT NULL conditions and NthValue pass over
  // records without a reminder.
  if (r.remind_date != 0) {
    sqlite3_bind_int(insert_, 6, r.remind_date);
  } else {
    sqlite3_bind_null(insert_, 6);
  }
  sqlite3_bind_blob(insert_, 7, r.description.data(), static_cast<int>(r.description.size()),
                    SQLITE_STATIC);
  if (sqlite3_step(insert_) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
  sqlite3_reset(insert_);
}

namespace {

int64_t RowBytes(sqlite3_stmt* row) {
  // The integer values are added rather than their sizes; the sum only has to depend on every
  // column read.
  int64_t bytes = sqlite3_column_int(row, 0) + sqlite3_column_int(row, 2) +
                  sqlite3_column_int(row, 3) + sqlite3_column_int(row, 5);
  bytes += sqlite3_column_bytes(row, 1) + sqlite3_column_bytes(row, 4);
  // Fetching the blob before asking its size gives the stored length of the description, not a
  // length after a conversion to text.
  sqlite3_column_blob(row, 6);
  return bytes + sqlite3_column_bytes(row, 6);
}

}  // namespace

int64_t TSqliteLogStore::ReadAllByTitle() {
  int64_t bytes = 0;
  while (sqlite3_step(by_title_) == SQLITE_ROW)
    bytes += RowBytes(by_title_);
  sqlite3_reset(by_title_);
  return bytes;
}

int64_t TSqliteLogStore::Lookup(int32_t id) {
  sqlite3_bind_int(lookup_, 1, id);
  int64_t bytes = 0;
  while (sqlite3_step(lookup_) == SQLITE_ROW)
    bytes += RowBytes(lookup_);
  sqlite3_reset(lookup_);
  return bytes;
}

void TSqliteLogStore::Begin() {
  Exec("BEGIN");
}

void TSqliteLogStore::Commit() {
  Exec("COMMIT");
}

int64_t TSqliteLogStore::Count(const std::string& condition, bool indexed) {
  // NOT INDEXED makes SQLite scan the table instead of using an index. An empty condition leaves a
  // bare WHERE, which fails to prepare and throws, so all rows need a condition such as "1".
  std::string sql = std::string("SELECT count(*) FROM log") + (indexed ? "" : " NOT INDEXED") +
                    " WHERE " + condition;
  sqlite3_stmt* statement = Prepare(sql.c_str());
  int64_t count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
  sqlite3_finalize(statement);
  return count;
}

int64_t TSqliteLogStore::ReadPage(const std::string& condition, const std::string& order,
                                  int64_t offset, int count) {
  std::string sql = "SELECT ID, Title, Date, Priority, User, RemindDate FROM log" +
                    (condition.empty() ? std::string() : " WHERE " + condition) + " ORDER BY " +
                    order + " LIMIT ? OFFSET ?";
  // A query text seen for the first time inserts a null entry, which is prepared here and kept
  // until the destructor.
  sqlite3_stmt*& statement = pages_[sql];
  if (statement == nullptr) statement = Prepare(sql.c_str());
  sqlite3_bind_int(statement, 1, count);
  sqlite3_bind_int64(statement, 2, offset);
  int64_t bytes = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int column = 0; column < 6; ++column) {
      // Asking for text first converts integer columns, so ID 1234 adds 4 bytes; a NULL RemindDate
      // adds 0.
      sqlite3_column_text(statement, column);
      bytes += sqlite3_column_bytes(statement, column);
    }
  }
  sqlite3_reset(statement);
  return bytes;
}

int64_t TSqliteLogStore::NthValue(const std::string& column, int64_t offset) {
  // For example, an offset of 100,000 returns the 100,001st smallest non-null value; an offset
  // past the last row gives 0.
  std::string sql = "SELECT " + column + " FROM log WHERE " + column + " IS NOT NULL ORDER BY " +
                    column + " LIMIT 1 OFFSET " + std::to_string(offset);
  sqlite3_stmt* statement = Prepare(sql.c_str());
  int64_t value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
  sqlite3_finalize(statement);
  return value;
}

void TSqliteLogStore::Modify(int32_t id, const std::string& title, int16_t priority) {
  sqlite3_bind_text(update_, 1, title.data(), static_cast<int>(title.size()), SQLITE_STATIC);
  sqlite3_bind_int(update_, 2, priority);
  sqlite3_bind_int(update_, 3, id);
  if (sqlite3_step(update_) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
  sqlite3_reset(update_);
}

void TSqliteLogStore::Delete(int32_t id) {
  sqlite3_bind_int(delete_, 1, id);
  if (sqlite3_step(delete_) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
  sqlite3_reset(delete_);
}

}  // namespace cairn::bench
