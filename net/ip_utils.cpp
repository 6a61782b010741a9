/*
 * Searches, trims and compares bytes and path text without changing its input. The search
 * functions add 1 to std::string_view's zero-based result, which leaves 0 free to mean no match.
 * The functions share no state.
 */
#include "net/ip_utils.h"

#include <algorithm>
#include <cstring>

#include "framework/format.h"

namespace IpUtils {

std::string TrimBlanks(std::string_view s) {
  size_t first = 0;
  size_t last = s.size();
  while (first < last && s[first] == ' ') ++first;
  while (last > first && s[last - 1] == ' ') --last;
  return std::string(s.substr(first, last - first));
}

int CharPos(char c, std::string_view s) {
  size_t at = s.find(c);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int CharPosIdx(char c, std::string_view s, int start) {
  if (start < 1 || static_cast<size_t>(start) > s.size()) return 0;
  // The scan begins at index start - 1: 'a' in "banana" from 3 is found at index 3 and returned as
  // 4.
  size_t at = s.find(c, static_cast<size_t>(start) - 1);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int RCharPos(char c, std::string_view s) {
  size_t at = s.rfind(c);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int RCharPosIdx(char c, std::string_view s, int start) {
  if (start < 1 || static_cast<size_t>(start) > s.size()) return 0;
  // rfind takes the last index allowed: 'a' in "banana" with start 5 tries index 4 first, then
  // matches index 3 and returns 4.
  size_t at = s.rfind(c, static_cast<size_t>(start) - 1);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int PosIdx(std::string_view sub, std::string_view s, int start) {
  if (sub.empty()) return 0;
  // A start below 1 counts as 1 here, where CharPosIdx and RCharPosIdx return 0.
  if (start < 1) start = 1;
  if (static_cast<size_t>(start) > s.size()) return 0;
  size_t at = s.find(sub, static_cast<size_t>(start) - 1);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string NormalizeSlashes(std::string_view s) {
  std::string result(s);
  for (char& c : result) {
    if (c == '\\') c = '/';
    else if (c == ':') c = '|';
  }
  return result;
}

std::string EnsureTrailingSlash(std::string_view s) {
  std::string result(s);
  if (!result.empty() && result.back() != '/') result += '/';
  return result;
}

std::string BaseDirOf(std::string_view s) {
  size_t at = s.rfind('/');
  if (at == std::string_view::npos) return {};
  return std::string(s.substr(0, at + 1));
}

int CompareBytes(const void* a, const void* b, int64_t count) {
  // A count of zero or less compares equal and leaves the pointers untouched.
  if (count <= 0) return 0;
  // memcmp promises only the sign of its result, so the next line reduces it to exactly 1 or -1.
  int r = std::memcmp(a, b, static_cast<size_t>(count));
  return r == 0 ? 0 : (r > 0 ? 1 : -1);
}

int64_t CountByte(const void* buffer, int64_t count, uint8_t value) {
  if (count <= 0) return 0;
  const auto* p = static_cast<const uint8_t*>(buffer);
  return std::count(p, p + count, value);
}

std::string GetVersionString() { return Format("v%.2f", 1.1); }

}  // namespace IpUtils
