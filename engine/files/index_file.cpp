/*
 * Manages a table's .IDX file: its header page, the choice of current index by number or name,
 * building and comparing keys, and one TIndexTree per slot that is created on first use. Attach
 * supplies the record layout, the encryption flag and the locale. OpenFile reads and checks the
 * header. Each record insert, update or delete becomes a list of TKeyChange entries, each an index
 * number with an old key and a new key, where an empty key means none. These are checked, room is
 * reserved, and then they are applied tree by tree. WriteBack writes modified pages and then the
 * header. header_ and header_modified_ are passed to every tree. tree_current_ marks which trees
 * were checked against the current descriptors.
 */
#include "engine/files/index_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/core/cairn_error.h"
#include "engine/core/cipher.h"
#include "engine/core/text.h"
#include "engine/files/record_header.h"
#include "engine/files/table_file_names.h"

namespace cairn {
namespace {

// Spans of the header closer than this are written with one write.
constexpr int kHeaderWriteGap = 512;
// The physical order's "key" is the record number.
constexpr int kRecordNumberKeyLength = 4;

}  // namespace

// The page store is built with a reference to this file object.
TIndexFile::TIndexFile() : store_(*this) {}
TIndexFile::~TIndexFile() = default;

std::string TIndexFile::ComposeFileName(const std::string& name) const {
  return ComposeTableFileName(name, ".IDX");
}

void TIndexFile::Attach(const TRecordLayout* layout, bool encrypted, const TTableLocale* locale) {
  layout_ = layout;
  encrypted_ = encrypted;
  locale_ = locale;
  store_.SetEncrypted(encrypted);
  // A new layout or locale can change what keys look like, so every tree is checked again on its
  // next Tree() call.
  tree_current_.fill(false);
}

void TIndexFile::OpenFile(bool repair) {
  repair_ = repair;
  Open();
  // If the header cannot be read or is rejected, the file is closed before the error passes on, so
  // it is not left open.
  try {
    ReadHeader();
  } catch (...) {
    Close();
    throw;
  }
  current_ = 0;
}

void TIndexFile::CloseFile() {
  DropCachedPages();
  Close();
  // Header changes not yet written are discarded here, not written.
  header_modified_ = false;
}

void TIndexFile::ReadHeader() {
  std::array<uint8_t, kIndexPageSize>& bytes = stored_header_;
  stored_header_valid_ = false;
  ReadAt(0, bytes.data(), bytes.size());
  // The bytes are deciphered in place just below, so this copy matches the file only for an
  // unencrypted file. WriteHeader patches spans over it only when it is valid.
  stored_header_valid_ = !encrypted_;
  if (encrypted_) Cipher(bytes.data(), bytes.size(), kRecordCipher);
  header_ = DecodeIndexHeader(bytes.data());
  // The next header written differs from this one, not from the last one
  // this cursor wrote: another user may have written since.
  header_encoder_.Adopt(bytes.data(), header_);
  // Cached pages may belong to an older header, so they are dropped before any check can raise.
  DropCachedPages();
  if (header_.FormatVersion != 3) Raise(kErrWrongVersion);
  // Descriptors 1 ... SecondaryIndexCount must be slots below 31.
  stored_secondary_count_ = header_.SecondaryIndexCount;
  if (header_.SecondaryIndexCount > kMaxSecondaryIndexes) {
    if (!repair_) Raise(kErrHeaderCorrupt);
    // In repair mode the count is limited to 30 so that only slots 1 to 30 are used; otherwise the
    // file is refused.
    header_.SecondaryIndexCount = kMaxSecondaryIndexes;
  }
  header_modified_ = false;
}

void TIndexFile::SelectIndex(int number) {
  // Valid numbers are 0 to SecondaryIndexCount, plus kSysDeletedIndex.
  if (number < 0 || (number > header_.SecondaryIndexCount && number != kSysDeletedIndex)) {
    RaiseError(kErrInvalidIndexName, FileName(), {}, std::to_string(number));
  }
  current_ = number;
}

int TIndexFile::IndexNumber(const std::string& name) const {
  std::string wanted = Trim(name);
  // A blank or all-whitespace name selects the primary index.
  if (wanted.empty()) return 0;
  // Only secondary slots are searched, ignoring case. When nothing matches, the error names the
  // trimmed text.
  for (int i = 1; i <= header_.SecondaryIndexCount; ++i) {
    if (EqualsIgnoreCase(header_.Indexes[i].IndexName, wanted)) return i;
  }
  RaiseError(kErrInvalidIndexName, FileName(), {}, wanted);
}

void TIndexFile::SelectIndex(const std::string& name) {
  try {
    current_ = IndexNumber(name);
  } catch (...) {
    // A failed selection leaves the primary index current rather than the previous one.
    current_ = 0;
    throw;
  }
}

std::string TIndexFile::IndexDisplayName(int number) const {
  return number == 0 ? std::string(kPrimaryIndexName) : header_.Indexes[number].IndexName;
}

bool TIndexFile::HasTree(int number) const {
  // The primary tree and the sys-deleted tree exist only when the table has a primary index; a
  // secondary exists when its slot is within the count.
  if (number == 0 || number == kSysDeletedIndex) return HasPrimaryIndex();
  return number >= 1 && number <= header_.SecondaryIndexCount;
}

void TIndexFile::AdjustLiveRecordCount(int delta) {
  // The delta may be negative. The new count reaches the file at the next WriteHeader.
  header_.LiveRecordCount += delta;
  header_modified_ = true;
}

void TIndexFile::SetLiveRecordCount(int32_t count) {
  header_.LiveRecordCount = count;
  header_modified_ = true;
}

// ---------------------------------------------------------------------------
// Keys

void TIndexFile::CheckIndexNumber(int number) const {
  if (number < 0 || (number > header_.SecondaryIndexCount && number != kSysDeletedIndex)) {
    RaiseError(kErrInvalidIndexName, FileName(), {}, std::to_string(number));
  }
}

void TIndexFile::CheckDescriptor(int number) const {
  CheckIndexNumber(number);
  const TIndexDescriptor& d = header_.Indexes[number];
  // Generic limits apply to every slot. The sys-deleted slot must also have its fixed key length,
  // and any other slot must agree with the record layout when one is attached.
  bool sound = d.KeyLength >= 1 && d.KeyLength <= kMaxKeyLength && d.Compression <= 3;
  if (number == kSysDeletedIndex) {
    sound = sound && d.KeyLength == kSysDeletedKeyLength;
  } else if (layout_ != nullptr) {
    sound = sound && TKeyBuilder(*layout_, d, number, locale_).IsConsistent();
  }
  if (!sound) Raise(kErrHeaderCorrupt);
}

int TIndexFile::KeyLength(int number) const {
  CheckIndexNumber(number);
  // Without a primary index, slot 0 is the physical order, keyed by a 4-byte record number.
  if (number == 0 && !HasPrimaryIndex()) return kRecordNumberKeyLength;
  return header_.Indexes[number].KeyLength;
}

void TIndexFile::BuildKey(int number, const uint8_t* record, uint8_t* key) const {
  CheckIndexNumber(number);
  if (number == 0 && !HasPrimaryIndex()) {
    // Flipping the top bit makes signed record numbers sort correctly as bytes. For example, 1
    // becomes 0x80000001 and -1 becomes 0x7FFFFFFF, so -1 sorts first.
    StoreBigEndian(key, static_cast<uint32_t>(RecordNumberOf(record)) ^ 0x80000000u,
                   kRecordNumberKeyLength);
    return;
  }
  if (number == kSysDeletedIndex) {
    BuildSysDeletedKey(record, key);
    return;
  }
  // Field-based keys cannot be built without a record layout.
  if (layout_ == nullptr) Raise(kErrHeaderCorrupt);
  CheckDescriptor(number);
  TKeyBuilder(*layout_, header_.Indexes[number], number, locale_).Build(record, key);
}

std::vector<uint8_t> TIndexFile::BuildKey(int number, const uint8_t* record) const {
  // KeyLength also rejects a bad number before anything is built.
  std::vector<uint8_t> key(static_cast<size_t>(KeyLength(number)));
  BuildKey(number, record, key.data());
  return key;
}

void TIndexFile::BuildPartialKey(int number, const uint8_t* record, int field_count,
                                 TKeyBound bound, uint8_t* key) const {
  if (number == kSysDeletedIndex || (number == 0 && !HasPrimaryIndex()) || layout_ == nullptr) {
    // No key fields: the whole key is the bound.
    FillKeyBound(number, key, 0, bound);
    return;
  }
  CheckDescriptor(number);
  TKeyBuilder(*layout_, header_.Indexes[number], number, locale_)
      .BuildPartial(record, field_count, bound, key);
}

int TIndexFile::KeyFieldsLength(int number, int field_count) const {
  CheckIndexNumber(number);
  // These indexes have no key fields, so no bytes of a key belong to fields.
  if (number == kSysDeletedIndex || layout_ == nullptr) return 0;
  if (number == 0 && !HasPrimaryIndex()) return 0;
  CheckDescriptor(number);
  return TKeyBuilder(*layout_, header_.Indexes[number], number, locale_).FieldsLength(field_count);
}

void TIndexFile::FillKeyBound(int number, uint8_t* key, int from, TKeyBound bound) const {
  bool natural_order = number == 0 && !HasPrimaryIndex();
  if (!natural_order && number != kSysDeletedIndex && layout_ != nullptr) {
    CheckDescriptor(number);
    TKeyBuilder(*layout_, header_.Indexes[number], number, locale_).FillBound(key, from, bound);
    return;
  }
  // The physical order is always ascending. The sys-deleted slot, and any slot when no layout is
  // attached, follows its descriptor's Descending flag.
  bool descending = !natural_order && header_.Indexes[number].Descending != 0;
  cairn::FillKeyBound(key, from, KeyLength(number), descending, bound);
}

TKeyComparer TIndexFile::Comparer(int number) const {
  CheckIndexNumber(number);
  bool natural_order = number == 0 && !HasPrimaryIndex();
  if (natural_order) return TKeyComparer(KeyLength(number), false);
  if (number == kSysDeletedIndex || layout_ == nullptr)
    return TKeyComparer(KeyLength(number), header_.Indexes[number].Descending != 0);
  CheckDescriptor(number);
  return TKeyBuilder(*layout_, header_.Indexes[number], number, locale_).Comparer();
}

std::vector<uint8_t> TIndexFile::SysDeletedKey(bool deleted, int32_t record_id) {
  // A zeroed record header holding only the deleted flag and the ID is enough to build the
  // sys-deleted key without a full record.
  uint8_t record[kRecordHeaderSize] = {};
  SetRecordDeleted(record, deleted);
  SetRecordId(record, record_id);
  std::vector<uint8_t> key(kSysDeletedKeyLength);
  BuildSysDeletedKey(record, key.data());
  return key;
}

int TIndexFile::CompareKeys(int number, const uint8_t* a, const uint8_t* b) const {
  return Comparer(number).Compare(a, b);
}

// ---------------------------------------------------------------------------
// Trees

TIndexTree& TIndexFile::Tree(int number) {
  CheckIndexNumber(number);
  // An index without a tree has no pages to be found in.
  if (!HasTree(number)) Raise(kErrIndexPagesCorrupt);
  std::unique_ptr<TIndexTree>& tree = trees_[number];
  // A new tree is created on first use. An existing tree flagged stale, for example after the
  // header was read again, is reconfigured. The descriptor is checked before either.
  if (!tree || !tree_current_[number]) {
    CheckDescriptor(number);
    if (!tree) {
      // The tree is given this file's header, its modified flag, the page store and the
      // generations.
      tree = std::make_unique<TIndexTree>(number, header_, header_modified_, store_, generations_);
    } else {
      tree->Reconfigure();
    }
    // A table with a locale compares its keys field by field.
    if (locale_ != nullptr) tree->SetComparer(Comparer(number));
    tree_current_[number] = true;
  }
  return *tree;
}

void TIndexFile::DropCachedPages() {
  for (auto& tree : trees_) {
    if (tree) tree->DropPages();
  }
  // Every tree's pages are dropped before the store's copies.
  store_.DropCopies();
  // The descriptors may have changed with the header; check them again.
  tree_current_.fill(false);
}

void TIndexFile::ReservePagesFor(const std::vector<TKeyChange>& changes) {
  // Room is counted in pages from where the next page would be appended.
  const int64_t room = PagesOfRoom(header_.NextPageOffset);
  // Far from the size limit the exact count does not matter.
  if (room >= kMostPagesPerChange * static_cast<int64_t>(changes.size())) return;
  std::vector<std::pair<TIndexTree*, int>> needs;
  int64_t total = 0;
  for (const TKeyChange& change : changes) {
    TIndexTree& tree = Tree(change.number);
    int need = 0;
    if (change.old_key.empty()) {
      // An empty old key means an insert, an empty new key means a delete, and two keys mean a
      // replace.
      need = tree.PagesNeededForInsert(change.new_key.data());
    } else if (change.new_key.empty()) {
      need = tree.PagesNeededForDelete(change.old_key.data());
    } else {
      need = tree.PagesNeededForReplace(change.old_key.data());
    }
    needs.emplace_back(&tree, need);
    total += need;
  }
  // If every tree could append all the pages it needs, there is room.
  if (total <= room) return;
  // Each tree takes its own free pages first; the rest come from the end.
  int64_t appended = 0;
  for (auto& [tree, need] : needs)
    appended += need - tree->FreePagesUpTo(need);
  // This is raised before any tree is changed.
  if (appended > room) Raise(kErrFileFull);
}

void TIndexFile::CheckKeyChanges(const std::vector<TKeyChange>& changes) {
  // The first pass checks that every old key exists. The second pass checks uniqueness. Neither
  // pass changes a tree.
  for (const TKeyChange& change : changes) {
    TIndexTree& tree = Tree(change.number);
    if (!change.old_key.empty() && !tree.FindExact(change.old_key.data())) {
      RaiseError(kErrKeyNotFound, FileName(), {}, tree.DisplayName());
    }
  }
  for (const TKeyChange& change : changes) {
    TIndexTree& tree = Tree(change.number);
    if (change.new_key.empty()) continue;
    // A key that compares equal to its old value would find itself, so it is not checked for
    // uniqueness.
    if (!change.old_key.empty() &&
        tree.Compare(change.old_key.data(), change.new_key.data()) == 0) {
      continue;
    }
    tree.CheckUnique(change.new_key.data());
  }
}

void TIndexFile::ApplyKeyChanges(const std::vector<TKeyChange>& changes, int32_t record_no) {
  // Each tree refuses a change it cannot make before it changes anything: a
  // missing old key (8708), a taken new key (9729). Where the record's change
  // is undone as a whole when it fails, that is all it takes; otherwise every
  // tree is asked first, so that a refused change leaves no key behind.
  if (!changes_undone_on_failure_) CheckKeyChanges(changes);
  // Reserving before the loop means running out of file room fails before any tree is changed.
  ReservePagesFor(changes);
  // Changes are applied in list order: index slots 0 upward, then the sys-deleted slot.
  for (const TKeyChange& change : changes) {
    TIndexTree& tree = Tree(change.number);
    if (change.old_key.empty()) {
      tree.Insert(change.new_key.data(), record_no);
    } else if (change.new_key.empty()) {
      tree.Delete(change.old_key.data());
    } else {
      tree.Replace(change.old_key.data(), change.new_key.data(), record_no);
    }
  }
}

std::vector<TIndexFile::TKeyChange> TIndexFile::InsertChanges(const uint8_t* record,
                                                              const uint8_t* reused) const {
  std::vector<TKeyChange> changes;
  // Every index that has a tree gets an insert of the record's key.
  for (int i = 0; i <= header_.SecondaryIndexCount; ++i) {
    if (HasTree(i)) changes.push_back({i, {}, BuildKey(i, record)});
  }
  if (HasTree(kSysDeletedIndex)) {
    std::vector<uint8_t> old_key;
    // When a deleted record's slot is reused, its "deleted" entry is replaced by a live one;
    // otherwise the live entry is a plain insert.
    if (reused != nullptr) old_key = SysDeletedKey(true, RecordIdOf(reused));
    changes.push_back({kSysDeletedIndex, old_key, SysDeletedKey(false, RecordIdOf(record))});
  }
  return changes;
}

std::vector<TIndexFile::TKeyChange> TIndexFile::UpdateChanges(const uint8_t* old_record,
                                                              const uint8_t* new_record) const {
  std::vector<TKeyChange> changes;
  // An edit changes few keys: the others are built and compared in place.
  std::array<uint8_t, kMaxKeyLength> old_key;
  std::array<uint8_t, kMaxKeyLength> new_key;
  for (int i = 0; i <= header_.SecondaryIndexCount; ++i) {
    if (!HasTree(i)) continue;
    // Built first: a key length the header gets wrong raises there.
    BuildKey(i, old_record, old_key.data());
    BuildKey(i, new_record, new_key.data());
    // Only KeyLength bytes are compared; the rest of each array is left unused.
    const auto length = static_cast<size_t>(KeyLength(i));
    // An index whose key is unchanged produces no change. Updates never touch the sys-deleted
    // slot.
    if (std::memcmp(old_key.data(), new_key.data(), length) != 0) {
      changes.push_back({i,
                         {old_key.data(), old_key.data() + length},
                         {new_key.data(), new_key.data() + length}});
    }
  }
  return changes;
}

void TIndexFile::CheckRecordKeys(const uint8_t* record, const uint8_t* old_record) {
  // A null old record checks the keys as an insert; otherwise it checks them as an update. Nothing
  // is applied.
  CheckKeyChanges(old_record == nullptr ? InsertChanges(record, nullptr)
                                        : UpdateChanges(old_record, record));
}

void TIndexFile::InsertRecordKeys(const uint8_t* record, int32_t record_no, const uint8_t* reused) {
  ApplyKeyChanges(InsertChanges(record, reused), record_no);
}

void TIndexFile::DeleteRecordKeys(const uint8_t* record, int32_t record_no) {
  std::vector<TKeyChange> changes;
  for (int i = 0; i <= header_.SecondaryIndexCount; ++i) {
    if (HasTree(i)) changes.push_back({i, BuildKey(i, record), {}});
  }
  if (HasTree(kSysDeletedIndex)) {
    int32_t id = RecordIdOf(record);
    // A deleted record keeps a sys-deleted entry, moved from the live key to the deleted key under
    // the same ID.
    changes.push_back({kSysDeletedIndex, SysDeletedKey(false, id), SysDeletedKey(true, id)});
  }
  ApplyKeyChanges(changes, record_no);
}

bool TIndexFile::UpdateRecordKeys(const uint8_t* old_record, const uint8_t* new_record,
                                  int32_t record_no) {
  std::vector<TKeyChange> changes = UpdateChanges(old_record, new_record);
  ApplyKeyChanges(changes, record_no);
  // Returns true only when at least one index key changed.
  return !changes.empty();
}

// ---------------------------------------------------------------------------
// Header and write-back

void TIndexFile::WriteHeader(bool force) {
  // Nothing is written unless the header changed or the write is forced.
  if (!header_modified_ && !force) return;
  // The count is increased as unsigned so that 2147483647 wraps to -2147483648 instead of
  // overflowing a signed int.
  header_.ChangeCount = static_cast<int32_t>(static_cast<uint32_t>(header_.ChangeCount) + 1);
  // A forced write of an unchanged header stores 0 here.
  header_.HeaderModified = header_modified_ ? 1 : 0;
  // The encoder returns the full encoded page and fills header_spans_ with the byte ranges that
  // changed since what it last adopted or encoded.
  const uint8_t* encoded = header_encoder_.Encode(header_, &header_spans_);
  if (encrypted_) {
    // For an encrypted file, the whole page is enciphered in a copy, so the encoder's clear bytes
    // stay intact.
    std::array<uint8_t, kIndexPageSize> bytes;
    std::memcpy(bytes.data(), encoded, bytes.size());
    Cipher(bytes.data(), bytes.size(), kRecordCipher);
    WriteAt(0, bytes.data(), bytes.size());
  } else if (stored_header_valid_) {
    // Only the spans the encoder changed, over what the file holds: most of
    // the header stays as it is from one change to the next, and every byte
    // written is one the table's journal keeps. Spans close together go as
    // one write.
    stored_header_valid_ = false;
    for (size_t i = 0; i < header_spans_.size();) {
      const int begin = header_spans_[i].begin;
      int end = header_spans_[i].end;
      // Spans less than 512 bytes apart are merged. For example, [0,4) and [100,104) become one
      // write of [0,104), while [0,4) and [700,704) stay two writes.
      for (++i; i < header_spans_.size() && header_spans_[i].begin - end < kHeaderWriteGap; ++i)
        end = header_spans_[i].end;
      const size_t count = size_t(end - begin);
      // Both the stored bytes and the new bytes are passed for each span.
      ReplaceAt(begin, stored_header_.data() + begin, encoded + begin, count);
      std::memcpy(stored_header_.data() + begin, encoded + begin, count);
    }
    // Set again only after every span is written. If a write fails, the copy stays marked unknown
    // and the next header is written whole.
    stored_header_valid_ = true;
  } else {
    // With no reliable copy of the file's bytes, the whole page is written and then kept as the
    // new copy.
    WriteAt(0, encoded, kIndexPageSize);
    std::memcpy(stored_header_.data(), encoded, kIndexPageSize);
    stored_header_valid_ = true;
  }
  header_modified_ = false;
}

void TIndexFile::WriteBack(bool force_header) {
  // The member vector is reused so that each write-back does not allocate a new list.
  std::vector<TPage*>& pages = write_back_;
  pages.clear();
  for (auto& tree : trees_) {
    if (tree) tree->Cache().ModifiedPages(pages);
  }
  size_t written = store_.WritePages(pages);
  // The header is written whenever any page was written, even if header_modified_ is false.
  WriteHeader(force_header || written > 0);
}

int32_t TIndexFile::StoredChangeCount() {
  uint8_t bytes[4];
  // Only ChangeCount, the first 4 bytes, is read, for change detection.
  ReadAt(0, bytes, sizeof bytes);
  if (encrypted_) Cipher(bytes, sizeof bytes, kRecordCipher);
  return LoadI32(bytes);
}

void TIndexFile::SetHeader(const TIndexHeader& header) {
  header_ = header;
  // Setting a new header marks it modified and makes every tree check its descriptor again.
  header_modified_ = true;
  DropCachedPages();
}

void TIndexFile::ResetIndexes() {
  DropCachedPages();
  // The file is cut back to the header page. Every slot loses its root and its free list, but its
  // descriptor is kept. The header is marked modified but is not written here.
  Truncate(kIndexPageSize);
  header_.FormatVersion = 3;
  header_.NextPageOffset = kIndexPageSize;
  header_.LiveRecordCount = 0;
  for (int i = 0; i < kIndexSlots; ++i) {
    header_.Indexes[i].RootPage = 0;
    header_.Indexes[i].FirstFreePage = 0;
  }
  header_modified_ = true;
}

}  // namespace cairn
