#include "engine/core/file_handler.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "engine/core/cairn_error.h"
#include "engine/core/file_session.h"
#include "tests/support/raised.h"
#include "tests/support/temp_dir.h"
#include "tools/cairn/child_process.h"

namespace cairn {
namespace {

using testing::ErrorCodeOf;
using testing::MessageOf;

using testing::TTempDir;
using tool::TChildProcess;

class FileHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::WriteBytes(path_, {1, 2, 3, 4, 5, 6, 7, 8}); }

  void OpenHandler(TFileHandler& handler, bool exclusive = false) {
    handler.SetFileName(path_);
    handler.SetExclusive(exclusive);
    handler.Open();
  }

  // Starts the probe on our file; returns after it reports.
  std::unique_ptr<TChildProcess> Probe(std::vector<std::string> extra,
                                       std::vector<std::string>* out) {
    std::vector<std::string> argv = {tool::BinaryDirectory() + "/file_probe", path_};
    argv.insert(argv.end(), extra.begin(), extra.end());
    auto child = std::make_unique<TChildProcess>(argv);
    for (std::string line = child->ReadLine(); line != "ready" && !line.empty();
         line = child->ReadLine()) {
      out->push_back(line);
    }
    return child;
  }

  TEngineScope engine_;
  TTempDir dir_;
  std::string path_ = dir_.File("table.DAT");
};

TEST(OsErrorMappingTest, ErrnoValuesMapToEngineCodes) {
  struct Case {
    int os_error;
    int code;
  } cases[] = {{ENOENT, 11010}, {ENOTDIR, 11010}, {EACCES, 11013}, {EPERM, 11013}, {EROFS, 11013},
               {EAGAIN, 11013}, {EMFILE, 11012},  {ENFILE, 11012}, {EBADF, 11014}, {ENOMEM, 11016},
               {EXDEV, 11025},  {EIO, 11047},     {ENOSPC, 11047}};
  for (const Case& c : cases)
    EXPECT_EQ(MapOsError(c.os_error), c.code) << c.os_error;
}

TEST_F(FileHandlerTest, MissingFileAndMissingFolderGive11010WithTheName) {
  for (const std::string& name : {dir_.File("none.DAT"), dir_.File("no/dir/x.DAT")}) {
    TFileHandler handler;
    handler.SetFileName(name);
    try {
      handler.Open();
      FAIL();
    } catch (const ECairnEngineError& e) {
      EXPECT_EQ(e.Message(),
                "Cairn Engine Error # 11010 Invalid path or file name for data file " + name);
    }
  }
}

TEST_F(FileHandlerTest, TwoHandlesOfOneProcessExcludeEachOtherLikeProcesses) {
  TFileHandler a;
  TFileHandler b;
  OpenHandler(a);
  OpenHandler(b);
  // Far beyond the end of the 8-byte file, as the table protocol locks.
  EXPECT_TRUE(a.LockRange(0x7FFFFFFF, 1));
  EXPECT_FALSE(b.LockRange(0x7FFFFFFF, 1));
  EXPECT_TRUE(b.LockRange(0x7FFFFFFE, 1));
  // A reader's byte inside the writers' range excludes the whole range.
  EXPECT_TRUE(a.LockRange(0x7FFFFF00, 1));
  EXPECT_FALSE(b.LockRange(0x7FFF0000, 0xFFFF));
  // Closing one handle drops only its own locks.
  TFileHandler c;
  OpenHandler(c);
  c.Close();
  EXPECT_FALSE(b.LockRange(0x7FFFFFFF, 1));
  EXPECT_TRUE(a.UnlockRange(0x7FFFFFFF, 1));
  EXPECT_TRUE(b.LockRange(0x7FFFFFFF, 1));
}

TEST_F(FileHandlerTest, SharingModesBetweenHandles) {
  struct Case {
    bool first_exclusive;
    bool second_exclusive;
    int expected;
  } cases[] = {{false, false, 0}, {false, true, 11013}, {true, false, 11013}, {true, true, 11013}};
  for (const Case& c : cases) {
    TFileHandler first;
    OpenHandler(first, c.first_exclusive);
    TFileHandler second;
    int code = ErrorCodeOf([&] { OpenHandler(second, c.second_exclusive); });
    EXPECT_EQ(code, c.expected) << c.first_exclusive << c.second_exclusive;
    EXPECT_EQ(second.IsOpen(), c.expected == 0);
  }
}

TEST_F(FileHandlerTest, ExclusiveHandlersTakeNoByteRangeLocks) {
  TFileHandler exclusive;
  OpenHandler(exclusive, true);
  EXPECT_TRUE(exclusive.LockRange(0x7FFFFFFF, 1));
  EXPECT_TRUE(exclusive.LockRange(0x7FFFFFFF, 1));
}

