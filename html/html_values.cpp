/*
 * Implements change notification for attribute values, conversion of attribute text to integers
 * and colours, and the split of a frame list's space. A setter stores the new value and then
 * raises OnChange, or does nothing when the value is the same. The rounding functions share one
 * template, and CalcMultiLength uses RoundHalfEven for its percent and relative shares.
 * CalcMultiLength serves absolute lengths first, then percentages, then relative shares, each from
 * what the step before left over, and finally corrects the sum.
 */
#include "html/html_values.h"

#include <cstdint>

#include "html/html_text_case.h"

// The value is stored before OnChange runs, so a handler that reads Value() sees the new number,
// and one that sets the same number again ends the chain here.
void TIpHtmlInteger::SetValue(int32_t value) {
  if (value == value_) return;
  value_ = value;
  OnChange(this);
}

void TIpHtmlPixels::SetValue(int32_t value) {
  if (value == value_) return;
  value_ = value;
  OnChange(this);
}

void TIpHtmlPixels::SetPixelsType(int32_t type) {
  if (type == type_) return;
  type_ = type;
  OnChange(this);
}

void TIpHtmlLength::SetLengthValue(int32_t value) {
  if (value == value_) return;
  value_ = value;
  OnChange(this);
}

// Value and type change through separate calls, so altering both raises OnChange twice, and the
// first handler call sees the new half beside the old one.
void TIpHtmlLength::SetLengthType(TIpHtmlLengthType type) {
  if (type == type_) return;
  type_ = type;
  OnChange(this);
}

void TIpHtmlRelSize::SetSizeType(TIpHtmlRelSizeType type) {
  if (type == type_) return;
  type_ = type;
  OnChange(this);
}

void TIpHtmlRelSize::SetValue(int32_t value) {
  if (value == value_) return;
  value_ = value;
  OnChange(this);
}

