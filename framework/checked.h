// Overflow- and range-guarded integer arithmetic: an overflow raises EIntOverflow,
// a value out of its target range raises ERangeError, instead of wrapping.
#pragma once

#include <concepts>
#include <limits>
#include <type_traits>
#include <utility>

#include "exceptions.h"

namespace checked {

[[noreturn]] void RaiseOverflow();   // EIntOverflow "Arithmetic overflow"
[[noreturn]] void RaiseRange();      // ERangeError "Range check error"

template <std::integral T>
T Add(T a, T b) {
  T r;
  if (__builtin_add_overflow(a, b, &r)) RaiseOverflow();
  return r;
}
template <std::integral T>
T Sub(T a, T b) {
  T r;
  if (__builtin_sub_overflow(a, b, &r)) RaiseOverflow();
  return r;
}
template <std::integral T>
T Mul(T a, T b) {
  T r;
  if (__builtin_mul_overflow(a, b, &r)) RaiseOverflow();
  return r;
}
template <std::integral T>
T Div(T a, T b) {
  if (b == 0) throw EDivByZero("Division by zero");
  if constexpr (std::is_signed_v<T>) {
    if (a == std::numeric_limits<T>::min() && b == T(-1)) RaiseOverflow();
  }
  return a / b;
}
// Increments in place, raising on overflow (counters, sequence numbers).
template <std::integral T>
void Inc(T& v, T by = 1) { v = Add(v, by); }

// Converts to a narrower or differently signed type; raises ERangeError when it does not fit.
template <std::integral To, std::integral From>
To Cast(From v) {
  if (!std::in_range<To>(v)) RaiseRange();
  return static_cast<To>(v);
}

// Raises ERangeError unless lo <= v <= hi.
template <std::integral T>
T InRange(T v, T lo, T hi) {
  if (v < lo || v > hi) RaiseRange();
  return v;
}

}  // namespace checked
