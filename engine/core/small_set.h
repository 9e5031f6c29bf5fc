// A set of the values of a small enumeration, kept as bits: the options sets
// of filters, searches and indexes.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace cairn {

template <typename E>
class TSmallSet {
 public:
  constexpr TSmallSet() = default;
  // A single value stands for the set that holds just it.
  constexpr TSmallSet(E v) : bits_(Bit(v)) {}  // NOLINT: implicit on purpose
  static constexpr TSmallSet FromBits(uint32_t bits) {
    TSmallSet set;
    set.bits_ = bits;
    return set;
  }
  constexpr TSmallSet(std::initializer_list<E> values) {
    for (E v : values)
      bits_ |= Bit(v);
  }

  constexpr bool Contains(E v) const { return (bits_ & Bit(v)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr void Include(E v) { bits_ |= Bit(v); }
  // The set as bits, value 0 in bit 0 (the order the options are stored in).
  constexpr uint32_t Bits() const { return bits_; }

  friend constexpr bool operator==(TSmallSet a, TSmallSet b) { return a.bits_ == b.bits_; }

 private:
  static constexpr uint32_t Bit(E v) { return uint32_t{1} << static_cast<unsigned>(v); }
  uint32_t bits_ = 0;
};

}  // namespace cairn
