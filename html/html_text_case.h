// ASCII case helpers of the engine (tag and attribute names, keyword values).
#pragma once

#include <string>
#include <string_view>

inline char HtmlUpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

inline std::string HtmlUpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = HtmlUpperChar(c);
  return out;
}

inline bool HtmlSameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (HtmlUpperChar(a[i]) != HtmlUpperChar(b[i])) return false;
  }
  return true;
}
