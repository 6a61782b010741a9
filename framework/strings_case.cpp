// Trimming, case mapping and comparison.
#include <windows.h>

#include <algorithm>

#include "framework/char_case.h"
#include "framework/strings.h"

namespace {

// Trims, changes case and compares 8-bit strings. The case functions run a per-character mapping
// over a copy through Map, so the length stays the same. Comparison comes in three kinds: plain
// byte order, ASCII letters folded, and the user locale's order after conversion to UTF-16.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

template <class F>
std::string Map(std::string_view text, F f) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), f);
  return out;
}

}  // namespace

std::string TrimLeft(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return std::string(text);
}

std::string TrimRight(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

std::string UpperCase(std::string_view text) { return Map(text, AsciiUpper); }
std::string LowerCase(std::string_view text) { return Map(text, AsciiLower); }
std::string AnsiUpperCase(std::string_view text) { return Map(text, AnsiUpperChar); }
std::string AnsiLowerCase(std::string_view text) { return Map(text, AnsiLowerChar); }

int CompareText(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = static_cast<unsigned char>(AsciiUpper(a[i]));
    int cb = static_cast<unsigned char>(AsciiUpper(b[i]));
    // Only the sign has a meaning: "a" against "C" gives 65 - 67 = -2.
    if (ca != cb) return ca - cb;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int CompareStr(std::string_view a, std::string_view b) {
  int r = a.compare(b);
  // std::string_view::compare promises only a sign, so it is reduced to -1, 0 or 1.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Texts of different length cannot match, so the size test saves the scan.
bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

int AnsiCompareText(std::string_view a, std::string_view b) {
  std::wstring wa = ToWide(a), wb = ToWide(b);
  int r = ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, wa.data(), static_cast<int>(wa.size()), wb.data(),
                           static_cast<int>(wb.size()));
  // CompareStringW returns 1, 2 or 3, and subtracting CSTR_EQUAL (2) turns that into -1, 0 or 1.
  // Its 0 means failure, and then the ASCII comparison decides.
  return r == 0 ? CompareText(a, b) : r - CSTR_EQUAL;
}
