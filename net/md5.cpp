/*
 * Computes MD5 digests in steps over a context that the caller owns. MD5Init must come first, then
 * any number of MD5Update calls, then MD5Final, which pads the message, writes the digest and
 * wipes the context, so another message needs a new MD5Init. MD5Update keeps bytes short of a full
 * block in the context's buffer and passes full 64-byte blocks to Transform, which does the
 * mixing. MD5OfStream and MD5HexOfString run this sequence for the caller.
 */
#include "net/md5.h"

#include <cstring>

#include "framework/streams.h"

namespace IpUtils {

namespace {

// n must be 1 to 31, since shifting a 32-bit value by 32 is undefined; the steps below use 4 to
// 23.
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
// Building the word byte by byte gives the same result on any machine byte order: 01 02 00 00
// loads as 0x201.
inline uint32_t LoadLE(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The macro expands to two statements and names a and b more than once, so these must be plain
// variables and a step must not be the body of an unbraced if.
#define MD5_STEP(f, a, b, c, d, x, t, s) \
  a += f(b, c, d) + (x) + (t);           \
  a = Rotl(a, s) + b;

// Takes y's bit where x is 1 and z's bit where x is 0, without a branch. MD5_G selects in the same
// way, with z choosing between x and y.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// Mixes one 64-byte block into the state through four rounds of 16 steps. Each step changes one of
// the four variables, and the argument order rotates so that the next step builds on it; the order
// of steps, words and shifts is part of the algorithm.
void Transform(uint32_t state[4], const uint8_t* block) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLE(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

  MD5_STEP(MD5_F, a, b, c, d, x[0], 0xd76aa478, 7)
  MD5_STEP(MD5_F, d, a, b, c, x[1], 0xe8c7b756, 12)
  MD5_STEP(MD5_F, c, d, a, b, x[2], 0x242070db, 17)
  MD5_STEP(MD5_F, b, c, d, a, x[3], 0xc1bdceee, 22)
  MD5_STEP(MD5_F, a, b, c, d, x[4], 0xf57c0faf, 7)
  MD5_STEP(MD5_F, d, a, b, c, x[5], 0x4787c62a, 12)
  MD5_STEP(MD5_F, c, d, a, b, x[6], 0xa8304613, 17)
  MD5_STEP(MD5_F, b, c, d, a, x[7], 0xfd469501, 22)
  MD5_STEP(MD5_F, a, b, c, d, x[8], 0x698098d8, 7)
  MD5_STEP(MD5_F, d, a, b, c, x[9], 0x8b44f7af, 12)
  MD5_STEP(MD5_F, c, d, a, b, x[10], 0xffff5bb1, 17)
  MD5_STEP(MD5_F, b, c, d, a, x[11], 0x895cd7be, 22)
  MD5_STEP(MD5_F, a, b, c, d, x[12], 0x6b901122, 7)
  MD5_STEP(MD5_F, d, a, b, c, x[13], 0xfd987193, 12)
  MD5_STEP(MD5_F, c, d, a, b, x[14], 0xa679438e, 17)
  MD5_STEP(MD5_F, b, c, d, a, x[15], 0x49b40821, 22)

  MD5_STEP(MD5_G, a, b, c, d, x[1], 0xf61e2562, 5)
  MD5_STEP(MD5_G, d, a, b, c, x[6], 0xc040b340, 9)
  MD5_STEP(MD5_G, c, d, a, b, x[11], 0x265e5a51, 14)
  MD5_STEP(MD5_G, b, c, d, a, x[0], 0xe9b6c7aa, 20)
  MD5_STEP(MD5_G, a, b, c, d, x[5], 0xd62f105d, 5)
  MD5_STEP(MD5_G, d, a, b, c, x[10], 0x02441453, 9)
  MD5_STEP(MD5_G, c, d, a, b, x[15], 0xd8a1e681, 14)
  MD5_STEP(MD5_G, b, c, d, a, x[4], 0xe7d3fbc8, 20)
  MD5_STEP(MD5_G, a, b, c, d, x[9], 0x21e1cde6, 5)
  MD5_STEP(MD5_G, d, a, b, c, x[14], 0xc33707d6, 9)
  MD5_STEP(MD5_G, c, d, a, b, x[3], 0xf4d50d87, 14)
  MD5_STEP(MD5_G, b, c, d, a, x[8], 0x455a14ed, 20)
  MD5_STEP(MD5_G, a, b, c, d, x[13], 0xa9e3e905, 5)
  MD5_STEP(MD5_G, d, a, b, c, x[2], 0xfcefa3f8, 9)
  MD5_STEP(MD5_G, c, d, a, b, x[7], 0x676f02d9, 14)
  MD5_STEP(MD5_G, b, c, d, a, x[12], 0x8d2a4c8a, 20)

  MD5_STEP(MD5_H, a, b, c, d, x[5], 0xfffa3942, 4)
  MD5_STEP(MD5_H, d, a, b, c, x[8], 0x8771f681, 11)
  MD5_STEP(MD5_H, c, d, a, b, x[11], 0x6d9d6122, 16)
  MD5_STEP(MD5_H, b, c, d, a, x[14], 0xfde5380c, 23)
  MD5_STEP(MD5_H, a, b, c, d, x[1], 0xa4beea44, 4)
  MD5_STEP(MD5_H, d, a, b, c, x[4], 0x4bdecfa9, 11)
  MD5_STEP(MD5_H, c, d, a, b, x[7], 0xf6bb4b60, 16)
  MD5_STEP(MD5_H, b, c, d, a, x[10], 0xbebfbc70, 23)
  MD5_STEP(MD5_H, a, b, c, d, x[13], 0x289b7ec6, 4)
  MD5_STEP(MD5_H, d, a, b, c, x[0], 0xeaa127fa, 11)
  MD5_STEP(MD5_H, c, d, a, b, x[3], 0xd4ef3085, 16)
  MD5_STEP(MD5_H, b, c, d, a, x[6], 0x04881d05, 23)
  MD5_STEP(MD5_H, a, b, c, d, x[9], 0xd9d4d039, 4)
  MD5_STEP(MD5_H, d, a, b, c, x[12], 0xe6db99e5, 11)
  MD5_STEP(MD5_H, c, d, a, b, x[15], 0x1fa27cf8, 16)
  MD5_STEP(MD5_H, b, c, d, a, x[2], 0xc4ac5665, 23)

  MD5_STEP(MD5_I, a, b, c, d, x[0], 0xf4292244, 6)
  MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432aff97, 10)
  MD5_STEP(MD5_I, c, d, a, b, x[14], 0xab9423a7, 15)
  MD5_STEP(MD5_I, b, c, d, a, x[5], 0xfc93a039, 21)
  MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655b59c3, 6)
  MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8f0ccc92, 10)
  MD5_STEP(MD5_I, c, d, a, b, x[10], 0xffeff47d, 15)
  MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845dd1, 21)
  MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6fa87e4f, 6)
  MD5_STEP(MD5_I, d, a, b, c, x[15], 0xfe2ce6e0, 10)
  MD5_STEP(MD5_I, c, d, a, b, x[6], 0xa3014314, 15)
  MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4e0811a1, 21)
  MD5_STEP(MD5_I, a, b, c, d, x[4], 0xf7537e82, 6)
  MD5_STEP(MD5_I, d, a, b, c, x[11], 0xbd3af235, 10)
  MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2ad7d2bb, 15)
  MD5_STEP(MD5_I, b, c, d, a, x[9], 0xeb86d391, 21)

  state[0] += a;
  // As with state[0], adding the old state modulo 2^32 chains this block to those before it.
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

