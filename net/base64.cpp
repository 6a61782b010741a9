#include <cmath>
#include <cstring>
#include <vector>

#include "net/encode_blocks.h"
#include "net/encoding.h"

namespace IpMsg {

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

constexpr size_t kLineLength = 76;

// Appends characters in lines of 76, each written with CR LF.
class LineWriter {
 public:
  explicit LineWriter(TIpAnsiTextStream& target) : target_(target) { out_.reserve(kFlushAt + 128); }
  ~LineWriter() = default;
  void Put(char c) {
    if (line_ == kLineLength) {
      out_ += "\r\n";
      line_ = 0;
      if (out_.size() >= kFlushAt) Flush();
    }
    out_ += c;
    ++line_;
  }
  void Finish() {
    if (line_ > 0) out_ += "\r\n";
    line_ = 0;
    Flush();
  }

 private:
  static constexpr size_t kFlushAt = 64 * 1024;
  void Flush() {
    if (!out_.empty()) target_.WriteBuffer(out_.data(), static_cast<int64_t>(out_.size()));
    out_.clear();
  }
  TIpAnsiTextStream& target_;
  std::string out_;
  size_t line_ = 0;
};

}  // namespace

void Encode6Bit(TIpMimeEntity& entity, TStream& source, TIpAnsiTextStream& target, char delim, char pad,
                std::string_view alphabet) {
  LineWriter out(target);
  if (delim != '\0') out.Put(delim);
  EncodeInBlocks(entity, source, true, [&](const uint8_t* p, int64_t n) {
    int64_t i = 0;
    for (; i + 3 <= n; i += 3) {
      uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
      out.Put(alphabet[(v >> 18) & 63]);
      out.Put(alphabet[(v >> 12) & 63]);
      out.Put(alphabet[(v >> 6) & 63]);
      out.Put(alphabet[v & 63]);
    }
    if (n - i == 1) {
      uint32_t v = uint32_t(p[i]) << 16;
      out.Put(alphabet[(v >> 18) & 63]);
      out.Put(alphabet[(v >> 12) & 63]);
      if (pad != '\0') {
        out.Put(pad);
        out.Put(pad);
      }
    } else if (n - i == 2) {
      uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8);
      out.Put(alphabet[(v >> 18) & 63]);
      out.Put(alphabet[(v >> 12) & 63]);
      out.Put(alphabet[(v >> 6) & 63]);
      if (pad != '\0') out.Put(pad);
    }
  });
  if (delim != '\0') out.Put(delim);
  out.Finish();
}

void EncodeBase64(TIpMimeEntity& entity, TStream& source) {
  Encode6Bit(entity, source, entity.Body(), '\0', '=', kBase64Alphabet);
}

namespace {

// Decoder classes: 0-63 a value, else one of these.
enum : uint8_t { kIgnore = 0x80, kPad = 0x81, kLineEnd = 0x82 };

struct Base64Table {
  uint8_t value[256];
  Base64Table() {
    for (int c = 0; c < 256; ++c) value[c] = kIgnore;
    for (int i = 0; i < 64; ++i) value[static_cast<uint8_t>(kBase64Alphabet[i])] = static_cast<uint8_t>(i);
    value['='] = kPad;
    value['\r'] = kLineEnd;
    value['\n'] = kLineEnd;
  }
};
const Base64Table kTable;

// Calls DoProgress when the rounded percentage it computes changes (and at the end
// unless aborted), which is all the entity can tell apart.
class Progress {
 public:
  Progress(TIpMimeEntity& entity, int64_t total) : entity_(entity), total_(total) {}
  bool Report(int64_t done) {
    if (abort_) return true;
    const int64_t percent =
        total_ > 0 ? static_cast<int64_t>(std::nearbyint(static_cast<double>(done) / static_cast<double>(total_) * 100.0))
                   : 100;
    if (percent != last_) {
      last_ = percent;
      entity_.DoProgress(done, total_, abort_);
    }
    return abort_;
  }

 private:
  TIpMimeEntity& entity_;
  int64_t total_;
  int64_t last_ = -1;
  bool abort_ = false;
};

}  // namespace

