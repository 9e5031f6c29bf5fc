// The table cipher: a byte stream XORed with two running 8-bit values, one
// counting up from its seed and one counting down. Enciphering and
// deciphering are the same operation; every call starts again from the seeds,
// so each enciphered piece of a file is a stream of its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cairn {

struct TCipherSeeds {
  uint8_t first;   // counts up
  uint8_t second;  // counts down
};

// Everything of an encrypted table except the header's password.
inline constexpr TCipherSeeds kRecordCipher{23, 170};
// Only the password stored in the data header.
inline constexpr TCipherSeeds kPasswordCipher{39, 204};

void Cipher(void* buffer, size_t length, TCipherSeeds seeds);

}  // namespace cairn