#undef MD5_STEP
#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I

}  // namespace

void MD5Init(TIpMD5Context& context) {
  // The zeroed Count also marks the buffer as empty, since the fill level is derived from it.
  std::memset(&context, 0, sizeof(context));
  context.State[0] = 0x67452301;
  context.State[1] = 0xefcdab89;
  context.State[2] = 0x98badcfe;
  context.State[3] = 0x10325476;
}

void MD5Update(TIpMD5Context& context, const void* buffer, int64_t length) {
  if (length <= 0) return;
  const auto* input = static_cast<const uint8_t*>(buffer);
  // The number of bytes waiting in Buffer comes from the bit count: after 100 bytes it is 800, and
  // (800 >> 3) & 63 is 36. It must be read before Count grows.
  size_t used = (context.Count[0] >> 3) & 0x3F;
  // 64-bit bit count kept in two words; it wraps after 2^64 bits as RFC 1321 says.
  uint64_t bits = (static_cast<uint64_t>(context.Count[1]) << 32) | context.Count[0];
  bits += static_cast<uint64_t>(length) << 3;
  context.Count[0] = static_cast<uint32_t>(bits);
  context.Count[1] = static_cast<uint32_t>(bits >> 32);

  size_t rest = static_cast<size_t>(length);
  if (used > 0) {
    size_t take = 64 - used;
    // With 36 bytes held, 27 more are just stored here, while 28 complete the block and go on to
    // Transform.
    if (rest < take) {
      std::memcpy(context.Buffer + used, input, rest);
      return;
    }
    std::memcpy(context.Buffer + used, input, take);
    Transform(context.State, context.Buffer);
    input += take;
    rest -= take;
  }
  // Full blocks are read straight from the input. The buffer holds nothing pending by now, so the
  // tail can start at its front.
  for (; rest >= 64; rest -= 64, input += 64) Transform(context.State, input);
  if (rest > 0) std::memcpy(context.Buffer, input, rest);
}