// Blanks and control characters are trimmed at both ends, then come an optional sign, an optional
// "$" and at least one digit. On failure `value` keeps what it held, so a caller can preset a
// default.
bool HtmlStrToInt(std::string_view text, int32_t& value) {
  size_t i = 0, end = text.size();
  while (i < end && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  while (end > i && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < end && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= end) return false;
  int64_t magnitude = 0;
  for (; i < end; ++i) {
    char c = text[i];
    int digit = c >= '0' && c <= '9' ? c - '0'
                : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
    if (digit < 0) return false;
    magnitude = magnitude * base + digit;
    // Stopping just above 2^32 keeps the 64-bit product from overflowing however many digits
    // follow, while still letting "$FFFFFFFF" through.
    if (magnitude > int64_t{1} << 32) return false;
  }
  int64_t result = negative ? -magnitude : magnitude;
  // Hexadecimal text may spell a 32-bit pattern: "$FFFFFFFF" is 4294967295 here and becomes -1.
  // Decimal "4294967295" is not wrapped and fails the range check below.
  if (base == 16 && result > INT32_MAX && result <= UINT32_MAX) result -= int64_t{1} << 32;
  if (result < INT32_MIN || result > INT32_MAX) return false;
  value = static_cast<int32_t>(result);
  return true;
}

namespace {

// num / den to the nearest integer, halves to even (den > 0), computed in T.
template <class T>
T RoundedQuotient(T num, T den) {
  T q = num / den;
  T r = num % den;
  // C++ division truncates toward zero, so a negative remainder is moved into 0..den-1. For -5 /
  // 2, q = -2 and r = -1 become q = -3 and r = 1.
  if (r < 0) {  // floor division
    r += den;
    --q;
  }
  T twice = 2 * r;
  // Compares the remainder with half of den. In the -5 / 2 case it is exactly half and -3 is odd,
  // so the result is -2; 5 / 2 stays at the even 2.
  if (twice > den || (twice == den && (q & 1) != 0)) ++q;
  return q;
}

}  // namespace

int64_t RoundHalfEven(int64_t num, int64_t den) { return RoundedQuotient(num, den); }

int64_t MulDivRoundHalfEven(int64_t a, int64_t b, int64_t den) {
  // The product of two 64-bit numbers fits in 128 bits, so only the quotient can leave the 64-bit
  // range, and it is held to the limits below.
  const __int128 q = RoundedQuotient<__int128>(static_cast<__int128>(a) * b, den);
  if (q > INT64_MAX) return INT64_MAX;
  if (q < INT64_MIN) return INT64_MIN;
  return static_cast<int64_t>(q);
}

// Blanks around the item are kept, and a text that starts with a comma gives an empty string.
std::string FirstString(std::string_view text) {
  size_t comma = text.find(',');
  return std::string(comma == std::string_view::npos ? text : text.substr(0, comma));
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A pair of hexadecimal digits; 255 when it does not convert.
int32_t HexPair(std::string_view text, size_t at) {
  int hi = HexDigit(text[at]), lo = HexDigit(text[at + 1]);
  if (hi < 0 || lo < 0) return 255;
  return hi * 16 + lo;
}

// The caller must make sure that six characters follow `at`. The first pair lands in the low byte,
// so "FF8000" gives 0x0080FF.
TColor RgbAt(std::string_view text, size_t at) {
  return HexPair(text, at) | (HexPair(text, at + 2) << 8) | (HexPair(text, at + 4) << 16);
}

struct NamedColor {
  const char* name;
  TColor value;
};
// Names are in upper case because they are compared with the upper-cased text. Values have blue in
// the high byte, which is why RED is 0x0000FF.
constexpr NamedColor kNamedColors[] = {
    {"BLACK", 0x000000}, {"SILVER", 0xC0C0C0}, {"GRAY", 0x808080},   {"WHITE", 0xFFFFFF},
    {"MAROON", 0x000080}, {"RED", 0x0000FF},   {"PURPLE", 0x800080}, {"FUCHSIA", 0xFF00FF},
    {"GREEN", 0x008000}, {"LIME", 0x00FF00},   {"OLIVE", 0x008080},  {"YELLOW", 0x00FFFF},
    {"NAVY", 0x800000},  {"BLUE", 0xFF0000},   {"TEAL", 0x808000},   {"AQUA", 0xFFFF00},
};

}  // namespace

TColor ParseHtmlColor(std::string_view text, bool& bad) {
  bad = false;
  if (text.empty()) return kNoHtmlColor;
  std::string upper = HtmlUpperCase(text);
  if (upper[0] == '#') {
    if (upper.size() == 7) return RgbAt(upper, 1);
    bad = true;
    return kNoHtmlColor;
  }
  // Names are tried before the bare six-digit form, because "YELLOW" or "SILVER" also has six
  // characters and would otherwise be read as hexadecimal pairs.
  for (const NamedColor& named : kNamedColors) {
    if (upper == named.name) return named.value;
  }
  if (upper.size() == 6) return RgbAt(upper, 0);
  return kNoHtmlColor;
}

// With 500 available and the entries absolute 100, percent 50 and relative 1, the first takes 100,
// the second half of the remaining 400, and the third the last 200.
std::vector<int32_t> CalcMultiLength(const TIpHtmlMultiLengthList& list, int32_t avail) {
  // The early return also keeps the division by `count` further down from dividing by zero.
  if (list.Entries() == 0) return {avail};
  const int count = list.Entries();
  std::vector<int64_t> sizes(static_cast<size_t>(count), 0);
  int64_t remaining = avail;
  for (int i = 0; i < count; ++i) {
    const TIpHtmlMultiLength& entry = list.Values(i);
    if (entry.LengthType != TIpHtmlMultiLengthType::hmlAbsolute) continue;
    // Absolute lengths are served in list order, each up to what is left: 80 and 80 out of 100
    // become 80 and 20.
    int64_t take = entry.LengthValue > remaining ? remaining : entry.LengthValue;
    if (take < 0) take = 0;
    sizes[static_cast<size_t>(i)] = take;
    remaining -= take;
  }
  if (remaining > 0) {
    int64_t taken = 0;
    for (int i = 0; i < count; ++i) {
      const TIpHtmlMultiLength& entry = list.Values(i);
      if (entry.LengthType != TIpHtmlMultiLengthType::hmlPercent) continue;
      // Percentages are taken of what the absolute lengths left, not of `avail`, and all of the
      // same remainder, which is reduced only after the loop.
      sizes[static_cast<size_t>(i)] = RoundHalfEven(int64_t{entry.LengthValue} * remaining, 100);
      taken += sizes[static_cast<size_t>(i)];
    }
    remaining -= taken;
  }
  if (remaining > 0) {
    // Every relative share is taken of the same remainder, so that "2*,2*" halves it.
    int64_t total = 0;
    for (int i = 0; i < count; ++i) {
      const TIpHtmlMultiLength& entry = list.Values(i);
      if (entry.LengthType == TIpHtmlMultiLengthType::hmlRelative) total += entry.LengthValue;
    }
    if (total > 0) {
      int64_t taken = 0;
      for (int i = 0; i < count; ++i) {
        const TIpHtmlMultiLength& entry = list.Values(i);
        if (entry.LengthType != TIpHtmlMultiLengthType::hmlRelative) continue;
        sizes[static_cast<size_t>(i)] = RoundHalfEven(int64_t{entry.LengthValue} * remaining, total);
        taken += sizes[static_cast<size_t>(i)];
      }
      remaining -= taken;
    }
  }
  if (remaining > 0) {
    for (int i = 0; i < count; ++i) {
      const TIpHtmlMultiLength& entry = list.Values(i);
      // The first relative entry of value 0 takes all that is left, either the whole remainder
      // when no relative entry has a weight or the pixels lost to rounding.
      if (entry.LengthType == TIpHtmlMultiLengthType::hmlRelative && entry.LengthValue == 0) {
        sizes[static_cast<size_t>(i)] += remaining;
        break;
      }
    }
  }
  // The sizes are made to add up to `avail`: the difference is spread one pixel at a time
  // in list order, as often as needed (computed at once).
  int64_t sum = 0;
  for (int64_t size : sizes) sum += size;
  int64_t diff = int64_t{avail} - sum;
  // Two entries of 80 percent in 100 pixels come to 160, so diff is -60 and each gives up 30,
  // ending at 50 and 50.
  if (diff != 0) {
    int64_t step = diff > 0 ? 1 : -1;
    int64_t magnitude = diff > 0 ? diff : -diff;
    // A difference of 7 over three entries gives each = 2 and extra = 1, so they grow by 3, 2 and
    // 2.
    int64_t each = magnitude / count, extra = magnitude % count;
    for (int i = 0; i < count; ++i) sizes[static_cast<size_t>(i)] += step * (each + (i < extra ? 1 : 0));
  }
  std::vector<int32_t> result;
  result.reserve(sizes.size());
  for (int64_t size : sizes) {
    result.push_back(static_cast<int32_t>(size < INT32_MIN ? INT32_MIN : size > INT32_MAX ? INT32_MAX : size));
  }
  return result;
}
