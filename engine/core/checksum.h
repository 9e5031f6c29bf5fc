// A fast 64-bit checksum of a run of bytes: it tells a whole record of the
// table's journal from a torn or a stale one. Four lanes of add-rotate-
// multiply rounds take eight bytes each, so a page costs a few hundred
// cycles. It is no defence against anyone who wants a collision, and needs
// none.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cairn {

uint64_t Checksum64(const void* data, size_t count, uint64_t seed);

}  // namespace cairn
