#include "engine/files/change_journal.h"

#include <algorithm>
#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/files/data_header.h"
#include "engine/files/table_file_names.h"

namespace cairn {
namespace {

// Held writes are made early once they take this many bytes: a change that
// writes a large BLOB value is journaled and made in parts.
constexpr size_t kMostHeldBytes = size_t{1} << 20;
// A journal that grew past this for one large change is cut back after it,
// so that it does not keep the room of the largest change ever made.
constexpr size_t kKeptJournalBytes = size_t{1} << 20;

}  // namespace

std::string TJournalFile::ComposeFileName(const std::string& name) const {
  return ComposeTableFileName(name, ".JNL");
}

TChangeJournal::TChangeJournal() : random_(std::random_device{}()) {}

TChangeJournal::~TChangeJournal() = default;

void TChangeJournal::Open(TFileHandler& data, TFileHandler& index, TFileHandler* blob) {
  files_ = {&data, &index, blob};
  write_through_ = data.IsWriteThrough();
  look_for_file_ = false;
  if (data.IsInMemory()) return;
  file_.SetExclusive(data.IsExclusive());
  file_.SetReadOnly(data.IsReadOnly());
  file_.SetWriteThrough(write_through_);
  if (!data.IsReadOnly()) {
    file_.OpenOrCreate();
  } else if (!OpenIfThere()) {
    look_for_file_ = true;
  }
}

bool TChangeJournal::OpenIfThere() {
  if (!file_.Exists()) return false;
  file_.Open();
  look_for_file_ = false;
  return true;
}

void TChangeJournal::Close() {
  EndChange();
  ForgetLengths();
  file_.Close();
  files_ = {};
  look_for_file_ = false;
}

int TChangeJournal::FileNumber(const TFileHandler& file) const {
  for (int i = 0; i < kJournalFiles; ++i) {
    if (files_[i] == &file) return i;
  }
  return -1;
}

bool TChangeJournal::ChangeLeft() {
  if (!HasFile() && !(look_for_file_ && OpenIfThere())) return false;
  uint8_t header[kJournalHeaderSize];
  size_t got = file_.ReadDirect(0, header, sizeof header);
  if (got < sizeof header && !file_.IsReadOnly()) {
    // A journal made by an opener and never written yet. With its header
    // in place, every later look is a copy from its mapping instead of
    // system calls; nobody can be writing it now, under our lock.
    ClearHeader();
    return false;
  }
  return DecodeJournalHeader(header, got).salt != 0;
}

void TChangeJournal::RollBackLeftChange() {
  if (!HasFile()) return;
  std::vector<uint8_t> journal(static_cast<size_t>(file_.Size()));
  journal.resize(file_.ReadDirect(0, journal.data(), journal.size()));
  const TJournalHeader header = DecodeJournalHeader(journal.data(), journal.size());
  if (header.salt == 0) return;
  const size_t length = std::min<size_t>(header.length, journal.size() - kJournalHeaderSize);
  const std::vector<TJournalEntry> entries =
      DecodeJournalEntries(journal.data() + kJournalHeaderSize, length, header.salt);
  if (MadeOnTheseFiles(entries)) Restore(entries);
  ClearHeader();
}

bool TChangeJournal::MadeOnTheseFiles(const std::vector<TJournalEntry>& entries) {
  // A change that names no counter was journaled before changes named one;
  // it is put back as it always was.
  if (entries.empty() || entries[0].kind != TJournalKind::kCounter) return true;
  uint8_t bytes[4];
  if (files_[kJournalDataFile]->ReadDirect(kChangeCountOffset, bytes, sizeof bytes) <
      sizeof bytes) {
    return false;
  }
  const uint32_t counter = LoadU32(bytes);
  const uint32_t began = entries[0].offset;
  return counter == began || counter == began + 1;
}

void TChangeJournal::Restore(const std::vector<TJournalEntry>& entries) {
  ForgetLengths();
  std::array<int64_t, kJournalFiles> lengths;
  lengths.fill(-1);
  for (const TJournalEntry& entry : entries) {
    TFileHandler* file = files_[entry.file];
    if (entry.kind == TJournalKind::kLength) {
      // The first length of a file is the one it had before the change.
      if (lengths[entry.file] < 0) lengths[entry.file] = entry.offset;
    } else if (entry.kind == TJournalKind::kBytes && file != nullptr) {
      file->WriteDirect(entry.offset, entry.bytes, entry.count);
    }
  }
  for (int i = 0; i < kJournalFiles; ++i) {
    TFileHandler* file = files_[i];
    if (file == nullptr || lengths[i] < 0 || file->Size() == lengths[i]) continue;
    file->TruncateDirect(lengths[i]);
    // A cut is no write, so write-through does not carry it to the medium.
    if (write_through_) file->Flush();
  }
}

void TChangeJournal::ClearHeader() {
  const uint8_t header[kJournalHeaderSize] = {};
  file_.WriteDirect(0, header, sizeof header);
}

void TChangeJournal::Begin(uint32_t data_counter) {
  EndChange();
  in_change_ = true;
  do {
    salt_ = static_cast<uint32_t>(random_());
  } while (salt_ == 0);
  // Written with the change's first entries, before any byte of the files
  // changes.
  AddEntry({TJournalKind::kCounter, kJournalDataFile, data_counter});
}

void TChangeJournal::EndChange() {
  in_change_ = false;
  sequence_ = 0;
  written_ = 0;
  image_.clear();
  held_.clear();
  held_bytes_.clear();
  touched_.fill(false);
  for (TRanges& ranges : kept_)
    ranges.clear();
}

bool TChangeJournal::TakeWrite(TFileHandler& file, int64_t offset, const void* data, size_t count,
                               const void* old) {
  int number = FileNumber(file);
  if (number < 0) return false;
  if (!in_change_) {
    // Written outside a change (repair): its length is asked for again.
    known_lengths_[number] = -1;
    return false;
  }
  Keep(number, offset, count == 0, count, static_cast<const uint8_t*>(old));
  held_.push_back({number, offset, held_bytes_.size(), count});
  const auto* bytes = static_cast<const uint8_t*>(data);
  held_bytes_.insert(held_bytes_.end(), bytes, bytes + count);
  if (held_bytes_.size() > kMostHeldBytes) Flush();
  return true;
}

void TChangeJournal::Flush() {
  if (held_.empty()) return;
  WriteEntries();
  for (const THeldWrite& write : held_) {
    TFileHandler& file = *files_[write.file];
    int64_t& known = known_lengths_[write.file];
    if (write.count == 0) {
      known = -1;
      file.TruncateDirect(write.offset);
      known = write.offset;
    } else {
      const int64_t end = write.offset + int64_t(write.count);
      file.WriteDirect(write.offset, held_bytes_.data() + write.at, write.count);
      if (known >= 0 && end > known) known = end;
    }
  }
  held_.clear();
  held_bytes_.clear();
}

void TChangeJournal::AddEntry(const TJournalEntry& entry) {
  AppendJournalEntry(image_, salt_, sequence_++, entry);
}

void TChangeJournal::Keep(int file, int64_t offset, bool cut, size_t count, const uint8_t* old) {
  if (!touched_[file]) {
    touched_[file] = true;
    if (known_lengths_[file] < 0) known_lengths_[file] = files_[file]->Size();
    lengths_[file] = known_lengths_[file];
    AddEntry({TJournalKind::kLength, file, static_cast<uint32_t>(lengths_[file])});
  }
  // Only bytes the file held before the change need keeping: what lies past
  // its old length goes with the cut that restores the length. A cut keeps
  // everything it takes away.
  const int64_t old_end = lengths_[file];
  const int64_t end = cut ? old_end : std::min(old_end, offset + int64_t(count));
  // The gaps between the ranges kept already, found before any is kept. The
  // ranges do not overlap, so their ends are in order too: the first that
  // can overlap the write is the first that ends after its start.
  gaps_.clear();
  const TRanges& kept = kept_[file];
  int64_t start = offset;
  auto range = std::upper_bound(kept.begin(), kept.end(), start,
                                [](int64_t at, const auto& r) { return at < r.second; });
  for (; range != kept.end() && start < end; ++range) {
    if (range->first > start) gaps_.emplace_back(start, std::min(end, range->first));
    start = std::max(start, range->second);
  }
  if (start < end) gaps_.emplace_back(start, end);
  for (const auto& [gap_start, gap_end] : gaps_)
    KeepRange(file, gap_start, gap_end, old == nullptr ? nullptr : old + (gap_start - offset));
}

void TChangeJournal::KeepRange(int file, int64_t start, int64_t end, const uint8_t* old) {
  size_t count = static_cast<size_t>(end - start);
  if (old == nullptr) {
    old_bytes_.resize(count);
    // A file shorter than it was at the start of the change cannot be; what
    // is not there needs no keeping.
    count = files_[file]->ReadDirect(start, old_bytes_.data(), count);
    old = old_bytes_.data();
  }
  if (count == 0) return;
  // Kept whole, without looking for the bytes the write leaves as they are:
  // copying them costs less than finding them.
  AddEntry({TJournalKind::kBytes, file, static_cast<uint32_t>(start), old,
            static_cast<uint32_t>(count)});
  TRanges& kept = kept_[file];
  std::pair<int64_t, int64_t> range{start, start + int64_t(count)};
  kept.insert(std::upper_bound(kept.begin(), kept.end(), range), range);
}

void TChangeJournal::WriteEntries() {
  if (!HasFile()) {
    // In memory only: the entries stay in image_.
    written_ = image_.size();
    return;
  }
  if (image_.empty()) return;
  // The entries first, then the header or the length that makes them count:
  // a writer that dies between the two has not made the write they are for.
  const size_t length = written_ + image_.size();
  file_.WriteDirect(int64_t(kJournalHeaderSize + written_), image_.data(), image_.size());
  if (written_ == 0) {
    uint8_t header[kJournalHeaderSize];
    EncodeJournalHeader(salt_, static_cast<uint32_t>(length), header);
    file_.WriteDirect(0, header, sizeof header);
  } else {
    uint8_t bytes[kJournalLengthSize];
    EncodeJournalLength(salt_, static_cast<uint32_t>(length), bytes);
    file_.WriteDirect(int64_t(kJournalLengthOffset), bytes, sizeof bytes);
  }
  written_ = length;
  image_.clear();
}

void TChangeJournal::Commit() {
  if (!in_change_) return;
  Flush();
  if (written_ > 0 && HasFile()) {
    ClearHeader();
    if (written_ > kKeptJournalBytes) file_.TruncateDirect(int64_t(kJournalHeaderSize));
  }
  EndChange();
}

std::vector<uint8_t> TChangeJournal::ReadJournal() {
  if (!HasFile()) return image_;
  std::vector<uint8_t> entries(written_);
  entries.resize(file_.ReadDirect(int64_t(kJournalHeaderSize), entries.data(), entries.size()));
  return entries;
}

void TChangeJournal::RollBack() {
  if (!in_change_) return;
  // Writes still held never reached the files, and before the first entries
  // counted no byte of the files changed.
  held_.clear();
  held_bytes_.clear();
  const bool changed = written_ > 0;
  const uint32_t salt = salt_;
  std::vector<uint8_t> entries = changed ? ReadJournal() : std::vector<uint8_t>();
  EndChange();
  if (!changed) return;
  Restore(DecodeJournalEntries(entries.data(), entries.size(), salt));
  if (HasFile()) ClearHeader();
}

}  // namespace cairn
