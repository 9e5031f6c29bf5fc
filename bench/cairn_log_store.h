// The log table in our engine, driven through the data file as the program's
// table component will drive it: one post (and write-back) per record.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bench/log_workload.h"
#include "engine/files/data_file.h"

namespace cairn::bench {

class TCairnLogStore {
 public:
  // Opens the table at `path`, creating it when `create` is set (with the
  // log's secondary indexes when `indexed`, without a primary index when not
  // `primary`). `exclusive` opens it without locks, for loading.
  TCairnLogStore(const std::string& path, bool create, bool indexed = true, bool exclusive = false,
                 bool primary = true);
  TDataFile& Table() { return table_; }
  ~TCairnLogStore();

  void Insert(const TLogRecord& record);
  // Reads every record with its description in "Title" order; returns the
  // number of bytes seen.
  int64_t ReadAllByTitle();
  // Finds the record with this ID through the primary index and reads it with
  // its description; returns the description's length.
  int64_t Lookup(int32_t id);
  // Finds the record with this ID and gives it a new title and priority.
  void Modify(int32_t id, const std::string& title, int16_t priority);
  void Delete(int32_t id);

 private:
  int32_t FindById(int32_t id);
  int64_t ReadFields(int32_t record_no, const uint8_t* record);
  void SetString(int field, const std::string& text);
  void SetInt(int field, int64_t value, int width);

  TDataFile table_;
  std::vector<uint8_t> record_;
  std::vector<uint8_t> key_;
  std::vector<uint8_t> value_;
  int title_index_ = 0;
};

}  // namespace cairn::bench
