// The source of the block encoders (base64 and uuencode) taken in blocks of 45 bytes,
// one line's worth of uuencode (not for use outside net/).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/streams.h"
#include "net/mime_entity.h"

namespace IpMsg {

constexpr int64_t kEncodeBlock = 45;

// Reads the source from its position in large pieces and hands it to encode(bytes, n)
// block by block, the last block short, reporting progress after each. Ends after the
// short block or when the progress handler aborts. A source that ends on a block
// boundary leaves an empty last block: handed on and reported only with
// `pass_empty_last`.
template <typename Encode>
void EncodeInBlocks(TIpMimeEntity& entity, TStream& source, bool pass_empty_last, Encode&& encode) {
  const int64_t size = source.Size();
  std::vector<uint8_t> chunk(static_cast<size_t>(kEncodeBlock) * 1024);
  bool abort = false;
  bool last = false;
  while (!last && !abort) {
    int64_t got = source.Read(chunk.data(), static_cast<int64_t>(chunk.size()));
    if (got < 0) got = 0;
    const int64_t chunk_end = source.Position();
    for (int64_t at = 0; !last && !abort; at += kEncodeBlock) {
      const int64_t n = std::max<int64_t>(0, std::min<int64_t>(kEncodeBlock, got - at));
      if (n == 0 && !pass_empty_last) {
        last = true;
        break;
      }
      encode(chunk.data() + at, n);
      entity.DoProgress(chunk_end - (got - at - n), size, abort);
      if (n < kEncodeBlock) last = true;
      if (at + kEncodeBlock >= got) break;  // next piece of the source
    }
  }
}

}  // namespace IpMsg
