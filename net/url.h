// The URL scanner (a URL, or a host name with ":" and a port, split into its parts)
// and the resolver that makes a relative URL absolute.
#pragma once

#include <string>
#include <string_view>

struct TIpAddrRec {
  std::string Scheme;
  std::string UserName;
  std::string Password;
  std::string Host;
  std::string Port;      // digits as text
  std::string Path;      // "/" when the input has none
  std::string Fragment;
  std::string Query;
  char QueryDelim = '\0';  // "?" or "&" that opened Query; not reset by ParseUrl
};

namespace IpUtils {

// Clears the string fields of Rec, scans Url and returns true when the scan ends in
// an accepting state. A bare host without a dot fills Host but returns false; a
// dotted host with ":" and digits gives Host and Port and returns true.
bool ParseUrl(std::string_view url, TIpAddrRec& rec);
// The absolute form of Relative seen from Base.
std::string ResolveUrl(std::string_view base, std::string_view relative);

}  // namespace IpUtils
