// The URL encoding of form submissions: pairs joined as name=value with "&", each string
// encoded byte by byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A space becomes "+"; control bytes, bytes of 127 and above, and "%", "&", "+", "=", "#"
// become "%" and two upper-case hexadecimal digits; every other byte stays.
std::string UrlEncodeFormString(std::string_view text);

// The query text of the pairs, in order: "&" before each pair except the first.
std::string UrlEncodeFormPairs(const std::vector<std::string>& names, const std::vector<std::string>& values);
