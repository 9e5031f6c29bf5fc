/*
 * Tests the in-memory file list and its files, reached through the current file session that each
 * test's engine scope provides. The tests cover names that match regardless of case and
 * surrounding spaces, exclusive and shared opens, and delete and rename being refused while any
 * handle is open. They also cover byte-range locks that conflict on any overlap, growth in whole
 * capacity steps with truncation by a zero-byte write, and file handlers that read and lock memory
 * files as they would disk files.
 */
#include "engine/core/memory_file.h"

#include <gtest/gtest.h>

#include "engine/core/cairn_error.h"
#include "engine/core/file_handler.h"
#include "engine/core/file_session.h"

namespace cairn {
namespace {

class MemoryFileTest : public ::testing::Test {
 protected:
  TMemoryFileList& Files() { return TFileSession::Current()->MemoryFiles(); }
  // Lives for the whole test, because Files() reaches the list through TFileSession::Current().
  TEngineScope engine_;
};

TEST_F(MemoryFileTest, CreateAndOpenFollowTheSharingRules) {
  int created = Files().Create("/mem/Log.DAT");
  ASSERT_GT(created, 0);
  // Open exclusively by its creator: nobody else gets in.
  EXPECT_EQ(Files().Open("/MEM/log.dat", false), -kErrAccessDenied);
  // Creating over a name that is open exclusively is refused too; it does not replace the file.
  EXPECT_EQ(Files().Create("/mem/log.dat"), -kErrAccessDenied);
  Files().Close("/mem/Log.DAT", created);
  int first = Files().Open(" /mem/log.DAT ", false);
  int second = Files().Open("/mem/log.DAT", false);
  EXPECT_GT(first, 0);
  EXPECT_GT(second, 0);
  EXPECT_NE(first, second);
  // Two shared handles are open here, so an exclusive open, a delete and a rename all fail.
  EXPECT_EQ(Files().Open("/mem/log.DAT", true), -kErrAccessDenied);
  EXPECT_EQ(Files().Delete("/mem/log.DAT"), -kErrCannotDelete);
  // A rename of an open file reports an unknown OS error rather than access denied.
  EXPECT_EQ(Files().Rename("/mem/log.DAT", "/mem/other.DAT"), -kErrUnknownOsError);
  Files().Close("/mem/log.DAT", first);
  Files().Close("/mem/log.DAT", second);
  EXPECT_EQ(Files().Rename("/mem/log.DAT", "/mem/other.DAT"), 0);
  EXPECT_FALSE(Files().Exists("/mem/log.DAT"));
  EXPECT_EQ(Files().Delete("/mem/other.DAT"), 0);
  // Once deleted, the name is unknown, so opening it is an invalid path rather than a sharing
  // refusal.
  EXPECT_EQ(Files().Open("/mem/other.DAT", false), -kErrInvalidPath);
  // A name with nothing before its extension is refused as an invalid path.
  EXPECT_EQ(Files().Create("/mem/.DAT"), -kErrInvalidPath);
}

TEST_F(MemoryFileTest, LocksConflictOnAnyOverlapEvenOnTheSameHandle) {
  TMemoryFile file("f");
  EXPECT_TRUE(file.Lock(100, 10));
  // The lock holds bytes 100 to 109: a lock at 109 overlaps its last byte, and 95 to 100 overlaps
  // its first, while 110 only adjoins it and succeeds.
  EXPECT_FALSE(file.Lock(109, 1));
  EXPECT_FALSE(file.Lock(95, 6));
  EXPECT_TRUE(file.Lock(110, 1));
  // An unlock must name exactly the range that was locked; a part of it is refused.
  EXPECT_FALSE(file.Unlock(100, 5));  // not the range that was locked
  EXPECT_TRUE(file.Unlock(100, 10));
  EXPECT_TRUE(file.Lock(105, 1));
}

TEST_F(MemoryFileTest, GrowsInStepsAndTruncatesOnAZeroByteWrite) {
  TMemoryFile file("f");
  file.Write(10, "abc", 3);
  EXPECT_EQ(file.Size(), 13u);
  // Writing 3 bytes at offset 10 sets the size to 13, leaves bytes 0 to 9 reading as zero, and
  // takes one growth step of capacity.
  EXPECT_EQ(file.Capacity(), kMemoryFileGrowth);
  char head[13];
  EXPECT_EQ(file.Read(0, head, sizeof head), 13u);
  EXPECT_EQ(head[0], 0);
  EXPECT_EQ(head[12], 'c');
  file.Write(70000, "z", 1);
  // Capacity grows by whole steps, so an offset of 70000 needs two of them.
  EXPECT_EQ(file.Capacity(), 2 * kMemoryFileGrowth);
  // A zero-byte write sets the size to its offset, which here truncates 70001 bytes to 5.
  file.Write(5, nullptr, 0);
  EXPECT_EQ(file.Size(), 5u);
  // Bytes beyond a truncation read as zero when the file grows again.
  file.Write(12, "q", 1);
  // This reads bytes 10 to 12, where byte 11 was cut off by the truncation and never rewritten.
  EXPECT_EQ(file.Read(10, head, 3), 3u);
  EXPECT_EQ(head[1], 0);
  file.Resize(0);
  EXPECT_EQ(file.Capacity(), 0u);
}

TEST_F(MemoryFileTest, HandlersOnMemoryFilesBehaveLikeDiskFiles) {
  TFileHandler writer;
  writer.SetInMemory(true);
  writer.SetExclusive(true);
  writer.SetFileName("/mem/t.DAT");
  writer.Create();
  writer.WriteAt(0, "hello", 5);
  writer.Close();

  TFileHandler a;
  TFileHandler b;
  for (TFileHandler* h : {&a, &b}) {
    h->SetInMemory(true);
    h->SetFileName("/mem/t.DAT");
    h->Open();
  }
  char text[5];
  a.ReadAt(0, text, 5);
  EXPECT_EQ(std::string(text, 5), "hello");
  // Byte 0x7FFFFF00 lies inside b's range of 0x7FFF0000 to 0x7FFFFFFE, so the locks conflict
  // across handlers until a releases its byte.
  EXPECT_TRUE(a.LockRange(0x7FFFFF00, 1));
  EXPECT_FALSE(b.LockRange(0x7FFF0000, 0xFFFF));
  EXPECT_TRUE(a.UnlockRange(0x7FFFFF00, 1));
  EXPECT_TRUE(b.LockRange(0x7FFF0000, 0xFFFF));
}

}  // namespace
}  // namespace cairn