TEST_F(FileHandlerTest, LocksAndSharingBetweenProcesses) {
  TFileHandler mine;
  OpenHandler(mine);
  std::vector<std::string> out;
  {
    auto holder = Probe({"--lock", "0x7FFFFFFE", "1"}, &out);
    EXPECT_EQ(out, (std::vector<std::string>{"open 0", "lock 1"}));
    EXPECT_FALSE(mine.LockRange(0x7FFFFFFE, 1));
    EXPECT_TRUE(mine.LockRange(0x7FFFFFFD, 1));
  }
  // The holder has ended: its lock is gone.
  EXPECT_TRUE(mine.LockRange(0x7FFFFFFE, 1));
  out.clear();
  {
    auto other = Probe({"--lock", "0x7FFFFFFE", "1"}, &out);
    EXPECT_EQ(out, (std::vector<std::string>{"open 0", "lock 0"}));
  }
  out.clear();
  Probe({"--exclusive"}, &out);
  EXPECT_EQ(out, (std::vector<std::string>{"open 11013"}));
  mine.Close();
  out.clear();
  auto exclusive = Probe({"--exclusive"}, &out);
  EXPECT_EQ(out, (std::vector<std::string>{"open 0"}));
  try {
    OpenHandler(mine);
    FAIL();
  } catch (const ECairnEngineError& e) {
    EXPECT_EQ(e.Message(), "Cairn Engine Error # 11013 Access denied to data file " + path_);
  }
}

TEST_F(FileHandlerTest, FileWithoutWriteBitsIsReadOnlyByAttributeAndTakesNoLocks) {
  ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
  TFileHandler handler;
  OpenHandler(handler);
  EXPECT_TRUE(handler.IsReadOnly());
  EXPECT_TRUE(handler.IsReadOnlyByAttribute());
  EXPECT_TRUE(handler.LockRange(100, 1));
  // No lock was really taken: another handler still gets the byte.
  TFileHandler other;
  OpenHandler(other);
  EXPECT_EQ(ErrorCodeOf([&] { handler.WriteAt(0, "x", 1); }), kErrAccessDenied);
  handler.Close();
  EXPECT_FALSE(handler.IsReadOnly());
}

TEST_F(FileHandlerTest, NamesDifferingOnlyInLetterCaseFindTheExistingFile) {
  testing::WriteBytes(dir_.File("log.dat"), {9, 9});
  TFileHandler handler;
  handler.SetFileName(dir_.File("LOG.DAT"));
  EXPECT_TRUE(handler.Exists());
  handler.Open();
  EXPECT_EQ(handler.FileName(), dir_.File("log.dat"));
  EXPECT_EQ(handler.Size(), 2);
  // A new file keeps the name as given.
  TFileHandler created;
  created.SetFileName(dir_.File("New.DAT"));
  created.SetExclusive(true);
  created.Create();
  EXPECT_EQ(created.FileName(), dir_.File("New.DAT"));
}

TEST_F(FileHandlerTest, ShortReadsWritesAndTruncation) {
  TFileHandler handler;
  OpenHandler(handler);
  uint8_t buffer[16] = {};
  EXPECT_EQ(handler.ReadAtMost(6, buffer, 16), 2u);
  EXPECT_EQ(buffer[1], 8);
  EXPECT_EQ(ErrorCodeOf([&] { handler.ReadAt(6, buffer, 16); }), kErrReadFailed);
  handler.Seek(3, 0);
  handler.Write(nullptr, 0);
  EXPECT_EQ(handler.Size(), 3);
  EXPECT_EQ(handler.ReadAtMost(0, buffer, 8), 3u);
  handler.WriteAt(10, "ab", 2);
  EXPECT_EQ(handler.Size(), 12);
}

