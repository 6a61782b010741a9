// IpUtils: what every unit of the Internet protocol library shares. Character and
// substring search, blank trimming, small numeric helpers and the version text live
// here; the digest, the checksum and the URL scanner have their own headers, which
// this one includes, so `#include "net/ip_utils.h"` gives the whole IpUtils namespace.
// Positions are 1-based as in the framework's Pos/Copy; 0 means "not found".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "net/checksum.h"
#include "net/ip_base.h"
#include "net/md5.h"
#include "net/url.h"

namespace IpUtils {

// S without leading and trailing blanks (code 32 only; TAB stays).
std::string TrimBlanks(std::string_view s);
int CharPos(char c, std::string_view s);
// First position of C at or after Start; 0 when Start < 1 or Start > length of S.
int CharPosIdx(char c, std::string_view s, int start);
int RCharPos(char c, std::string_view s);
// Last position of C at or before Start; 0 when Start < 1 or Start > length of S.
int RCharPosIdx(char c, std::string_view s, int start);
// First position of Sub that begins at or after Start.
int PosIdx(std::string_view sub, std::string_view s, int start);
// Every "\" becomes "/" and every ":" a "|".
std::string NormalizeSlashes(std::string_view s);
// S with "/" appended when not empty and not ending in "/".
std::string EnsureTrailingSlash(std::string_view s);
// S up to and including its last "/"; empty when it has none.
std::string BaseDirOf(std::string_view s);

// 0 when the Count bytes are equal, 1 when A's first differing byte is greater, -1 when smaller.
int CompareBytes(const void* a, const void* b, int64_t count);
int64_t CountByte(const void* buffer, int64_t count, uint8_t value);
inline int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
inline int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

// Sets the reference to nullptr first, then frees what it held.
template <class T>
void FreeAndNilObject(T*& obj) {
  T* held = obj;
  obj = nullptr;
  delete held;
}

// The library version text: "v1.10".
std::string GetVersionString();

}  // namespace IpUtils
