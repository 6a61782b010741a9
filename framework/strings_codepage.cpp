// cp1252 <-> UTF-16 by table, so the mapping never depends on the system code page.
#include <array>

#include "framework/strings.h"

namespace {

// 0x80..0x9F; the five codes cp1252 leaves undefined map to the C1 control of their value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char ToCp1252(wchar_t w) {
  if (w < 0x80 || (w >= 0xA0 && w <= 0xFF)) return static_cast<char>(w);
  for (size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == w) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

std::wstring ToWide(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    out.push_back(b >= 0x80 && b < 0xA0 ? static_cast<wchar_t>(kHighControls[b - 0x80]) : static_cast<wchar_t>(b));
  }
  return out;
}

std::string FromWide(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    wchar_t w = text[i];
    // A surrogate pair is one character, which cp1252 does not have.
    if (w >= 0xD800 && w <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
    out.push_back(ToCp1252(w));
  }
  return out;
}