// Reads of a file on a local disk come through a memory mapping; whatever
// another opener writes, appends or cuts off must read exactly as through the
// file itself.
TEST_F(FileHandlerTest, ReadsSeeWhatAnotherOpenerWroteAppendedOrCutOff) {
  TFileHandler reader;
  TFileHandler writer;
  OpenHandler(reader);
  OpenHandler(writer);
  uint8_t head[8] = {};
  reader.ReadAt(0, head, 8);
  writer.WriteAt(2, "xy", 2);
  // Past the reader's first view of the file, and across page boundaries.
  std::vector<uint8_t> tail(10000);
  for (size_t i = 0; i < tail.size(); ++i)
    tail[i] = static_cast<uint8_t>(i * 13 + 1);
  writer.WriteAt(8, tail.data(), tail.size());

  reader.ReadAt(0, head, 8);
  EXPECT_EQ(std::vector<uint8_t>(head, head + 8),
            (std::vector<uint8_t>{1, 2, 'x', 'y', 5, 6, 7, 8}));
  std::vector<uint8_t> read_back(tail.size());
  reader.ReadAt(8, read_back.data(), read_back.size());
  EXPECT_EQ(read_back, tail);
  // Far beyond what the reader first saw of the file.
  writer.WriteAt(5'000'000, tail.data(), tail.size());
  reader.ReadAt(5'000'000, read_back.data(), read_back.size());
  EXPECT_EQ(read_back, tail);

  // Cut by the other opener, as only another program would do while the
  // file is shared: reads past the new end report the short file, also where
  // the mapped pages that held them are gone, and the process goes on.
  writer.Truncate(4100);
  EXPECT_EQ(writer.ReadAtMost(4000, read_back.data(), 200), 100u);
  EXPECT_EQ(reader.ReadAtMost(4000, read_back.data(), 5000), 100u);
  EXPECT_EQ(read_back[99], tail[4091]);
  EXPECT_EQ(ErrorCodeOf([&] { reader.ReadAt(9000, head, 1); }), kErrReadFailed);
  EXPECT_EQ(reader.ReadAtMost(4000, read_back.data(), 200), 100u);
}

// Writes over bytes a file on a local disk holds go into the same memory
// mapping; they must reach the file itself, as a separate open of it reads
// it, whether the handle writes through or not, and a write the mapping
// cannot hold must still be made.
TEST_F(FileHandlerTest, WritesReachTheFileAsAnotherOpenReadsIt) {
  TFileHandler writer;
  OpenHandler(writer);
  writer.WriteAt(2, "xy", 2);
  writer.WriteAt(6, "pqrs", 4);  // over the end: it grows the file
  EXPECT_EQ(testing::ReadBytes(path_),
            (std::vector<uint8_t>{1, 2, 'x', 'y', 5, 6, 'p', 'q', 'r', 's'}));

  TFileHandler through;
  through.SetWriteThrough(true);
  OpenHandler(through);
  through.WriteAt(0, "W", 1);
  writer.WriteAt(9, "!", 1);
  EXPECT_EQ(testing::ReadBytes(path_),
            (std::vector<uint8_t>{'W', 2, 'x', 'y', 5, 6, 'p', 'q', 'r', '!'}));

  // The writer still believes the file 5 MB long when another opener cuts
  // it: a write into pages that are gone must neither end the process nor be
  // lost.
  std::vector<uint8_t> block(10000, 0x5A);
  writer.WriteAt(5'000'000, block.data(), block.size());
  through.Truncate(10);
  writer.WriteAt(3'000'000, block.data(), block.size());
  std::vector<uint8_t> content = testing::ReadBytes(path_);
  ASSERT_EQ(content.size(), 3'010'000u);
  EXPECT_EQ(std::vector<uint8_t>(content.begin() + 3'000'000, content.end()), block);
  EXPECT_EQ(content[9], '!');
  EXPECT_EQ(content[4096], 0);
}

TEST_F(FileHandlerTest, StateRulesOfOpenAndClosedHandlers) {
  TFileHandler handler;
  OpenHandler(handler);
  EXPECT_EQ(ErrorCodeOf([&] { handler.SetExclusive(true); }), kErrFileInUse);
  EXPECT_EQ(ErrorCodeOf([&] { handler.SetFileName(dir_.File("other")); }), kErrFileInUse);
  EXPECT_EQ(ErrorCodeOf([&] { handler.Delete(); }), kErrFileInUse);
  EXPECT_EQ(ErrorCodeOf([&] { handler.Create(); }), kErrFileInUse);
  handler.Close();
  EXPECT_EQ(ErrorCodeOf([&] { handler.Create(); }), kErrMustBeExclusive);
  handler.Rename(dir_.File("renamed.DAT"));
  EXPECT_EQ(handler.FileName(), dir_.File("renamed.DAT"));
  handler.Delete();
  EXPECT_FALSE(handler.Exists());
  EXPECT_EQ(ErrorCodeOf([&] { handler.Delete(); }), kErrCannotDelete);
}

TEST_F(FileHandlerTest, CopyMakesAnIdenticalFile) {
  std::vector<uint8_t> content(200000);
  for (size_t i = 0; i < content.size(); ++i)
    content[i] = static_cast<uint8_t>(i * 7);
  testing::WriteBytes(path_, content);
  TFileHandler handler;
  OpenHandler(handler);
  handler.Copy(dir_.File("copy.DAT"));
  EXPECT_EQ(testing::ReadBytes(dir_.File("copy.DAT")), content);
}

}  // namespace
}  // namespace cairn
