// A writer that dies in the middle of a change, at a chosen moment: it opens
// a sample table and inserts one record with a memo, and ends itself with
// _exit when it is about to make its K-th write to the table's files or its
// journal (before making it), as a process killed there would.
//
// Arguments: TABLE K CODE. Exit status 9: it died as asked; 0: the insert
// needed fewer than K writes and returned.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/file_session.h"
#include "engine/files/data_file.h"
#include "tests/support/sample_table.h"
#include "tests/support/wrapping_file_system.h"

namespace {

using namespace cairn;

class TDyingFileSystem : public testing::TWrappingFileSystem {
 public:
  explicit TDyingFileSystem(long writes_left) : writes_left_(writes_left) {}
  // Writes before the table is open (none but a journal made afresh) do
  // not count.
  void Arm() { armed_ = true; }
  void Write() {
    if (armed_ && --writes_left_ <= 0) _exit(9);
  }

 protected:
  std::unique_ptr<TOsFile> Wrap(const std::string& /*path*/,
                                std::unique_ptr<TOsFile> real) override {
    class TDyingFile : public testing::TWrappingFile {
     public:
      TDyingFile(std::unique_ptr<TOsFile> real, TDyingFileSystem& owner)
          : TWrappingFile(std::move(real)), owner_(owner) {}
      TFileStatus WriteAt(uint64_t offset, const void* data, size_t count) override {
        owner_.Write();
        return TWrappingFile::WriteAt(offset, data, count);
      }
      TFileStatus Truncate(uint64_t size) override {
        owner_.Write();
        return TWrappingFile::Truncate(size);
      }

     private:
      TDyingFileSystem& owner_;
    };
    return std::make_unique<TDyingFile>(std::move(real), *this);
  }

 private:
  long writes_left_;
  bool armed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: dying_writer TABLE K CODE\n");
    return 2;
  }
  TEngineScope engine;
  TDyingFileSystem fs(std::stol(argv[2]));
  TDataFile table;
  table.SetTableName(argv[1]);
  table.OpenTable();
  fs.Arm();
  const int32_t code = std::stoi(argv[3]);
  testing::InsertSample(table, code, "dying", testing::SampleText(code, 700));
  table.CloseTable();
  return 0;
}
