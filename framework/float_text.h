// Decimal text of doubles as the program's Format and FloatToStr write it: rounding
// half away from zero on the shortest exact decimal digits, "NAN", "INF", "-INF".
#pragma once

#include <string>

// Fixed notation with `decimals` digits after the separator ("%.2f").
std::string FloatToFixed(double value, int decimals, char decimal_separator);
// d.dddE+ddd with `precision` significant digits and at least three exponent digits ("%e").
std::string FloatToExponent(double value, int precision, char decimal_separator);
// The shorter of fixed and scientific with up to `precision` significant digits and
// no trailing zeros ("%g", FloatToStr): 0.0001, 1E-5, 1E15, 123.456.
std::string FloatToGeneral(double value, int precision, char decimal_separator);
