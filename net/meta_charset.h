// The character set an HTML page names for itself in a <meta> element, looked for as
// browsers do before they parse a page: in its first bytes, outside comments and outside
// the attribute values of other tags. Portable.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace IpMsg {

// How far into the page the element is looked for.
constexpr size_t kMetaCharsetScanBytes = 8192;

// The name of the first <meta charset="..."> or <meta http-equiv="Content-Type"
// content="...; charset=..."> whose name `usable` accepts; empty when there is none.
// A UTF-16 name gives "utf-8": a page that can be read byte by byte to find it is no
// UTF-16 page.
std::string MetaCharset(std::string_view html, const std::function<bool(std::string_view)>& usable);

}  // namespace IpMsg
