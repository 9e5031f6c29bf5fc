// The code page in which a table with a locale stores its strings: the
// Windows ANSI code page of the locale's language, as tables made elsewhere
// were written. Languages without such a code page store UTF-8.
#pragma once

#include <cstdint>

namespace cairn {

inline constexpr int kCodePageUtf8 = 65001;

// The code page for a Windows language identifier (the low 16 bits of a
// locale identifier).
int AnsiCodePageOf(uint16_t language_id);

}  // namespace cairn