void DecodeBase64(TIpMimeEntity& entity, TStream& target) {
  std::string_view text = entity.BodyBytes();
  const auto* b = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  const uint8_t* t = kTable.value;
  constexpr size_t kOut = 256 * 1024;
  std::vector<uint8_t> out(kOut + 8);
  size_t out_len = 0;
  auto flush = [&] {
    if (out_len > 0) target.WriteBuffer(out.data(), static_cast<int64_t>(out_len));
    out_len = 0;
  };
  uint32_t acc = 0;
  int count = 0;  // characters of the current group; groups run on across line ends
  Progress progress(entity, static_cast<int64_t>(n));
  size_t pos = 0;
  while (pos < n) {
    while (pos < n && (b[pos] == '\r' || b[pos] == '\n')) ++pos;
    if (pos >= n) break;
    // A MIME delimiter or a uuencode-style "end" line ends the data.
    if (b[pos] == '-' && pos + 1 < n && b[pos + 1] == '-') break;
    if (n - pos >= 3 && std::memcmp(b + pos, "end", 3) == 0 &&
        (pos + 3 == n || b[pos + 3] == '\r' || b[pos + 3] == '\n'))
      break;
    bool finished = false;
    for (;;) {
      // Whole groups of four values at a time.
      if (count == 0) {
        while (pos + 4 <= n && out_len < kOut) {
          uint32_t c0 = t[b[pos]], c1 = t[b[pos + 1]], c2 = t[b[pos + 2]], c3 = t[b[pos + 3]];
          if ((c0 | c1 | c2 | c3) & 0x80) break;
          uint32_t v = (c0 << 18) | (c1 << 12) | (c2 << 6) | c3;
          out[out_len] = static_cast<uint8_t>(v >> 16);
          out[out_len + 1] = static_cast<uint8_t>(v >> 8);
          out[out_len + 2] = static_cast<uint8_t>(v);
          out_len += 3;
          pos += 4;
        }
        if (out_len >= kOut) flush();
      }
      if (pos >= n) break;
      uint8_t c = t[b[pos]];
      if (c < 64) {
        acc = (acc << 6) | c;
        ++pos;
        if (++count == 4) {
          out[out_len++] = static_cast<uint8_t>(acc >> 16);
          out[out_len++] = static_cast<uint8_t>(acc >> 8);
          out[out_len++] = static_cast<uint8_t>(acc);
          count = 0;
          acc = 0;
        }
        continue;
      }
      if (c == kLineEnd) break;
      if (c == kPad) {
        // "=" ends the line's data. In the third or fourth place of a group it pads the
        // last group: the data ends with this line. Before that it holds no byte: a stray
        // "=" (a line of its own, say) drops the unfinished group and the next line goes on.
        if (count >= 2) {
          finished = true;
        } else {
          count = 0;
          acc = 0;
          while (pos < n && b[pos] != '\r' && b[pos] != '\n') ++pos;
        }
        break;
      }
      ++pos;  // not of the alphabet: skipped
    }
    if (finished || progress.Report(static_cast<int64_t>(pos))) break;
  }
  // A short last group: two characters give one byte, three give two.
  if (count == 2) {
    out[out_len++] = static_cast<uint8_t>(acc >> 4);
  } else if (count == 3) {
    out[out_len++] = static_cast<uint8_t>(acc >> 10);
    out[out_len++] = static_cast<uint8_t>(acc >> 2);
  }
  flush();
  progress.Report(static_cast<int64_t>(n));
  entity.Body().Seek(0, TSeekOrigin::soBeginning);
}

std::string Base64EncodeString(std::string_view s) {
  std::string out;
  out.reserve((s.size() + 2) / 3 * 4);
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  size_t i = 0;
  for (; i + 3 <= s.size(); i += 3) {
    uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += kBase64Alphabet[v & 63];
  }
  if (s.size() - i == 1) {
    uint32_t v = uint32_t(p[i]) << 16;
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += "==";
  } else if (s.size() - i == 2) {
    uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8);
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

}  // namespace IpMsg
