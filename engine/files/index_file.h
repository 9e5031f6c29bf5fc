// TIndexFile: the index file of a table (.IDX): its header with the index
// descriptors, the current index, the live record count, the keys of records
// and the B+-tree of every index.
//
// Which indexes have a tree: the secondary indexes 1 ... SecondaryIndexCount
// always; the primary index 0 and "Sys Deleted" (31) only in a table with a
// primary index. In a table without one (NoPrimaryIndex 1) index 0 is the
// physical record order and index 31 is not kept; the data file walks that
// order by record numbers itself.
//
// Pages live in one cache per index; nothing reaches the file before
// WriteBack, which the data file calls after writing its records and header.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/file_handler.h"
#include "engine/files/index_header.h"
#include "engine/files/index_key.h"
#include "engine/files/index_tree.h"
#include "engine/files/page_store.h"
#include "engine/files/record_layout.h"

namespace cairn {

class TIndexFile : public TFileHandler {
 public:
  TIndexFile();
  ~TIndexFile() override;

  std::string ComposeFileName(const std::string& name) const override;

  // The table this index file belongs to; set before OpenFile.
  // `locale` is the table's (it outlives the file), or nullptr without one.
  void Attach(const TRecordLayout* layout, bool encrypted, const TTableLocale* locale);

  // Opens the file, reads the header (12035 for a wrong version, 8961 for
  // more than 30 secondary indexes) and selects index 0. With `repair`, a secondary index count
  // above 30 is taken as 30 (StoredSecondaryIndexCount keeps what the file said).
  void OpenFile(bool repair = false);
  // Closes the file. Cached pages are dropped without being written.
  void CloseFile();

  const TIndexHeader& Header() const { return header_; }
  bool HasPrimaryIndex() const { return header_.NoPrimaryIndex == 0; }
  int SecondaryIndexCount() const { return header_.SecondaryIndexCount; }
  // SecondaryIndexCount as the file holds it.
  int StoredSecondaryIndexCount() const { return stored_secondary_count_; }

  // The current index: 0 ... SecondaryIndexCount, or 31.
  int CurrentIndex() const { return current_; }
  void SelectIndex(int number);
  // Empty selects the primary index; names compare ignoring case. An unknown
  // name selects the primary index and raises 10022.
  void SelectIndex(const std::string& name);
  // The number of the index SelectIndex(name) selects; 10022 for an unknown
  // name, with nothing selected.
  int IndexNumber(const std::string& name) const;
  // Name of an index as messages show it ("Primary" for index 0).
  std::string IndexDisplayName(int number) const;

  // Whether index `number` has a tree (see above).
  bool HasTree(int number) const;
  // Whether the current index is the physical record order.
  bool IsNaturalOrder() const { return current_ == 0 && !HasPrimaryIndex(); }

  int32_t LiveRecordCount() const { return header_.LiveRecordCount; }
  void AdjustLiveRecordCount(int delta);
  void SetLiveRecordCount(int32_t count);

  // Keys. `number` is an index (0 ... SecondaryIndexCount, 31); a descriptor
  // whose key fields do not match the table raises 8961.
  // KeyLength of an index; 4 for the physical order.
  int KeyLength(int number) const;
  // The key of `record` in index `number` (KeyLength bytes): built from its
  // key fields, the "Sys Deleted" key for 31, and for the physical order the
  // record's number (RecordNo) big-endian with the top bit inverted.
  void BuildKey(int number, const uint8_t* record, uint8_t* key) const;
  std::vector<uint8_t> BuildKey(int number, const uint8_t* record) const;
  // A search or range key from the first `field_count` key fields of
  // `record`, the rest filled for `bound`.
  void BuildPartialKey(int number, const uint8_t* record, int field_count, TKeyBound bound,
                       uint8_t* key) const;
  // Bytes taken by the first `field_count` key fields of index `number`.
  int KeyFieldsLength(int number, int field_count) const;
  // Fills key bytes `from` ... KeyLength - 1 of index `number` for `bound`.
  void FillKeyBound(int number, uint8_t* key, int from, TKeyBound bound) const;
  // The "Sys Deleted" key (deleted flag, record ID).
  static std::vector<uint8_t> SysDeletedKey(bool deleted, int32_t record_id);
  // Compares keys of index `number` / of the current index (-1, 0, 1).
  int CompareKeys(int number, const uint8_t* a, const uint8_t* b) const;
  TKeyComparer Comparer(int number) const;
  int CompareKeys(const uint8_t* a, const uint8_t* b) const { return CompareKeys(current_, a, b); }

