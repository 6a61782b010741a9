/*
 * Writes a stream as uuencoded lines into an entity's body and decodes such a body into a target
 * stream. Each data line begins with a character for its byte count, followed by four characters
 * for every three bytes. Both directions gather output in a string that is written out at 64 KB,
 * with the rest written after the loop.
 */
#include <cstring>
#include <vector>

#include "net/encode_blocks.h"
#include "net/encoding.h"

namespace IpMsg {

namespace {

char UUChar(uint32_t value) {
  // The mask lets callers pass shifted values with higher bits still set. Zero becomes a backquote
  // because blanks at a line end are easily lost; the decoder maps it back, since (96 - 32) & 63
  // is 0.
  value &= 63;
  return value == 0 ? '`' : static_cast<char>(32 + value);
}

}  // namespace

void EncodeUU(TIpMimeEntity& entity, TStream& source, const std::string& file_name) {
  TIpAnsiTextStream& body = entity.Body();
  body.WriteLine("begin 600 " + file_name);
  std::string out;
  // A block of 0 bytes writes no line.
  EncodeInBlocks(entity, source, false, [&](const uint8_t* p, int64_t n) {
    // The count has six bits, so a block must not exceed 63 bytes.
    out += UUChar(static_cast<uint32_t>(n));
    for (int64_t i = 0; i < n; i += 3) {
      uint32_t v = uint32_t(p[i]) << 16;
      if (i + 1 < n) v |= uint32_t(p[i + 1]) << 8;
      if (i + 2 < n) v |= p[i + 2];
      out += UUChar(v >> 18);
      out += UUChar(v >> 12);
      // A short last group writes only the characters it needs: two for one byte, three for two.
      if (i + 1 < n) out += UUChar(v >> 6);
      if (i + 2 < n) out += UUChar(v);
    }
    out += "\r\n";
    if (out.size() >= 64 * 1024) {
      body.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
      out.clear();
    }
  });
  if (!out.empty()) body.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
  body.WriteLine("`");
  body.WriteLine("end");
}

void DecodeUU(TIpMimeEntity& entity, TStream& target) {
  std::string_view text = entity.BodyBytes();
  const auto* b = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  auto line_end = [&](size_t from) {
    while (from < n && b[from] != '\r' && b[from] != '\n') ++from;
    return from;
  };
  // Data starts after the "begin " line when there is one.
  size_t pos = 0;
  for (size_t at = 0; at < n;) {
    // Only line starts are compared, so "begin " inside a line does not match. Without a match,
    // decoding starts at the first line.
    size_t end = line_end(at);
    if (end - at >= 6 && std::memcmp(b + at, "begin ", 6) == 0) {
      pos = end;
      break;
    }
    at = end;
    while (at < n && (b[at] == '\r' || b[at] == '\n')) ++at;
  }
  std::string out;
  bool abort = false;
  while (!abort) {
    while (pos < n && (b[pos] == '\r' || b[pos] == '\n')) ++pos;
    if (pos >= n || b[pos] == '`') break;
    size_t end = line_end(pos);
    if (end - pos == 3 && std::memcmp(b + pos, "end", 3) == 0) break;
    const uint32_t count = static_cast<uint32_t>(b[pos] - 32) & 63;
    const size_t chars = (count * 4 + 2) / 3;
    // A longer line is accepted and its surplus ignored; a shorter one is an error. A count of 47
    // needs 63 characters and 48 needs 64, so 47 bytes is the longest line accepted.
    if (chars >= 64 || end - pos - 1 < chars) {
      // The lines decoded before the damaged one stay in the target.
      if (!out.empty()) target.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
      throw EIpBaseException("Count <> Len or Count > 63");
    }
    const uint8_t* p = b + pos + 1;
    // For "#0V%T" the count is 3 and the values 16, 54, 5 and 52 form 0x436174, the bytes of
    // "Cat".
    for (uint32_t done = 0, i = 0; done < count; i += 4) {
      uint32_t v = 0;
      for (int k = 0; k < 4; ++k) v = (v << 6) | (i + k < chars ? ((p[i + k] - 32) & 63u) : 0u);
      out += static_cast<char>(v >> 16);
      if (++done < count) out += static_cast<char>(v >> 8);
      else break;
      if (++done < count) out += static_cast<char>(v);
      else break;
      ++done;
    }
    if (out.size() >= 64 * 1024) {
      target.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
      out.clear();
    }
    pos = end;
    // When abort comes back true the loop ends, and the bytes decoded so far are still written.
    entity.DoProgress(static_cast<int64_t>(pos), static_cast<int64_t>(n), abort);
  }
  if (!out.empty()) target.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
  entity.Body().Seek(0, TSeekOrigin::soBeginning);
}

}  // namespace IpMsg