void MD5Final(TIpMD5Digest& digest, TIpMD5Context& context) {
  uint8_t length_bytes[8];
  // The message length is saved first because the padding goes through MD5Update, which adds to
  // Count.
  for (int i = 0; i < 4; ++i) {
    length_bytes[i] = static_cast<uint8_t>(context.Count[0] >> (8 * i));
    length_bytes[4 + i] = static_cast<uint8_t>(context.Count[1] >> (8 * i));
  }
  size_t used = (context.Count[0] >> 3) & 0x3F;
  // Padding brings the fill to 56 bytes and leaves 8 for the length. It is always 1 to 64 bytes:
  // 55 held gives 1, while 56 held gives 64 and spills into a second block.
  size_t pad = used < 56 ? 56 - used : 120 - used;
  static const uint8_t kPadding[64] = {0x80};
  MD5Update(context, kPadding, static_cast<int64_t>(pad));
  // These 8 bytes complete the last block, so MD5Update runs Transform and State is final before
  // it is read below.
  MD5Update(context, length_bytes, 8);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<uint8_t>(context.State[i] >> (8 * j));
  std::memset(&context, 0, sizeof(context));
}

void MD5OfStream(TStream& stream, TIpMD5Digest& digest) {
  constexpr int64_t kBlock = 2048;
  uint8_t block[kBlock];
  TIpMD5Context context;
  MD5Init(context);
  int64_t got;
  do {
    // A read of fewer than 2048 bytes ends the loop. For a 4096-byte stream the third read gets 0
    // bytes, which MD5Update ignores.
    got = stream.Read(block, kBlock);
    MD5Update(context, block, got);
  } while (got == kBlock);
  MD5Final(digest, context);
}

std::string MD5DigestToHex(const TIpMD5Digest& digest) {
  static const char kHex[] = "0123456789abcdef";
  std::string hex(32, '0');
  for (size_t i = 0; i < digest.size(); ++i) {
    // The high half comes first: byte 0x3A becomes "3a".
    hex[2 * i] = kHex[digest[i] >> 4];
    hex[2 * i + 1] = kHex[digest[i] & 0x0F];
  }
  return hex;
}

std::string MD5HexOfString(std::string_view s) {
  TIpMD5Context context;
  MD5Init(context);
  MD5Update(context, s.data(), static_cast<int64_t>(s.size()));
  TIpMD5Digest digest;
  MD5Final(digest, context);
  return MD5DigestToHex(digest);
}

}  // namespace IpUtils
