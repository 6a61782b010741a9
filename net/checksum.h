// The chained 16-bit checksum the "dupes.crc" database stores: bit-exact, including
// its single fold and the way blocks of a stream are chained.
#pragma once

#include <cstdint>

class TStream;

namespace IpUtils {

// Sum of the bytes (even index as is, odd index shifted left by 8) on top of Seed,
// folded once and complemented to 16 bits. Length 0 returns Seed unchanged; a
// negative Length returns the folded, complemented Seed.
uint32_t BufferChecksum(const void* buffer, int64_t length, uint32_t seed);

// Chains BufferChecksum over 2048-byte blocks read from the stream's position to
// its end; each block starts from the previous block's result.
uint32_t StreamChecksum(TStream& stream, uint32_t seed);

}  // namespace IpUtils
