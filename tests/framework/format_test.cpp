/*
 * Checks Format and FormatArgs against tables of directives with their exact output. Integers and
 * floating-point numbers each have a parameterized test; strings, pointers, argument indexes and
 * widths given as arguments are checked in one mixed test. The last test holds the other side of
 * the contract: a directive that does not fit its argument raises and prints nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "framework/exceptions.h"
#include "framework/format.h"

namespace {

struct IntCase {
  const char* format;
  int64_t value;
  const char* expected;
};

std::ostream& operator<<(std::ostream& os, const IntCase& c) { return os << c.format << " " << c.value; }

class FormatInteger : public testing::TestWithParam<IntCase> {};

TEST_P(FormatInteger, WidthPrecisionAndFill) {
  const IntCase& c = GetParam();
  EXPECT_EQ(Format(c.format, c.value), c.expected) << c.format;
}

// Width counts the sign and precision counts only digits: "%05d" turns -42 into -0042, while
// "%.3d" turns -5 into -005. The values arrive as 64-bit integers, so %x and %u choose the width
// by the value: -1 fits 32 bits and gives eight digits, -4294967296 does not and gives sixteen.
INSTANTIATE_TEST_SUITE_P(Table, FormatInteger, testing::Values(
    IntCase{"%d", 42, "42"},
    IntCase{"%d", -42, "-42"},
    IntCase{"%5d", 42, "   42"},
    IntCase{"%-5d|", 42, "42   |"},
    IntCase{"%05d", -42, "-0042"},
    IntCase{"%07.7d", 42, "0000042"},
    IntCase{"%.3d", -5, "-005"},
    IntCase{"%8.3d", 7, "     007"},
    IntCase{"%1d", 12345, "12345"},         // width never truncates
    IntCase{"%.0d", 0, "0"},
    IntCase{"%d", INT64_MIN, "-9223372036854775808"},
    IntCase{"%8.8x", 255, "000000FF"},      // upper-case digits for %x too
    IntCase{"%4.4x", 0xBEEF1, "BEEF1"},     // precision is a minimum, not a maximum
    IntCase{"%4.4x", 10, "000A"},
    IntCase{"%X", 3054, "BEE"},
    IntCase{"%x", -1, "FFFFFFFF"},          // a negative 32-bit value in its own width
    IntCase{"%x", -4294967296LL, "FFFFFFFF00000000"},
    IntCase{"%u", -1, "4294967295"},
    IntCase{"%08.3d", 7, "     007"},      // a precision turns the zero fill off
    IntCase{"%-05d|", 7, "7    |"}));

TEST(Format, MixedDirectivesAsTheLogsUseThem) {
  EXPECT_EQ(Format("!!!! Unknown log entry : [%d][%8.8x][%8.8x][%8.8x]\r\n", 3, 9, 0xABCDu, 16u),
            "!!!! Unknown log entry : [3][00000009][0000ABCD][00000010]\r\n");
  EXPECT_EQ(Format("Win32 error loading '%s' pointer: %s", "connect", std::string("gone")),
            "Win32 error loading 'connect' pointer: gone");
  // For a string the precision is a maximum, so "%.2s" cuts the text to two characters.
  EXPECT_EQ(Format("%s|%5s|%-5s|%.2s|%%", "ab", "ab", "ab", "abcdef"), "ab|   ab|ab   |ab|%");
  // Each star takes an argument ahead of its value: width 4 for 7, width 3 to the left for 7, then
  // precision 3 for 7.
  EXPECT_EQ(Format("%*d|%-*d|%.*d", 4, 7, 3, 7, 3, 7), "   7|7  |007");
  // An index also moves the position for what follows: after %0:s the plain %s takes argument 1,
  // which is "b".
  EXPECT_EQ(Format("%1:s %0:s %s", "a", "b"), "b a b");
  // Pointers are padded to sixteen digits, the full width of a 64-bit address.
  EXPECT_EQ(Format("%p", reinterpret_cast<const void*>(0x1234)), "0000000000001234");
  EXPECT_EQ(Format("no directives"), "no directives");
}

struct FloatCase {
  const char* format;
  double value;
  const char* expected;
};

std::ostream& operator<<(std::ostream& os, const FloatCase& c) { return os << c.format << " " << c.value; }

class FormatFloat : public testing::TestWithParam<FloatCase> {};

TEST_P(FormatFloat, Table) {
  const FloatCase& c = GetParam();
  EXPECT_EQ(Format(c.format, c.value), c.expected) << c.format;
}

// For %e the precision counts all significant digits, including the one before the point, so
// "%.3e" gives 1.23; without one there are fifteen. %g changes to an exponent below 0.0001 and
// from 1E15 on. Rounding may add a digit, as 99.999 becomes 100.00, and the width is filled after
// that.
INSTANTIATE_TEST_SUITE_P(Table, FormatFloat, testing::Values(
    FloatCase{"%f", 1.0, "1.00"},             // two decimals unless told otherwise
    FloatCase{"%.2f", 3.14159, "3.14"},
    FloatCase{"%.2f", 0.125, "0.13"},         // halves round away from zero
    FloatCase{"%.2f", -0.125, "-0.13"},
    FloatCase{"%.2f", 1.005, "1.00"},         // 1.005 is 1.00499999... in binary
    FloatCase{"%.0f", 2.5, "3"},
    FloatCase{"%.2f", -0.001, "0.00"},        // no sign on a rounded-away value
    FloatCase{"%8.2f", 99.999, "  100.00"},
    FloatCase{"%08.2f", -1.5, "-0001.50"},
    FloatCase{"%.1f", 1e20, "100000000000000000000.0"},
    FloatCase{"%e", 1234.5, "1.23450000000000E+003"},
    FloatCase{"%.3e", -0.00012345, "-1.23E-004"},
    FloatCase{"%.3e", 0.0, "0.00E+000"},
    FloatCase{"%g", 123.456, "123.456"},
    FloatCase{"%g", 0.0001, "0.0001"},
    FloatCase{"%g", 0.00001, "1E-5"},
    FloatCase{"%g", 1e15, "1E15"},
    FloatCase{"%f", 1.0 / 0.0, "INF"}));

TEST(Format, MismatchedOrMissingArgumentsRaiseWithTheFormatInTheText) {
  struct BadCase {
    const char* format;
    std::vector<TFormatArg> args;
  };
  // Arguments are not converted to suit a directive: the integer 5 is refused by %s and by %f
  // alike. A directive cut off before its letter, an argument that is missing and a width of
  // 999999999999-like size raise the same error.
  const BadCase cases[] = {
      {"%d", {"text"}}, {"%x", {1.5}},    {"%s", {5}},          {"%f", {5}},   {"%p", {5}},
      {"%q", {5}},      {"abc%", {5}},    {"%5", {5}},          {"%.2", {5}},  {"%d %d", {1}},
      {"%*d", {"x", 1}}, {"%999999999d", {1}}, {"%s", {}},
  };
  for (const BadCase& c : cases) {
    try {
      FormatArgs(c.format, c.args);
      // ADD_FAILURE notes the case and lets the loop go on, where FAIL would leave the test.
      ADD_FAILURE() << c.format << " did not raise";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("Format '") + c.format + "' invalid or incompatible with argument");
    }
  }
}

}  // namespace
