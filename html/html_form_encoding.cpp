/*
 * Builds form query text in two steps: each name and value is escaped, then joined into pairs.
 */
#include "html/html_form_encoding.h"

std::string UrlEncodeFormString(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Unsigned, so byte 0xE9 tests as 233 and gives "%E9", not a negative index.
    auto byte = static_cast<unsigned char>(c);
    if (byte == ' ') {
      out += '+';
    } else if (byte < 32 || byte >= 127 || byte == '%' || byte == '&' || byte == '+' || byte == '=' || byte == '#') {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string UrlEncodeFormPairs(const std::vector<std::string>& names, const std::vector<std::string>& values) {
  std::string query;
  for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
    // A written pair holds at least "=", so an empty query means the first pair.
    if (!query.empty()) query += '&';
    query += UrlEncodeFormString(names[i]);
    query += '=';
    query += UrlEncodeFormString(values[i]);
  }
  return query;
}
