// Quoting, repetition, replacement and prefix/suffix tests.
#include "framework/strings.h"

// Adds and removes quotes, repeats a character, replaces substrings and tests the start or end of
// a text. Quoting doubles the quotes inside, and AnsiDequotedStr turns such pairs back into one.
std::string QuotedStr(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// Text in quotes loses them and its doubled quotes; text that does not start with a
// quote, or whose quoted content is empty, comes back unchanged.
std::string AnsiDequotedStr(std::string_view text, char quote) {
  if (text.empty() || text.front() != quote) return std::string(text);
  std::string out;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        out += quote;
        ++i;
        continue;
      }
      // Text after the closing quote is dropped: 'ab'cd gives ab.
      break;
    }
    out += text[i];
  }
  return out.empty() ? std::string(text) : out;
}

std::string StringOfChar(char c, int count) { return count > 0 ? std::string(static_cast<size_t>(count), c) : std::string(); }

std::string StringReplace(std::string_view text, std::string_view from, std::string_view to, unsigned flags) {
  // An empty pattern would match at every start without moving it forward, so the loop would not
  // end.
  if (from.empty()) return std::string(text);
  const bool ignore_case = (flags & rfIgnoreCase) != 0;
  // The upper-case copies serve only the search, and the output is cut from text itself. This
  // works because the mapping keeps one byte per byte, so offsets agree.
  const std::string haystack = ignore_case ? AnsiUpperCase(text) : std::string(text);
  const std::string needle = ignore_case ? AnsiUpperCase(from) : std::string(from);
  std::string out;
  size_t start = 0;
  while (start <= haystack.size()) {
    size_t at = haystack.find(needle, start);
    if (at == std::string::npos) break;
    out.append(text.substr(start, at - start));
    out.append(to);
    // The search resumes after the match, so inserted text is not scanned again: "a" to "aa" in
    // "aba" gives "aabaa".
    start = at + needle.size();
    if ((flags & rfReplaceAll) == 0) break;
  }
  if (start < text.size()) out.append(text.substr(start));
  return out;
}

bool StartsStr(std::string_view prefix, std::string_view text) { return text.substr(0, prefix.size()) == prefix; }

bool StartsText(std::string_view prefix, std::string_view text) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view suffix, std::string_view text) {
  // The size test comes first because the unsigned subtraction would wrap for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}
