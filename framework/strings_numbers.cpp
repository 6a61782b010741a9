// Integer and floating-point conversions.
#include <charconv>
#include <cmath>
#include <limits>

#include "framework/exceptions.h"
#include "framework/float_text.h"
#include "framework/strings.h"

namespace {

// Converts integers and floating-point numbers to text and back. The integer readers share
// ParseInteger, which only reports success or failure: StrToInt and StrToInt64 turn a failure into
// EConvertError, StrToIntDef into the fallback, and TryStrToInt hands it on. Blanks around a
// number are ignored, and what remains must be consumed to its last character.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view StripBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Optional sign, then decimal digits or "$"/"0x" and hex digits. Hex values take
// the full width of the type (as two's complement), decimal ones must fit.
template <class T>
bool ParseInteger(std::string_view text, T& value) {
  using U = std::make_unsigned_t<T>;
  text = StripBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    // "0" alone stays decimal, and a bare "0x" leaves nothing behind and fails below.
    text.remove_prefix(1);
  } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  U magnitude = 0;
  // The unsigned type makes from_chars refuse a second minus sign, as in "--5". The end check
  // rejects trailing characters, as in "12a".
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (base == 16) {
    T v = static_cast<T>(magnitude);
    // For 32 bits "$FFFFFFFF" becomes -1. Negation is done unsigned because "-$80000000" would
    // overflow as a signed value, and here it stays the minimum.
    value = negative ? static_cast<T>(U(0) - static_cast<U>(v)) : v;
    return true;
  }
  constexpr U kMaxPositive = static_cast<U>(std::numeric_limits<T>::max());
  if (negative) {
    if (magnitude > kMaxPositive + 1) return false;
    // The negative side reaches one further than the positive. For 32 bits 2147483648 does not fit
    // the signed type, so the minimum is assigned directly instead of negated.
    value = magnitude == kMaxPositive + 1 ? std::numeric_limits<T>::min() : -static_cast<T>(magnitude);
  } else {
    if (magnitude > kMaxPositive) return false;
    value = static_cast<T>(magnitude);
  }
  return true;
}

[[noreturn]] void RaiseNotInteger(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace

std::string IntToStr(int64_t value) { return std::to_string(value); }
std::string UIntToStr(uint64_t value) { return std::to_string(value); }

std::string IntToHex(uint64_t value, int digits) {
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
  (void)error;
  std::string hex = UpperCase(std::string_view(buffer, static_cast<size_t>(end - buffer)));
  // A 64-bit value has at most 16 hex digits, so padding stops there. IntToHex(10, 4) gives
  // "000A", and longer values are not cut.
  if (digits > 16) digits = 16;
  if (static_cast<int>(hex.size()) < digits) hex.insert(0, static_cast<size_t>(digits) - hex.size(), '0');
  return hex;
}

// value is written only on success, so the caller's earlier content survives a failure.
bool TryStrToInt(std::string_view text, int32_t& value) { return ParseInteger(text, value); }

int32_t StrToInt(std::string_view text) {
  int32_t value = 0;
  if (!ParseInteger(text, value)) RaiseNotInteger(text);
  return value;
}

int64_t StrToInt64(std::string_view text) {
  int64_t value = 0;
  if (!ParseInteger(text, value)) RaiseNotInteger(text);
  return value;
}

int32_t StrToIntDef(std::string_view text, int32_t fallback) {
  int32_t value = 0;
  return ParseInteger(text, value) ? value : fallback;
}

double StrToFloat(std::string_view text) {
  std::string_view t = StripBlanks(text);
  // std::from_chars does not accept a leading plus.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double value = 0;
  auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  // from_chars also reads "inf" and "nan", which the isfinite test turns away.
  if (t.empty() || error != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) {
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  }
  return value;
}

std::string FloatToStr(double value) { return FloatToGeneral(value, 15, '.'); }
