// The MD5 message digest (RFC 1321), used for APOP and the "dupes.md5" database.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class TStream;

struct TIpMD5Context {
  uint32_t State[4];
  uint32_t Count[2];  // message length in bits, low word first
  uint8_t Buffer[64];
};

using TIpMD5Digest = std::array<uint8_t, 16>;

namespace IpUtils {

void MD5Init(TIpMD5Context& context);
void MD5Update(TIpMD5Context& context, const void* buffer, int64_t length);
// Writes the digest and clears the context to zero bytes.
void MD5Final(TIpMD5Digest& digest, TIpMD5Context& context);
// Digest of the stream from its position to its end (read in 2048-byte blocks).
void MD5OfStream(TStream& stream, TIpMD5Digest& digest);
// 32 lower-case hex digits of the digest of S's bytes.
std::string MD5HexOfString(std::string_view s);
std::string MD5DigestToHex(const TIpMD5Digest& digest);

}  // namespace IpUtils
