/*
 * Converts currency amounts to and from the TypeBCD stored form and to text. Each function works
 * on the unsigned magnitude and applies the sign last; decoding splits the stored value into its
 * last digit, the decimal count, and the digits above it.
 */
#include "engine/files/bcd.h"

namespace cairn {
namespace {

constexpr int64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                    100000, 1000000, 10000000, 100000000, 1000000000};

// Done in unsigned arithmetic, so INT64_MIN gives 2^63 rather than overflowing.
uint64_t Magnitude(int64_t v) {
  return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

}  // namespace

bool EncodeBcd(int64_t currency, int decimals, int64_t* stored) {
  if (decimals < 0 || decimals > 9) return false;
  bool negative = currency < 0;
  uint64_t units = Magnitude(currency);
  int kept = decimals < 4 ? decimals : 4;
  // Round away from zero to `kept` decimals.
  uint64_t divisor = static_cast<uint64_t>(kPowersOfTen[4 - kept]);
  // Decimals 2, currency 1234567 (123.4567): divisor 100, 12345 with remainder 67 >= 50, so 12346,
  // stored as 123462.
  uint64_t digits = units / divisor + (units % divisor >= (divisor + 1) / 2 && divisor > 1 ? 1 : 0);
  // Pad to `decimals` fraction digits, then append the digit count.
  uint64_t pad = static_cast<uint64_t>(kPowersOfTen[decimals - kept]);
  constexpr uint64_t kLimit = uint64_t{INT64_MAX};
  if (digits > kLimit / pad) return false;
  digits *= pad;
  if (digits > (kLimit - static_cast<uint64_t>(decimals)) / 10) return false;
  digits = digits * 10 + static_cast<uint64_t>(decimals);
  // An amount that rounds to zero stays unsigned: -40 units at decimals 2 stores 2, not -2.
  int64_t value = static_cast<int64_t>(digits);
  *stored = negative && digits / 10 != 0 ? -value : value;
  return true;
}

int64_t DecodeBcd(int64_t stored) {
  bool negative = stored < 0;
  uint64_t magnitude = Magnitude(stored);
  int decimals = static_cast<int>(magnitude % 10);
  uint64_t digits = magnitude / 10;
  uint64_t units;
  if (decimals <= 4) {
    // Stored 123452: decimals 2, digits 12345, times 100 gives 1234500 units.
    units = digits * static_cast<uint64_t>(kPowersOfTen[4 - decimals]);
  } else {
    uint64_t divisor = static_cast<uint64_t>(kPowersOfTen[decimals - 4]);
    units = digits / divisor + (digits % divisor >= (divisor + 1) / 2 ? 1 : 0);
  }
  // In unsigned arithmetic: a damaged stored value must not overflow.
  return static_cast<int64_t>(negative ? 0 - units : units);
}

std::string BcdToText(int64_t stored) {
  bool negative = stored < 0;
  uint64_t magnitude = Magnitude(stored);
  size_t decimals = static_cast<size_t>(magnitude % 10);
  // Stored -502: "50" is padded to "050", becomes "0.50", then "-0.50".
  std::string digits = std::to_string(magnitude / 10);
  // Left-pad to at least decimals + 1 digits, then place the point.
  if (digits.size() < decimals + 1) digits.insert(0, decimals + 1 - digits.size(), '0');
  if (decimals > 0) digits.insert(digits.size() - decimals, ".");
  return negative ? "-" + digits : digits;
}

}  // namespace cairn
