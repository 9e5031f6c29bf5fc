// The log table through the table component, as the program drives it:
// Append, field values and Post for an insert; FindKey on the "ID" index for
// a lookup, an edit or a delete; every field and the description read as the
// grid and the description view read them.
#pragma once

#include <memory>
#include <string>

#include "bench/log_workload.h"
#include "engine/table/cairn_table.h"

namespace cairn::bench {

class TCairnTableLogStore {
 public:
  // Opens the table at `path` (made first when `create`, with the locale
  // `language_id` when not 0), shared as the program opens a log, or
  // exclusively.
  TCairnTableLogStore(const std::string& path, bool create, bool exclusive = false,
                      int language_id = 0);
  ~TCairnTableLogStore();
  TCairnTableLogStore(const TCairnTableLogStore&) = delete;
  TCairnTableLogStore& operator=(const TCairnTableLogStore&) = delete;

  TCairnTable& Table() { return table_; }

  void Insert(const TLogRecord& record);
  // Every record in "Title" order, every field in its own type and the
  // description; returns a sum of what was read.
  int64_t ReadAllByTitle();
  // FindKey on "ID", then every field and the description.
  int64_t Lookup(int32_t id);
  // FindKey on "ID", Edit, a new title and priority, Post.
  void Modify(int32_t id, const std::string& title, int16_t priority);
  // FindKey on "ID", Delete.
  void Delete(int32_t id);

 private:
  bool FindId(int32_t id);
  int64_t ReadFields();

  TCairnTable table_;
  TField* fields_[7] = {};
};

}  // namespace cairn::bench
