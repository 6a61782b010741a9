// A set of the values of a small enumeration (at most 64 values, numbered from 0).
#pragma once

#include <cstdint>
#include <initializer_list>

// Value v is stored as bit v of one 64-bit word, so set operations are single bitwise steps and
// adding a value twice changes nothing. With values 0 and 3 included, Bits() is 9.
template <class E>
class TEnumSet {
 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> values) {
    for (E v : values) bits_ |= Bit(v);
  }
  // Takes the word as it is, without checking that each bit belongs to a value of E.
  static constexpr TEnumSet FromBits(uint64_t bits) {
    TEnumSet s;
    s.bits_ = bits;
    return s;
  }

  constexpr bool Contains(E v) const { return (bits_ & Bit(v)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr uint64_t Bits() const { return bits_; }
  constexpr TEnumSet& Include(E v) {
    bits_ |= Bit(v);
    return *this;
  }
  constexpr TEnumSet& Exclude(E v) {
    bits_ &= ~Bit(v);
    return *this;
  }
  constexpr TEnumSet& Set(E v, bool on) { return on ? Include(v) : Exclude(v); }

  friend constexpr TEnumSet operator|(TEnumSet a, TEnumSet b) { return FromBits(a.bits_ | b.bits_); }
  friend constexpr TEnumSet operator&(TEnumSet a, TEnumSet b) { return FromBits(a.bits_ & b.bits_); }
  friend constexpr TEnumSet operator-(TEnumSet a, TEnumSet b) { return FromBits(a.bits_ & ~b.bits_); }
  friend constexpr bool operator==(TEnumSet a, TEnumSet b) { return a.bits_ == b.bits_; }

 private:
  // The 1 is widened before the shift so that values from 32 up work. A value of 64 or more would
  // make the shift undefined.
  static constexpr uint64_t Bit(E v) { return uint64_t{1} << static_cast<unsigned>(v); }
  uint64_t bits_ = 0;
};
