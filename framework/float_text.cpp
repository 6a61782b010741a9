/*
 * Formats doubles as decimal text in fixed, exponent or general layout. Each public function first
 * lets Special answer for NaN and infinity, then turns the value into a Decimal with ToDecimal,
 * cuts it with RoundTo and lays out the remaining digits. Sign has to be asked after RoundTo,
 * because a value that rounds to zero loses its minus.
 */
#include "framework/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// value = 0.<digits> * 10^exponent; no digits means zero.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

Decimal ToDecimal(double value) {
  Decimal d;
  d.negative = std::signbit(value);
  if (value == 0) return d;
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 16);
  (void)error;
  std::string text(buffer, end);  // d.ddddddddddddddddde+XX
  size_t e = text.find('e');
  d.digits = text.substr(0, 1) + text.substr(2, e - 2);
  // One is added because the point moves in front of the first digit: 123.5 arrives with e+02 and
  // becomes digits 1235 with exponent 3, that is 0.1235 * 10^3.
  d.exponent = std::atoi(text.c_str() + e + 1) + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Keeps `keep` leading digits, rounding half away from zero.
void RoundTo(Decimal& d, int keep) {
  if (keep >= static_cast<int>(d.digits.size())) return;
  // Even the first digit lies beyond the rounding position, so the value becomes zero. At keep 0
  // that digit still decides: 0.006 with two decimals rounds up to 0.01.
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
    if (i < 0) {
      // The kept digits were all nines, or none were kept, so the carry adds a new leading digit:
      // 9.996 at two decimals goes from 999 to 1000 while exponent 1 becomes 2, printing 10.00.
      d.digits.insert(d.digits.begin(), '1');
      d.exponent += 1;
    } else {
      d.digits[static_cast<size_t>(i)] += 1;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// Positions outside the digits read as zero, which restores stripped trailing zeros and supplies
// the zeros between the point and the first digit of a small number.
char DigitAt(const Decimal& d, int index) {
  return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(index)] : '0';
}

bool Special(double value, std::string& text) {
  if (std::isnan(value)) {
    text = "NAN";
  } else if (std::isinf(value)) {
    text = value < 0 ? "-INF" : "INF";
  } else {
    return false;
  }
  return true;
}

std::string Sign(const Decimal& d) { return d.negative && !d.digits.empty() ? "-" : ""; }

std::string ExponentText(int exponent, int min_digits, bool plus) {
  std::string digits = std::to_string(std::abs(exponent));
  if (static_cast<int>(digits.size()) < min_digits) digits.insert(0, static_cast<size_t>(min_digits) - digits.size(), '0');
  return std::string("E") + (exponent < 0 ? "-" : (plus ? "+" : "")) + digits;
}

}  // namespace

std::string FloatToFixed(double value, int decimals, char decimal_separator) {
  std::string text;
  if (Special(value, text)) return text;
  Decimal d = ToDecimal(value);
  RoundTo(d, d.exponent + decimals);
  text = Sign(d);
  if (d.digits.empty() || d.exponent <= 0) {
    text += '0';
  } else {
    for (int i = 0; i < d.exponent; ++i) text += DigitAt(d, i);
  }
  if (decimals > 0) {
    text += decimal_separator;
    for (int i = 0; i < decimals; ++i) text += d.digits.empty() ? '0' : DigitAt(d, d.exponent + i);
  }
  return text;
}

std::string FloatToExponent(double value, int precision, char decimal_separator) {
  std::string text;
  if (Special(value, text)) return text;
  if (precision < 1) precision = 1;
  Decimal d = ToDecimal(value);
  RoundTo(d, precision);
  text = Sign(d);
  text += DigitAt(d, 0);
  if (precision > 1) {
    text += decimal_separator;
    for (int i = 1; i < precision; ++i) text += DigitAt(d, i);
  }
  return text + ExponentText(d.digits.empty() ? 0 : d.exponent - 1, 3, true);
}

std::string FloatToGeneral(double value, int precision, char decimal_separator) {
  std::string text;
  if (Special(value, text)) return text;
  if (precision < 1) precision = 1;
  Decimal d = ToDecimal(value);
  RoundTo(d, precision);
  if (d.digits.empty()) return "0";
  text = Sign(d);
  const int count = static_cast<int>(d.digits.size());
  // 0.0001 has exponent -3 and stays fixed, while 0.00001 has -4 and becomes 1E-5. At precision
  // 15, 1E15 has exponent 16 and goes scientific too.
  if (d.exponent > precision || d.exponent < -3) {
    text += d.digits[0];
    if (count > 1) text += decimal_separator + d.digits.substr(1);
    return text + ExponentText(d.exponent - 1, 0, false);
  }
  if (d.exponent <= 0) {
    text += '0';
    text += decimal_separator;
    text.append(static_cast<size_t>(-d.exponent), '0');
    return text + d.digits;
  }
  for (int i = 0; i < d.exponent; ++i) text += DigitAt(d, i);
  if (count > d.exponent) text += decimal_separator + d.digits.substr(static_cast<size_t>(d.exponent));
  return text;
}
