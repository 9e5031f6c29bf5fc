#include "engine/files/change_journal.h"

#include <algorithm>
#include <cstring>

#include "engine/core/cairn_error.h"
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
    WriteHeader(0);
    return false;
  }
  return DecodeJournalSalt(header, got) != 0;
}

void TChangeJournal::RollBackLeftChange() {
  if (!HasFile()) return;
  std::vector<uint8_t> journal(static_cast<size_t>(file_.Size()));
  journal.resize(file_.ReadDirect(0, journal.data(), journal.size()));
  uint32_t salt = DecodeJournalSalt(journal.data(), journal.size());
  if (salt == 0) return;
  Restore(DecodeJournalEntries(journal.data() + kJournalHeaderSize,
                               journal.size() - kJournalHeaderSize, salt));
  WriteHeader(0);
}

void TChangeJournal::Restore(const std::vector<TJournalEntry>& entries) {
  std::array<int64_t, kJournalFiles> lengths;
  lengths.fill(-1);
  for (const TJournalEntry& entry : entries) {
    TFileHandler* file = files_[entry.file];
    if (entry.kind == TJournalKind::kLength) {
      // The first length of a file is the one it had before the change.
      if (lengths[entry.file] < 0) lengths[entry.file] = entry.offset;
    } else if (file != nullptr) {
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

void TChangeJournal::WriteHeader(uint32_t salt) {
  uint8_t header[kJournalHeaderSize] = {};
  if (salt != 0) EncodeJournalHeader(salt, header);
  file_.WriteDirect(0, header, sizeof header);
}

void TChangeJournal::Begin() {
  EndChange();
  in_change_ = true;
  do {
    salt_ = static_cast<uint32_t>(random_());
  } while (salt_ == 0);
}

void TChangeJournal::EndChange() {
  in_change_ = false;
  header_written_ = false;
  sequence_ = 0;
  image_.clear();
  held_.clear();
  held_bytes_.clear();
  touched_.fill(false);
  for (TRanges& ranges : kept_)
    ranges.clear();
}

bool TChangeJournal::TakeWrite(TFileHandler& file, int64_t offset, const void* data, size_t count) {
  if (!in_change_) return false;
  int number = FileNumber(file);
  if (number < 0) return false;
  held_.push_back({number, offset, held_bytes_.size(), count});
  const auto* bytes = static_cast<const uint8_t*>(data);
  held_bytes_.insert(held_bytes_.end(), bytes, bytes + count);
  if (held_bytes_.size() > kMostHeldBytes) Flush();
  return true;
}

void TChangeJournal::AddEntry(const TJournalEntry& entry) {
  AppendJournalEntry(image_, salt_, sequence_++, entry);
}

void TChangeJournal::Keep(const THeldWrite& write) {
  TFileHandler& file = *files_[write.file];
  if (!touched_[write.file]) {
    touched_[write.file] = true;
    lengths_[write.file] = file.Size();
    AddEntry({TJournalKind::kLength, write.file, static_cast<uint32_t>(lengths_[write.file])});
  }
  // Only bytes the file held before the change need keeping: what lies past
  // its old length goes with the cut that restores the length. A cut keeps
  // everything it takes away.
  const int64_t old_end = lengths_[write.file];
  const int64_t end =
      write.count == 0 ? old_end : std::min(old_end, write.offset + int64_t(write.count));
  const uint8_t* new_bytes = write.count == 0 ? nullptr : held_bytes_.data() + write.at;
  // The gaps between the ranges kept already, found before any is kept.
  gaps_.clear();
  int64_t start = write.offset;
  for (const auto& [kept_start, kept_end] : kept_[write.file]) {
    if (start >= end) break;
    if (kept_end <= start) continue;
    if (kept_start > start) gaps_.emplace_back(start, std::min(end, kept_start));
    start = std::max(start, kept_end);
  }
  if (start < end) gaps_.emplace_back(start, end);
  for (const auto& [gap_start, gap_end] : gaps_) {
    KeepRange(write.file, gap_start, gap_end,
              new_bytes == nullptr ? nullptr : new_bytes + (gap_start - write.offset));
  }
}

void TChangeJournal::KeepRange(int file, int64_t start, int64_t end, const uint8_t* new_bytes) {
  old_bytes_.resize(static_cast<size_t>(end - start));
  size_t got = files_[file]->ReadDirect(start, old_bytes_.data(), old_bytes_.size());
  // A file shorter than it was at the start of the change cannot be; what
  // is not there needs no keeping.
  size_t first = 0;
  size_t last = got;
  if (new_bytes != nullptr) {
    // Bytes the write leaves as they are need no keeping either; they stay
    // outside the kept ranges, so a later write that changes them keeps them.
    while (first < last && old_bytes_[first] == new_bytes[first])
      ++first;
    while (last > first && old_bytes_[last - 1] == new_bytes[last - 1])
      --last;
  }
  if (first == last) return;
  AddEntry({TJournalKind::kBytes, file, static_cast<uint32_t>(start + int64_t(first)),
            old_bytes_.data() + first, static_cast<uint32_t>(last - first)});
  TRanges& kept = kept_[file];
  std::pair<int64_t, int64_t> range{start + int64_t(first), start + int64_t(last)};
  kept.insert(std::upper_bound(kept.begin(), kept.end(), range), range);
}

void TChangeJournal::WriteEntries(size_t first) {
  if (first == image_.size()) return;
  if (HasFile()) {
    file_.WriteDirect(int64_t(kJournalHeaderSize + first), image_.data() + first,
                      image_.size() - first);
    if (!header_written_) WriteHeader(salt_);
  }
  header_written_ = true;
}

void TChangeJournal::Flush() {
  if (held_.empty()) return;
  const size_t first = image_.size();
  for (const THeldWrite& write : held_)
    Keep(write);
  WriteEntries(first);
  for (const THeldWrite& write : held_) {
    TFileHandler& file = *files_[write.file];
    if (write.count == 0) {
      file.TruncateDirect(write.offset);
    } else {
      file.WriteDirect(write.offset, held_bytes_.data() + write.at, write.count);
    }
  }
  held_.clear();
  held_bytes_.clear();
}

void TChangeJournal::Commit() {
  if (!in_change_) return;
  Flush();
  if (header_written_ && HasFile()) {
    WriteHeader(0);
    if (image_.size() > kKeptJournalBytes) file_.TruncateDirect(int64_t(kJournalHeaderSize));
  }
  EndChange();
}

void TChangeJournal::RollBack() {
  if (!in_change_) return;
  held_.clear();
  held_bytes_.clear();
  // Without a header no entry counted yet, and no byte of the files changed.
  bool changed = header_written_;
  std::vector<uint8_t> image;
  image.swap(image_);
  uint32_t salt = salt_;
  EndChange();
  if (!changed) return;
  Restore(DecodeJournalEntries(image.data(), image.size(), salt));
  if (HasFile()) WriteHeader(0);
}

}  // namespace cairn
