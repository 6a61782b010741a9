/*
 * Computes a chained 16-bit checksum over a buffer or a stream, the stream version feeding each
 * block's result in as the next seed.
 */
#include "net/checksum.h"

#include "framework/streams.h"

namespace IpUtils {

namespace {
// Folds once only: 0x12345 gives 0x2346, complemented 0xDCB9.
uint32_t FoldAndComplement(uint32_t sum) { return ~((sum & 0xFFFFu) + (sum >> 16)) & 0xFFFFu; }
}  // namespace

uint32_t BufferChecksum(const void* buffer, int64_t length, uint32_t seed) {
  if (length == 0) return seed;
  if (length < 0) return FoldAndComplement(seed);
  const auto* p = static_cast<const uint8_t*>(buffer);
  uint32_t sum = seed;  // wraps modulo 2^32 by design
  int64_t i = 0;
  for (; i + 1 < length; i += 2) sum += p[i] + (static_cast<uint32_t>(p[i + 1]) << 8);
  if (i < length) sum += p[i];
  return FoldAndComplement(sum);
}

uint32_t StreamChecksum(TStream& stream, uint32_t seed) {
  constexpr int64_t kBlock = 2048;
  uint8_t block[kBlock];
  uint32_t sum = seed;
  int64_t got;
  do {
    got = stream.Read(block, kBlock);
    // After an exact multiple of 2048 bytes the last read gets 0, which leaves the sum unchanged.
    sum = BufferChecksum(block, got, sum);
  } while (got == kBlock);
  return sum;
}

}  // namespace IpUtils
