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
// every write given to the data, index and BLOB files is taken over:
//   1. the bytes it overwrites that the journal does not keep yet become an
//      entry, held in memory: the writer's own copy of them where it has
//      one (an index page, the index header), else read from the file; the
//      first time the change touches a file, its length becomes one too;
//   2. the write itself is held in memory.
// The held writes are made at Commit, or earlier when the change reads the
// files (so that it reads what it wrote) or when they take much memory
// (Flush): the held entries are written to the journal after those of the
// change so far; then the header naming the change (the first time), or
// the length in it, grows to count them; then the held writes are made, in
// the order they were given. So a change costs the journal two writes
// however many pieces it writes. Commit then clears the header: from that
// moment the change is whole. A change that fails anywhere is rolled back:
// the bytes the journal holds are written back, the files are cut to their
// old lengths, and the header is cleared.
//
// Why a torn journal does no harm. Entries are written before the header
// or length that counts them, and counted before the bytes they keep are
// overwritten. A writer that dies while it writes entries has not changed
// what they keep, and they are not counted; one that dies while it writes
// the first header has changed nothing at all, and the header fails its
// checksum. The length and its check are one aligned 8-byte write, which a
// dying process cannot tear. Each entry's fields carry a check mixed with
// the change's salt, and its sequence number, against a journal damaged
// from outside.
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
// Whose change it is. A change's first entry is the data file's change
// counter as the change began. A change writes the data header once, at its
// end, which moves the counter on by one; so the files a left change was
// made on hold that counter or the next one. Files that hold another were
// put in the table's place since the writer died: a backup copied over the
// table's files, or a table made anew under the name after its files were
// deleted by hand without the journal. Putting the change's bytes and
// lengths into them would turn them into a mix of two tables, so the change
// is dropped instead and the files stay as they are.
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
  // write lock, or with the table opened exclusively. A change made on other
  // files than the table's present ones is cleared without being put back.
  void RollBackLeftChange();

  // A change of this cursor, under the write lock: every write to the
  // table's files is taken over from here until Commit or RollBack.
  // `data_counter` is the data file's change counter as it stands.
  void Begin(uint32_t data_counter);
  bool InChange() const { return in_change_; }
  bool HoldsWrites() const { return !held_.empty(); }
  // Journals and makes the writes held so far.
  void Flush();
  // Makes every held write, then clears the journal: the change is whole.
  void Commit();
  // Undoes the change: what it wrote is put back and the journal cleared.
  // When the files cannot be put back, the journal is left for whoever
  // takes the table's lock next, and the failure is raised.
  void RollBack();

  bool TakeWrite(TFileHandler& file, int64_t offset, const void* data, size_t count,
                 const void* old) override;

  // Another user changed the table: the lengths of its files as this cursor
  // left them are no longer theirs.
  void ForgetLengths() { known_lengths_.fill(-1); }

 private:
  struct THeldWrite {
    int file;
    int64_t offset;
    size_t at;  // of its bytes in held_bytes_
    size_t count;
  };
  // Half-open byte ranges of one file.
  using TRanges = std::vector<std::pair<int64_t, int64_t>>;

  int FileNumber(const TFileHandler& file) const;
  bool HasFile() const { return file_.IsOpen(); }
  // Opens the journal when it has appeared since the table was opened.
  bool OpenIfThere();
  // Adds the entries that keep what a write of `count` bytes at `offset` of
  // file `file` overwrites (or a cut there takes away), the bytes `old`
  // when the writer knows them.
  void Keep(int file, int64_t offset, bool cut, size_t count, const uint8_t* old);
  void KeepRange(int file, int64_t start, int64_t end, const uint8_t* old);
  void AddEntry(const TJournalEntry& entry);
  // Writes the entries held in memory, then the header (the first time) or
  // the length that makes them count.
  void WriteEntries();
  void ClearHeader();
  // The entries of the change under way, as the journal holds them.
  std::vector<uint8_t> ReadJournal();
  // Whether the left change `entries` hold was made on the files open now:
  // the data file holds the counter it began with, or the next one.
  bool MadeOnTheseFiles(const std::vector<TJournalEntry>& entries);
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
  uint32_t salt_ = 0;
  uint32_t sequence_ = 0;
  // The entries of the change: in a journal file, those not written yet;
  // in memory only, all of them.
  std::vector<uint8_t> image_;
  // The bytes of entries that count so far.
  size_t written_ = 0;
  std::vector<THeldWrite> held_;
  std::vector<uint8_t> held_bytes_;
  std::array<int64_t, kJournalFiles> lengths_{};
  // The lengths of the files as this cursor last knew them (-1: unknown):
  // nobody else writes while it holds the write lock, and another user's
  // change is seen by change detection first, so a change asks the system
  // for them only after such a change.
  std::array<int64_t, kJournalFiles> known_lengths_{-1, -1, -1};
  std::array<bool, kJournalFiles> touched_{};
  std::array<TRanges, kJournalFiles> kept_;
  std::vector<uint8_t> old_bytes_;
  TRanges gaps_;
};

}  // namespace cairn
