// TTableVerifier: a read-only check of a table's three files. It makes the
// checks repair makes, in repair's words (without what repair would do
// about them), and the structural checks repair cannot report because it
// rebuilds instead: every index tree's pages, order, counts and links, each
// index holding exactly the keys of the records, "Sys Deleted", the free
// record, page and block chains, the counters in the headers.
//
// The table is opened shared and read-only and nothing is written. The whole
// check runs as one cursor operation under the read lock, so writers wait
// until it ends; when another user's change is found it starts over.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/files/blob_chain_check.h"
#include "engine/files/data_file.h"

namespace cairn {

class TTableVerifier {
 public:
  // `table` is closed, with its name and file settings set; the verifier
  // opens it shared and read-only. Errors that keep the table from being
  // opened at all (a wrong version, a missing password, a read error on a
  // header) are raised.
  explicit TTableVerifier(TDataFile& table);

  // One line per problem; empty when the table is consistent.
  std::vector<std::string> Run();

 private:
  void Check();
  void Problem(const std::string& text) { problems_.push_back(text); }
  // Runs one part of the check; an engine error in it becomes a problem.
  template <typename TPart>
  void Part(const std::string& what, TPart&& part);
  bool CheckDataHeader();
  void CheckIndexHeader();
  void CheckBlobHeader();
  void ReadRecords();
  void CheckRecords();
  void CheckBlobs(int32_t n, const uint8_t* record);
  void CheckFreeRecordChain();
  void CheckFreeBlockChain();
  void CheckIndexes();
  void CheckIndex(int index, std::unordered_set<int32_t>& pages_met);
  const uint8_t* Record(int32_t n) const {
    return records_.data() + static_cast<size_t>(n - 1) * record_size_;
  }

  TDataFile& table_;
  std::vector<std::string> problems_;
  size_t record_size_ = 0;
  int32_t physical_ = 0;
  std::vector<uint8_t> records_;
  int32_t live_ = 0;
  bool blobs_usable_ = false;
  TClaimedBlocks claimed_;
};

}  // namespace cairn