  // The tree of index `number` (8965 when the index has no tree). The
  // reference stays valid as long as this object.
  TIndexTree& Tree(int number);

  // Keys of whole records, for the data file's write path. Each checks
  // everything first (9729 for a key that is already there, 8708 for one
  // that is missing, 9479 when the file cannot grow enough) and changes
  // nothing when a check fails. They do not touch LiveRecordCount.
  // The checks of InsertRecordKeys (no `old_record`) or UpdateRecordKeys
  // alone, for a caller that wants to know before it stores anything: 9729
  // naming the first index where the record's key is already taken.
  void CheckRecordKeys(const uint8_t* record, const uint8_t* old_record = nullptr);
  // The caller undoes a record's change as a whole when it fails (the
  // table's journal does): the keys of a change are then not checked in
  // every index before the first changes, since a tree refuses what it
  // cannot do before it changes, and the rest is undone anyway.
  void SetChangesUndoneOnFailure(bool undone) { changes_undone_on_failure_ = undone; }
  // A new record stored as physical record `record_no`: its key in every
  // index with a tree, and "Sys Deleted" (0, ID). `reused` is the deleted
  // record whose slot it takes (its (1, old ID) entry is replaced), or
  // nullptr for an appended record.
  void InsertRecordKeys(const uint8_t* record, int32_t record_no, const uint8_t* reused = nullptr);
  // A record being deleted: its keys go, and "Sys Deleted" (0, ID) becomes
  // (1, ID).
  void DeleteRecordKeys(const uint8_t* record, int32_t record_no);
  // A record changed from `old_record` to `new_record`: the keys that differ
  // are replaced. Returns whether any key changed.
  bool UpdateRecordKeys(const uint8_t* old_record, const uint8_t* new_record, int32_t record_no);

  // Re-reads the header from the file and drops every cached page.
  void ReadHeader();
  // Writes the header when it is modified, or always with `force`.
  void WriteHeader(bool force);
  // Writes the modified pages of every index in offset order, each only
  // where it may have changed (TPageStore::WritePages), then the header
  // (always when a page was written, so that other users see the change).
  void WriteBack(bool force_header = false);
  // Forgets every cached page (another user changed the file).
  void DropCachedPages();
  // The ChangeCount as stored in the file now (deciphered when enciphered).
  int32_t StoredChangeCount();
  int32_t ChangeCount() const { return header_.ChangeCount; }

  // For repair: replaces the header held in memory (descriptors included)
  // and drops every cached page.
  void SetHeader(const TIndexHeader& header);
  // For repair: every index empty, the file cut to its header, no free
  // pages, LiveRecordCount 0.
  void ResetIndexes();

 private:
  struct TKeyChange {
    int number;
    std::vector<uint8_t> old_key;  // empty: nothing to remove
    std::vector<uint8_t> new_key;  // empty: nothing to add
  };

  void CheckIndexNumber(int number) const;
  // The checks of a descriptor before its keys or tree are used (8961).
  void CheckDescriptor(int number) const;
  std::vector<TKeyChange> InsertChanges(const uint8_t* record, const uint8_t* reused) const;
  std::vector<TKeyChange> UpdateChanges(const uint8_t* old_record, const uint8_t* new_record) const;
  // 8708 for an old key that is missing, 9729 for a new key that is taken.
  void CheckKeyChanges(const std::vector<TKeyChange>& changes);
  void ApplyKeyChanges(const std::vector<TKeyChange>& changes, int32_t record_no);
  void ReservePagesFor(const std::vector<TKeyChange>& changes);

  const TRecordLayout* layout_ = nullptr;
  bool encrypted_ = false;
  const TTableLocale* locale_ = nullptr;
  TIndexHeader header_;
  bool header_modified_ = false;
  bool repair_ = false;
  bool changes_undone_on_failure_ = false;
  int stored_secondary_count_ = 0;
  int current_ = 0;
  TPageStore store_;
  std::vector<TPage*> write_back_;  // the pages of one write-back, kept for its memory
  // The header as the file holds it (not enciphered), when known: a header
  // is written over it, where the encoder changed it.
  std::array<uint8_t, kIndexPageSize> stored_header_{};
  bool stored_header_valid_ = false;
  std::vector<TIndexHeaderEncoder::TSpan> header_spans_;
  TIndexHeaderEncoder header_encoder_;
  uint64_t generations_ = 0;
  std::array<std::unique_ptr<TIndexTree>, kIndexSlots> trees_;
  // Whether trees_[i] matches the descriptor held now.
  std::array<bool, kIndexSlots> tree_current_{};
};

}  // namespace cairn
