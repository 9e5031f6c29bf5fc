#include "engine/files/index_page.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/files/index_header.h"

namespace cairn {
namespace {

// Offsets of the page header.
enum : int {
  kOffPageType = 0,
  kOffEntryCount = 1,
  kOffPrevPage = 3,
  kOffNextPage = 7,
  kOffPageUsedBytes = 11,
};

constexpr int kRefSize = 4;
constexpr int kSuffix = 4;
// Mode 3 stores p and t in one byte each.
constexpr int kMaxShortCount = 255;

int CommonPrefix(const uint8_t* a, const uint8_t* b, int length) {
  int n = 0;
  while (n < length && a[n] == b[n])
    ++n;
  return n;
}

// Zero bytes at the end of key[from, end).
int TrailingZeros(const uint8_t* key, int from, int end) {
  int n = 0;
  while (end - n > from && key[end - n - 1] == 0)
    ++n;
  return n;
}

// Key bytes of a shaped entry as stored: [p, body_end - t) then, with a
// suffix whose zero run was cut, the suffix [k - 4, k).
struct TStoredRanges {
  int first_begin, first_end;    // leading part
  int second_begin, second_end;  // suffix part (empty when none)
};

TStoredRanges StoredRanges(const TPageFormat& f, int p, int t) {
  int k = f.KeyLength;
  if (f.Compression == kCompressLeading) return {p, k, k, k};
  // Modes 2 and 3: t zero bytes before the suffix (or at the end) are cut. In
  // mode 3 a prefix that reaches into the suffix leaves no zero run to cut.
  if (f.HasSuffix && k - p >= kSuffix + 1) return {p, k - kSuffix - t, k - kSuffix, k};
  if (f.HasSuffix) return {p, k, k, k};
  return {p, k - t, k, k};
}

}  // namespace

TEntryShape CompressedEntryShape(const TPageFormat& f, const uint8_t* previous,
                                 const uint8_t* key) {
  int k = f.KeyLength;
  TEntryShape shape;
  if (f.Compression == kCompressLeading || f.Compression == kCompressBoth) {
    shape.p = previous != nullptr ? CommonPrefix(previous, key, k) : 0;
    if (f.Compression == kCompressBoth) shape.p = std::min(shape.p, kMaxShortCount);
  }
  if (f.Compression == kCompressTrailing || f.Compression == kCompressBoth) {
    int body_end = f.HasSuffix ? k - kSuffix : k;
    if (f.Compression == kCompressTrailing) {
      shape.t = TrailingZeros(key, 0, body_end);
    } else if (!(f.HasSuffix && k - shape.p < kSuffix + 1)) {
      shape.t = std::min(TrailingZeros(key, shape.p, body_end), kMaxShortCount);
    }
  }
  shape.size = 2 + k - shape.p - shape.t + kRefSize;
  return shape;
}

TPage::TPage(int32_t offset, const TPageFormat& format) : offset_(offset), format_(format) {}

void TPage::Reuse(int32_t offset, const TPageFormat& format) {
  offset_ = offset;
  format_ = format;
  page_type_ = kRootBranchPage;
  prev_page_ = 0;
  next_page_ = 0;
  count_ = 0;
  data_.clear();
  used_bytes_ = 0;
  modified_ = false;
  counts_only_ = false;
  first_changed_ = 0;
  stored_used_ = kPageEntryArea;
  pins_ = 0;
}

void TPage::SetPageType(uint8_t page_type) {
  const int old_stride = Stride();
  page_type_ = page_type;
  // The tree changes a page between leaf and branch only while it is empty;
  // entries a change of stride meets keep their key and reference.
  if (Stride() != old_stride && count_ > 0) {
    std::vector<uint8_t, TUninitialisedAllocator<uint8_t>> entries(
        static_cast<size_t>(count_) * Stride(), 0);
    const size_t kept = static_cast<size_t>(std::min(old_stride, Stride()));
    for (int i = 0; i < count_; ++i) {
      std::memcpy(entries.data() + static_cast<size_t>(i) * Stride(),
                  data_.data() + static_cast<size_t>(i) * old_stride, kept);
    }
    data_.swap(entries);
  }
  RecomputeUsedBytes();
  Touch(0);
}

void TPage::SetPrevPage(int32_t offset) {
  prev_page_ = offset;
  Touch(count_);
}

void TPage::SetNextPage(int32_t offset) {
  next_page_ = offset;
  Touch(count_);
}

int32_t TPage::Ref(int i) const {
  return LoadI32(Entry(i) + format_.KeyLength);
}

int32_t TPage::Count(int i) const {
  return IsLeaf() ? 0 : LoadI32(Entry(i) + format_.KeyLength + kRefSize);
}

void TPage::SetKey(int i, const uint8_t* key) {
  std::memcpy(Entry(i), key, static_cast<size_t>(format_.KeyLength));
  RecomputeUsedBytes();
  Touch(i);
}

void TPage::SetCount(int i, int32_t count) {
  assert(!IsLeaf());
  if (IsLeaf()) return;
  StoreI32(Entry(i) + format_.KeyLength + kRefSize, count);
  // Counts are only on branch pages, which are never compressed: the count
  // of entry i has a fixed place in the stored page.
  const int at =
      kPageHeaderSize + i * (format_.KeyLength + 2 * kRefSize) + format_.KeyLength + kRefSize;
  if (!modified_) {
    counts_only_ = !IsLeaf();
    dirty_begin_ = at;
    dirty_end_ = at + kRefSize;
  } else if (counts_only_) {
    dirty_begin_ = std::min(dirty_begin_, at);
    dirty_end_ = std::max(dirty_end_, at + kRefSize);
  }
  modified_ = true;
  first_changed_ = std::min(first_changed_, i);
}

void TPage::EncodeCounts(uint8_t* bytes) const {
  const int size = format_.KeyLength + 2 * kRefSize;
  const int first = (dirty_begin_ - kPageHeaderSize) / size;
  const int last = (dirty_end_ - 1 - kPageHeaderSize) / size;
  for (int i = first; i <= last; ++i) {
    // A stored branch entry is the first `size` bytes of the expanded one.
    const int start = kPageHeaderSize + i * size;
    const int from = std::max(dirty_begin_, start);
    const int to = std::min(dirty_end_, start + size);
    std::memcpy(bytes + (from - dirty_begin_), Entry(i) + (from - start),
                static_cast<size_t>(to - from));
  }
}

int TPage::StoredSize(int i) const {
  return CompressedEntryShape(format_, i > 0 ? Entry(i - 1) : nullptr, Entry(i)).size;
}

void TPage::Insert(int i, const uint8_t* key, int32_t ref, int32_t count) {
  bool compressed = IsCompressedLeaf();
  // Only the new entry and its successor change their stored size.
  int before = compressed && i < count_ ? StoredSize(i) : 0;
  data_.insert(data_.begin() + static_cast<std::ptrdiff_t>(i) * Stride(),
               static_cast<size_t>(Stride()), 0);
  ++count_;
  uint8_t* e = Entry(i);
  std::memcpy(e, key, static_cast<size_t>(format_.KeyLength));
  StoreI32(e + format_.KeyLength, ref);
  if (!IsLeaf()) StoreI32(e + format_.KeyLength + kRefSize, count);
  if (compressed) {
    int after = StoredSize(i) + (i + 1 < count_ ? StoredSize(i + 1) : 0);
    used_bytes_ += after - before;
  }
  Touch(i);
}

void TPage::Erase(int i) {
  bool compressed = IsCompressedLeaf();
  int before = compressed ? StoredSize(i) + (i + 1 < count_ ? StoredSize(i + 1) : 0) : 0;
  auto first = data_.begin() + static_cast<std::ptrdiff_t>(i) * Stride();
  data_.erase(first, first + Stride());
  --count_;
  if (compressed) {
    int after = i < count_ ? StoredSize(i) : 0;
    used_bytes_ += after - before;
  }
  Touch(i);
}

void TPage::MoveFrom(TPage& source, int from, int n, int at) {
  if (n <= 0) return;
  assert(IsLeaf() == source.IsLeaf());
  auto src_first = source.data_.begin() + static_cast<std::ptrdiff_t>(from) * Stride();
  auto src_last = src_first + static_cast<std::ptrdiff_t>(n) * Stride();
  data_.insert(data_.begin() + static_cast<std::ptrdiff_t>(at) * Stride(), src_first, src_last);
  source.data_.erase(src_first, src_last);
  count_ += n;
  source.count_ -= n;
  RecomputeUsedBytes();
  source.RecomputeUsedBytes();
  Touch(at);
  source.Touch(from);
}

void TPage::Clear() {
  data_.clear();
  count_ = 0;
  page_type_ = kRootBranchPage;
  prev_page_ = 0;
  next_page_ = 0;
  used_bytes_ = 0;
  Touch(0);
}

int32_t TPage::LeafCount() const {
  return IsLeaf() ? count_ : CountsBefore(count_);
}

int32_t TPage::CountsBefore(int end) const {
  if (IsLeaf()) return 0;
  // Every descent sums these to know its rank: a plain walk down the
  // entries, without a call for each.
  const uint8_t* count = data_.data() + format_.KeyLength + kRefSize;
  const size_t stride = static_cast<size_t>(Stride());
  int64_t sum = 0;
  for (int i = 0; i < end; ++i, count += stride)
    sum += LoadI32(count);
  return static_cast<int32_t>(sum);
}

void TPage::RecomputeUsedBytes() {
  used_bytes_ = 0;
  if (!IsCompressedLeaf()) return;
  for (int i = 0; i < count_; ++i)
    used_bytes_ += StoredSize(i);
}

int TPage::UsedBytes() const {
  if (IsCompressedLeaf()) return used_bytes_;
  return count_ * (format_.KeyLength + (IsLeaf() ? kRefSize : 2 * kRefSize));
}

int TPage::Capacity() const {
  return IsLeaf() ? format_.LeafCapacity() : format_.BranchCapacity();
}

bool TPage::IsOverfull() const {
  if (IsCompressedLeaf()) return used_bytes_ > kPageEntryArea;
  return count_ > Capacity();
}

bool TPage::OverfullAfterInsert(int i, const uint8_t* key) const {
  if (!IsCompressedLeaf()) return count_ + 1 > Capacity();
  const uint8_t* previous = i > 0 ? Entry(i - 1) : nullptr;
  int before = i < count_ ? StoredSize(i) : 0;
  int after = CompressedEntryShape(format_, previous, key).size +
              (i < count_ ? CompressedEntryShape(format_, key, Entry(i)).size : 0);
  return used_bytes_ + after - before > kPageEntryArea;
}

bool TPage::OverfullAfterErase(int i) const {
  if (!IsCompressedLeaf()) return false;
  int before = StoredSize(i) + (i + 1 < count_ ? StoredSize(i + 1) : 0);
  int after = 0;
  if (i + 1 < count_) {
    after = CompressedEntryShape(format_, i > 0 ? Entry(i - 1) : nullptr, Entry(i + 1)).size;
  }
  return used_bytes_ + after - before > kPageEntryArea;
}

bool TPage::Encode(uint8_t* bytes, int* changed_from) const {
  if (UsedBytes() > kPageEntryArea) return false;
  // Reserved header bytes and the rest of the page after the entries are
  // zero (cleared here rather than the whole page first: pages are written
  // on every change).
  std::memset(bytes, 0, kPageHeaderSize);
  bytes[kOffPageType] = page_type_;
  StoreI16(bytes + kOffEntryCount, static_cast<int16_t>(count_));
  StoreI32(bytes + kOffPrevPage, prev_page_);
  StoreI32(bytes + kOffNextPage, next_page_);
  const int k = format_.KeyLength;
  uint8_t* out = bytes + kPageHeaderSize;
  if (!IsCompressedLeaf()) {
    // Kept in memory as stored.
    const size_t bytes_used = static_cast<size_t>(count_) * Stride();
    if (changed_from != nullptr) {
      *changed_from = kPageHeaderSize + std::min(first_changed_, count_) * Stride();
    }
    if (bytes_used > 0) std::memcpy(out, data_.data(), bytes_used);
    out += bytes_used;
    std::memset(out, 0, static_cast<size_t>(bytes + kIndexPageSize - out));
    return true;
  }
  StoreU16(bytes + kOffPageUsedBytes, static_cast<uint16_t>(used_bytes_));
  if (changed_from != nullptr) *changed_from = kPageHeaderSize + used_bytes_;
  for (int i = 0; i < count_; ++i) {
    if (i == first_changed_ && changed_from != nullptr) {
      *changed_from = static_cast<int>(out - bytes);
    }
    const uint8_t* key = Entry(i);
    TEntryShape shape = CompressedEntryShape(format_, i > 0 ? Entry(i - 1) : nullptr, key);
    switch (format_.Compression) {
      case kCompressLeading:
        StoreU16(out, static_cast<uint16_t>(shape.p));
        break;
      case kCompressTrailing:
        StoreU16(out, static_cast<uint16_t>(shape.t));
        break;
      default:
        out[0] = static_cast<uint8_t>(shape.p);
        out[1] = static_cast<uint8_t>(shape.t);
        break;
    }
    out += 2;
    TStoredRanges r = StoredRanges(format_, shape.p, shape.t);
    std::memcpy(out, key + r.first_begin, static_cast<size_t>(r.first_end - r.first_begin));
    out += r.first_end - r.first_begin;
    std::memcpy(out, key + r.second_begin, static_cast<size_t>(r.second_end - r.second_begin));
    out += r.second_end - r.second_begin;
    std::memcpy(out, key + k, kRefSize);
    out += kRefSize;
  }
  std::memset(out, 0, static_cast<size_t>(bytes + kIndexPageSize - out));
  return true;
}

bool TPage::Decode(const uint8_t* bytes) {
  data_.clear();
  count_ = 0;
  used_bytes_ = 0;
  modified_ = false;
  counts_only_ = false;
  page_type_ = bytes[kOffPageType];
  prev_page_ = LoadI32(bytes + kOffPrevPage);
  next_page_ = LoadI32(bytes + kOffNextPage);
  int count = LoadI16(bytes + kOffEntryCount);
  const int k = format_.KeyLength;
  auto fail = [this] {
    data_.clear();
    count_ = 0;
    used_bytes_ = 0;
    // Nothing is known of how the file holds the page.
    first_changed_ = 0;
    stored_used_ = kPageEntryArea;
    return false;
  };
  if (page_type_ > kRootLeafPage || count < 0) return fail();
  const uint8_t* in = bytes + kPageHeaderSize;
  if (!IsCompressedLeaf()) {
    const size_t size = static_cast<size_t>(count) * Stride();
    if (size > kPageEntryArea) return fail();
    data_.resize(size);
    if (size > 0) std::memcpy(data_.data(), in, size);
    count_ = count;
    MarkStored();
    return true;
  }
  int used = LoadU16(bytes + kOffPageUsedBytes);
  if (used > kPageEntryArea) return fail();
  const uint8_t* end = in + used;
  const int body_end = format_.HasSuffix ? k - kSuffix : k;
  data_.assign(static_cast<size_t>(count) * Stride(), 0);
  // Whether every entry is stored as this page would store it: only then do
  // the entries before a change keep their place when the page is written
  // again, so that only the rest need be.
  bool canonical = true;
  for (int i = 0; i < count; ++i) {
    uint8_t* key = Entry(i);
    if (end - in < 2) return fail();
    int p = 0;
    int t = 0;
    switch (format_.Compression) {
      case kCompressLeading:
        p = LoadU16(in);
        break;
      case kCompressTrailing:
        t = LoadU16(in);
        break;
      default:
        p = in[0];
        t = in[1];
        break;
    }
    in += 2;
    // The first entry of a page stands alone; t never reaches past the
    // leading bytes or into the suffix.
    if (p > k || (i == 0 && p != 0)) return fail();
    if (format_.Compression != kCompressLeading) {
      bool short_tail = format_.HasSuffix && k - p < kSuffix + 1;
      if (short_tail ? t != 0 : t > body_end - p) return fail();
    }
    TStoredRanges r = StoredRanges(format_, p, t);
    int stored = (r.first_end - r.first_begin) + (r.second_end - r.second_begin);
    if (end - in < stored + kRefSize) return fail();
    if (p > 0) std::memcpy(key, Entry(i - 1), static_cast<size_t>(p));
    std::memcpy(key + r.first_begin, in, static_cast<size_t>(r.first_end - r.first_begin));
    in += r.first_end - r.first_begin;
    std::memcpy(key + r.second_begin, in, static_cast<size_t>(r.second_end - r.second_begin));
    in += r.second_end - r.second_begin;
    std::memcpy(key + k, in, kRefSize);
    in += kRefSize;
    const TEntryShape shape = CompressedEntryShape(format_, i > 0 ? Entry(i - 1) : nullptr, key);
    canonical = canonical && shape.p == p && shape.t == t;
  }
  if (in != end) return fail();
  count_ = count;
  RecomputeUsedBytes();
  if (canonical && used_bytes_ == used) {
    MarkStored();
  } else {
    first_changed_ = 0;
    stored_used_ = kPageEntryArea;
  }
  return true;
}

}  // namespace cairn
