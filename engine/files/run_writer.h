// Writing back cached pieces of a file (records, BLOB blocks, index pages):
// sorted by offset, with one write for each run of pieces that follow one
// another without a gap.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/file_handler.h"

namespace cairn {

// `items` are sorted by offset and each is `size` bytes long in the file.
// `offset_of(item)` gives its file offset; `fill(item, bytes)` puts the
// `size` bytes it is stored as (enciphered when the table is) into `bytes`.
template <typename TItem, typename TOffsetOf, typename TFill>
void WriteInRuns(TFileHandler& file, const std::vector<TItem*>& items, size_t size,
                 TOffsetOf offset_of, TFill fill) {
  // One buffer serves every write-back: nothing of it is written that was
  // not filled first. It keeps at most kKeptBytes between write-backs, so a
  // large value written once does not stay in memory.
  constexpr size_t kKeptBytes = size_t{1} << 20;
  thread_local std::vector<uint8_t> run;
  const auto step = static_cast<int64_t>(size);
  for (size_t first = 0; first < items.size();) {
    size_t last = first + 1;
    while (last < items.size() &&
           int64_t{offset_of(items[last])} == int64_t{offset_of(items[last - 1])} + step) {
      ++last;
    }
    if (run.size() < (last - first) * size) run.resize((last - first) * size);
    for (size_t i = first; i < last; ++i)
      fill(items[i], run.data() + (i - first) * size);
    file.WriteAt(offset_of(items[first]), run.data(), (last - first) * size);
    first = last;
  }
  if (run.capacity() > kKeptBytes) std::vector<uint8_t>().swap(run);
}

}  // namespace cairn
