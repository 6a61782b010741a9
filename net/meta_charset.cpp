/*
 * Looks through the first kMetaCharsetScanBytes of a page for a charset name, walking from one "<"
 * to the next with a single offset, `at`. MetaCharset decides what kind of markup each "<" opens
 * and skips it whole. For a meta tag it calls MetaTagCharset, which draws attributes from
 * NextAttribute and searches "content" values with CharsetOfContent. The helpers move the same
 * `at`, so when `usable` refuses a name the scan goes on right behind that tag. Values are views
 * into the page text; only names are copied.
 */
#include "net/meta_charset.h"

namespace IpMsg {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameLower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (Lower(text[i]) != lower[i]) return false;
  }
  return true;
}

// `at` must not lie beyond the end of `text`: the subtraction is unsigned and would wrap. `lower`
// must be lower case already, since only `text` is folded.
bool StartsWithLower(std::string_view text, size_t at, std::string_view lower) {
  return text.size() - at >= lower.size() && SameLower(text.substr(at, lower.size()), lower);
}

// One attribute of a tag: its name (lower case) and value. Reads from `at`, which it
// moves past the attribute; false at the tag's end (`at` then past the ">") or the text's.
bool NextAttribute(std::string_view text, size_t& at, std::string& name, std::string_view& value) {
  while (at < text.size() && (IsSpace(text[at]) || text[at] == '/')) ++at;
  if (at >= text.size()) return false;
  if (text[at] == '>') {
    ++at;
    return false;
  }
  name.clear();
  value = {};
  // The first character is taken whatever it is, so a stray "=" begins a name ("=x" is an
  // attribute named "=x") and every pass moves `at` on. Without that, callers looping on this
  // function could stand still.
  do {
    name += Lower(text[at]);
    ++at;
  } while (at < text.size() && text[at] != '=' && text[at] != '/' && text[at] != '>' && !IsSpace(text[at]));
  while (at < text.size() && IsSpace(text[at])) ++at;
  // An attribute without "=" has an empty value, and `at` already stands on whatever follows:
  // "charset foo" gives "charset" first and "foo" on the next call.
  if (at >= text.size() || text[at] != '=') return true;
  ++at;
  while (at < text.size() && IsSpace(text[at])) ++at;
  if (at >= text.size()) return true;
  size_t begin = at;
  if (text[at] == '"' || text[at] == '\'') {
    size_t close = text.find(text[at], at + 1);
    // A quote that is never closed swallows the rest of the text, which also ends the scan in
    // MetaCharset.
    if (close == std::string_view::npos) {
      at = text.size();
      return false;
    }
    value = text.substr(begin + 1, close - begin - 1);
    at = close + 1;
    return true;
  }
  while (at < text.size() && text[at] != '>' && !IsSpace(text[at])) ++at;
  // A value cut off by the end of what is looked at may name something else.
  if (at >= text.size()) return false;
  value = text.substr(begin, at - begin);
  return true;
}

// The charset named in a "content" value ("text/html; charset=utf-8"); empty for none.
std::string_view CharsetOfContent(std::string_view content) {
  for (size_t at = 0; at + 7 <= content.size(); ++at) {
    if (!StartsWithLower(content, at, "charset")) continue;
    size_t p = at + 7;
    while (p < content.size() && IsSpace(content[p])) ++p;
    // The word without "=" is not the parameter, so the search goes on: "charset charset=utf-8"
    // fails at offset 0, matches at offset 8 and gives "utf-8".
    if (p >= content.size() || content[p] != '=') continue;
    ++p;
    while (p < content.size() && IsSpace(content[p])) ++p;
    if (p >= content.size()) return {};
    if (content[p] == '"' || content[p] == '\'') {
      size_t close = content.find(content[p], p + 1);
      return close == std::string_view::npos ? std::string_view() : content.substr(p + 1, close - p - 1);
    }
    size_t end = p;
    while (end < content.size() && content[end] != ';' && !IsSpace(content[end])) ++end;
    return content.substr(p, end - p);
  }
  return {};
}

// The charset a <meta> tag names, its attributes read from `at` on; empty for none.
std::string MetaTagCharset(std::string_view text, size_t& at) {
  std::string name;
  std::string_view value, charset;
  bool pragma = false, needs_pragma = false, seen_charset = false, seen_content = false;
  while (NextAttribute(text, at, name, value)) {
    if (name == "http-equiv") {
      pragma = pragma || SameLower(value, "content-type");
    } else if (name == "content" && !seen_content) {
      seen_content = true;
      if (charset.empty()) {
        charset = CharsetOfContent(value);
        needs_pragma = !charset.empty();
      }
    } else if (name == "charset" && !seen_charset) {
      seen_charset = true;
      if (charset.empty()) {
        charset = value;
        needs_pragma = false;
      }
    }
  }
  // A name out of "content" counts only if the same tag has http-equiv="content-type". This is
  // tested after the last attribute because the two may come in either order.
  if (needs_pragma && !pragma) return {};
  std::string result;
  for (char c : charset) {
    if (!IsSpace(c)) result += c;
  }
  // Tests the prefix, so "utf-16le" and "utf-16be" become "utf-8" too.
  if (StartsWithLower(result, 0, "utf-16")) result = "utf-8";
  return result;
}

}  // namespace

std::string MetaCharset(std::string_view html, const std::function<bool(std::string_view)>& usable) {
  std::string_view text = html.substr(0, kMetaCharsetScanBytes);
  std::string name;
  std::string_view value;
  size_t at = 0;
  while (at < text.size()) {
    at = text.find('<', at);
    if (at == std::string_view::npos) break;
    if (StartsWithLower(text, at, "<!--")) {
      // The search starts inside the opening "<!--", so "<!-->" is a complete comment: "-->" is
      // found at offset 2 and the scan resumes at 5.
      size_t close = text.find("-->", at + 2);
      if (close == std::string_view::npos) break;
      at = close + 3;
    } else if (StartsWithLower(text, at, "<meta") && text.size() - at > 5 &&
               (IsSpace(text[at + 5]) || text[at + 5] == '/')) {
      at += 5;
      std::string charset = MetaTagCharset(text, at);
      if (!charset.empty() && usable(charset)) return charset;
    } else if (text.size() - at > 1 && (IsLetter(text[at + 1]) ||
                                        (text[at + 1] == '/' && text.size() - at > 2 && IsLetter(text[at + 2])))) {
      // Another tag: its attributes are passed over, so a "<meta" in one of them is not taken.
      at += 1;
      while (at < text.size() && !IsSpace(text[at]) && text[at] != '>') ++at;
      while (NextAttribute(text, at, name, value)) {
      }
    } else if (text.size() - at > 1 && (text[at + 1] == '!' || text[at + 1] == '/' || text[at + 1] == '?')) {
      // Declarations, processing instructions and odd end tags have no attributes to respect; they
      // end at the first ">".
      size_t close = text.find('>', at);
      if (close == std::string_view::npos) break;
      at = close + 1;
    } else {
      ++at;
    }
  }
  return {};
}

}  // namespace IpMsg
