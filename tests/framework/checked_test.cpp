/*
 * Probes the checked integer helpers on both sides of their limits: the last value that fits must
 * come back unchanged, and the next one must raise. The kind of exception matters too, since
 * arithmetic, division and conversion each report their own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "framework/checked.h"

namespace {

constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
constexpr uint32_t kMaxU32 = std::numeric_limits<uint32_t>::max();

}  // namespace

TEST(Checked, ArithmeticRaisesOnlyPastTheLimits) {
  EXPECT_EQ(checked::Add(kMax32 - 1, 1), kMax32);
  EXPECT_THROW(checked::Add(kMax32, 1), EIntOverflow);
  EXPECT_EQ(checked::Sub(kMin32 + 1, 1), kMin32);
  EXPECT_THROW(checked::Sub(kMin32, 1), EIntOverflow);
  // Unsigned values have their limit at zero, where plain subtraction would wrap to 4294967295.
  EXPECT_THROW(checked::Sub(0u, 1u), EIntOverflow);
  // 46340 squared is 2147395600 and fits below 2147483647; 46341 squared is 2147488281 and does
  // not.
  EXPECT_EQ(checked::Mul(46340, 46340), 2147395600);
  EXPECT_THROW(checked::Mul(46341, 46341), EIntOverflow);
  // The left side is 2^62, so doubling it gives 2^63, one more than the 64-bit maximum.
  EXPECT_THROW(checked::Mul(kMax64 / 2 + 1, int64_t{2}), EIntOverflow);
  EXPECT_EQ(checked::Add(kMaxU32 - 1, 1u), kMaxU32);
  EXPECT_THROW(checked::Add(kMaxU32, 1u), EIntOverflow);
}

TEST(Checked, DivisionRaisesOnZeroAndOnTheOneOverflowingQuotient) {
  // The quotient is cut toward zero; rounding down would give -4.
  EXPECT_EQ(checked::Div(-7, 2), -3);
  EXPECT_THROW(checked::Div(1, 0), EDivByZero);
  // The quotient would be 2147483648, one past the maximum, because the negative range is one
  // longer.
  EXPECT_THROW(checked::Div(kMin32, -1), EIntOverflow);
  EXPECT_EQ(checked::Div(kMin32, 1), kMin32);
}

TEST(Checked, IncrementLeavesTheCounterAloneWhenItWouldWrap) {
  int16_t counter = 32766;
  checked::Inc(counter);
  EXPECT_EQ(counter, 32767);
  // The limit is that of int16_t, although 32768 would fit the int in which C++ computes the sum.
  EXPECT_THROW(checked::Inc(counter), EIntOverflow);
  EXPECT_EQ(counter, 32767);
}

TEST(Checked, CastAndInRangeRaiseRangeErrorsWithTheirText) {
  EXPECT_EQ(checked::Cast<int32_t>(int64_t{kMax32}), kMax32);
  EXPECT_THROW(checked::Cast<int32_t>(int64_t{kMax32} + 1), ERangeError);
  EXPECT_THROW(checked::Cast<uint32_t>(-1), ERangeError);
  EXPECT_THROW(checked::Cast<uint8_t>(256), ERangeError);
  EXPECT_EQ(checked::Cast<int8_t>(-128), -128);
  // Both bounds belong to the range: 5 passes for 1 to 5, and 6 raises.
  EXPECT_EQ(checked::InRange(5, 1, 5), 5);
  try {
    checked::InRange(6, 1, 5);
    FAIL() << "no exception";
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message(), "Range check error");
    EXPECT_STREQ(e.ClassName(), "ERangeError");
  }
  try {
    checked::Add(kMax32, kMax32);
    FAIL() << "no exception";
  } catch (const EIntError& e) {  // overflow and range errors share their base
    EXPECT_EQ(e.Message(), "Arithmetic overflow");
  }
}
