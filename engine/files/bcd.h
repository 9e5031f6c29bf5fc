// The stored form of TypeBCD values. A value is a fixed-point amount with 4
// decimals (1/10,000 units, "currency"); it is stored as the signed 64-bit
// integer whose decimal digits are the amount with exactly d fraction digits
// followed by one more digit holding d. With d = 2: 123.45 -> 123452,
// -0.5 -> -502, 7 -> 7002.
#pragma once

#include <cstdint>
#include <string>

namespace cairn {

// Rounds `currency` half away from zero to min(decimals, 4) decimals and
// encodes it with `decimals` fraction digits. False when decimals is above 9
// or the result does not fit in 64 bits.
bool EncodeBcd(int64_t currency, int decimals, int64_t* stored);

// The amount a stored value holds, in 1/10,000 units (rounded half away from
// zero when the stored value has more than 4 decimals).
int64_t DecodeBcd(int64_t stored);

// The stored value as a decimal text with its own number of decimals, e.g.
// "123.45", "-0.50", "7.00".
std::string BcdToText(int64_t stored);

}  // namespace cairn
