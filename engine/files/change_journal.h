// TChangeJournal: every insert, modify and delete reaches a table's three
// files whole, or the files stay exactly as they were, whatever moment the
// writing process dies and however full the disk is.
//
// The mechanism is a rollback journal beside the table, a fourth file with
// the table's name and the extension ".JNL" (layout in journal_format.h).
// The data, index and BLOB files keep their own format byte for byte; the
// journal holds, for the change under way only, the bytes that change
// overwrites and the lengths the files had before it. Between changes its
// header is clear.
//
// Writing. A change runs under the table's write lock. From Begin to Commit
// every write given to the data, index and BLOB files is taken over and held
// in memory; a read of the files in between first makes the held writes, so
// that the change reads what it wrote. Making held writes (Flush):
//   1. for every held write, the bytes it overwrites that the journal does
//      not hold yet are read from the file (only those that differ from the
//      new ones) and become entries; the first time the change touches a
//      file, its length becomes one too;
//   2. the new entries are written to the journal after those of the change
//      so far; the first time, the header naming the change follows them;
//   3. the held writes are made, in the order they were given.
// Commit makes what is still held, then clears the header: from that moment
// the change is whole. A change that fails anywhere is rolled back: the
// bytes the journal holds are written back, the files are cut to their old
// lengths, and the header is cleared.
//
// Why a torn journal does no harm. Entries reach the journal before the
// header that makes them count, and both before any byte of the table files
// changes. A writer that dies while it writes them has changed nothing yet:
// its header is absent or fails its checksum, or its entries end early.
// Each entry carries a checksum seeded with the change's salt and its own
// sequence number, so an entry cut short, or one left from an earlier
// change, ends the list. A change large enough to be made in parts writes
// the entries of each part before that part's bytes are overwritten.
//
// Who rolls back, and when. A header that names a change is a change left
// by a writer that is gone: a live writer holds the table's write lock for
// as long as its header is set, and everyone else looks at the header only
// under a lock that excludes that one. The journal file is thus locked
// through the table's own write lock, and needs no lock bytes of its own.
// Whoever next takes the read lock or the write lock looks at the header
// before it reads anything (ChangeLeft: one read of 32 bytes, a memory copy
// where the file is mapped). A reader that finds a change lets its read lock
// go, takes the write lock, looks again and rolls the change back
// (RollBackLeftChange), then takes its read lock again; a writer rolls back
// at once. A table opened exclusively, which takes no locks, looks when it
// opens. So no reader ever sees part of a change: while the change is under
// way the write lock keeps readers out, and after its writer died the first
// one in puts the old bytes back before anyone reads. The headers put back
// carry the change counters they had, and nobody read the files meanwhile,
// so everyone's caches are still right.
//
// Power loss. With ForceBufferFlush the table files and the journal are
// opened write-through, so every write above reaches the medium before the
// next one starts, which keeps the order the argument needs; a journal file
// made then has its folder flushed too, and the cuts of a rollback are
// flushed. Without it (the program's setting) the promise holds when a
// process dies, not when the machine does.
//
// A full disk. The entries of a change are written before anything of the
// table files, so a journal that cannot grow fails the change before it
// changed anything. A table file that cannot grow fails its write; the
// rollback then overwrites bytes in place and cuts files, which needs no
// room.
//
// Tables in memory live no longer than their process, so their journal is
// kept in memory only, for rolling back a change that failed.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/file_handler.h"
#include "engine/files/journal_format.h"

namespace cairn {

class TJournalFile : public TFileHandler {
 public:
  std::string ComposeFileName(const std::string& name) const override;
};

class TChangeJournal : public TWriteGuard {
 public:
  TChangeJournal();
  ~TChangeJournal() override;

  // The journal's name comes from the table's name.
  void SetTableName(const std::string& name) { file_.SetFileName(name); }
  const std::string& FileName() const { return file_.FileName(); }

  // Opens the journal of the table whose files are given (the BLOB file may
  // be null), with their sharing and write-through. A table that may be
  // written makes its journal when there is none; one that is only read
  // opens it when it is there, and looks for it again at every check.
  void Open(TFileHandler& data, TFileHandler& index, TFileHandler* blob);
  void Close();

  // Whether a writer that is gone left a change half made. Asked under the
  // table's read or write lock, or with the table opened exclusively.
  bool ChangeLeft();
  // Puts back what that change overwrote and clears the journal. Under the
  // write lock, or with the table opened exclusively.
  void RollBackLeftChange();

  // A change of this cursor, under the write lock: writes to the table's
  // files are taken over from here until Commit or RollBack.
  void Begin();
  bool InChange() const { return in_change_; }
  bool HoldsWrites() const { return !held_.empty(); }
  // Journals and makes the writes held so far: before the change reads the
  // files, and whenever they take much memory.
  void Flush();
  // Makes every held write, then clears the journal: the change is whole.
  void Commit();
  // Undoes the change: what it wrote is put back and the journal cleared.
  // When the files cannot be put back, the journal is left for whoever
  // takes the table's lock next, and the failure is raised.
  void RollBack();

  bool TakeWrite(TFileHandler& file, int64_t offset, const void* data, size_t count) override;

 private:
  struct THeldWrite {
    int file;
    int64_t offset;
    size_t at;  // of its bytes in held_bytes_
    size_t count;
  };
  // Half-open byte ranges of one file whose old bytes the journal holds.
  using TRanges = std::vector<std::pair<int64_t, int64_t>>;

  int FileNumber(const TFileHandler& file) const;
  bool HasFile() const { return file_.IsOpen(); }
  // Opens the journal when it has appeared since the table was opened.
  bool OpenIfThere();
  // Adds the entries that keep what `write` overwrites.
  void Keep(const THeldWrite& write);
  void KeepRange(int file, int64_t start, int64_t end, const uint8_t* new_bytes);
  void AddEntry(const TJournalEntry& entry);
  // Writes the entries from image_[first] on, and the header the first time.
  void WriteEntries(size_t first);
  void WriteHeader(uint32_t salt);
  // Writes back the old bytes and lengths `entries` hold.
  void Restore(const std::vector<TJournalEntry>& entries);
  void EndChange();

  TJournalFile file_;
  std::array<TFileHandler*, kJournalFiles> files_{};
  bool look_for_file_ = false;
  bool write_through_ = false;
  std::mt19937 random_;

  // The change under way.
  bool in_change_ = false;
  bool header_written_ = false;
  uint32_t salt_ = 0;
  uint32_t sequence_ = 0;
  // The entries of the change as the journal holds them after its header.
  std::vector<uint8_t> image_;
  std::vector<THeldWrite> held_;
  std::vector<uint8_t> held_bytes_;
  std::array<int64_t, kJournalFiles> lengths_{};
  std::array<bool, kJournalFiles> touched_{};
  std::array<TRanges, kJournalFiles> kept_;
  std::vector<uint8_t> old_bytes_;
  TRanges gaps_;
};

}  // namespace cairn
