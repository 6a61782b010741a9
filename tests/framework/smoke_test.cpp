/*
 * Checks that checked::Add raises at the 32-bit limit instead of wrapping.
 */
#include <gtest/gtest.h>

#include "framework/checked.h"

TEST(Checked, AddRaisesAtTheLimit) {
  EXPECT_EQ(checked::Add(2147483646, 1), 2147483647);
  EXPECT_THROW(checked::Add(2147483647, 1), EIntOverflow);
}
