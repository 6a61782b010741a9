#include <vector>

#include "net/encoding.h"
#include "net/hex_digits.h"

namespace IpMsg {

namespace {

const char kHex[] = "0123456789ABCDEF";

// Builds the encoded lines: a pending word W and the current line L.
class QuotedWriter {
 public:
  explicit QuotedWriter(TIpAnsiTextStream& target) : target_(target) {}

  void Printable(char c) {
    if (word_.size() >= 75) FlushWord();
    word_ += c;
    if (word_.size() > 74) FlushWord();
  }
  void Blank(char c) {
    if (word_.size() >= 75) FlushWord();
    word_ += c;
    FlushWord();
  }
  void Escaped(uint8_t c) {
    // A word never grows beyond 75 characters, so a line with its soft-break "="
    // stays within 76.
    if (word_.size() > 72) FlushWord();
    word_ += '=';
    word_ += kHex[c >> 4];
    word_ += kHex[c & 15];
  }
  void HardBreak() {
    FlushWord();
    // A blank or TAB before a line end would be taken for transport padding.
    if (!line_.empty() && (line_.back() == ' ' || line_.back() == '\t')) {
      char blank = line_.back();
      line_.pop_back();
      if (line_.size() + 3 > 76) SoftBreak();
      line_ += blank == ' ' ? "=20" : "=09";
    }
    Emit(line_);
    line_.clear();
  }
  // At the end of input: a text that ended without a line break gets a soft break,
  // so that decoding adds no line end.
  void Finish(bool ended_with_break) {
    FlushWord();
    if (!line_.empty()) {
      if (ended_with_break) HardBreak();
      else SoftBreak();
    }
    Flush();
  }

 private:
  void FlushWord() {
    if (!line_.empty() && line_.size() + word_.size() > 74) SoftBreak();
    line_ += word_;
    word_.clear();
  }
  void SoftBreak() {
    line_ += '=';
    Emit(line_);
    line_.clear();
  }
  void Emit(const std::string& line) {
    out_ += line;
    out_ += "\r\n";
    if (out_.size() >= 64 * 1024) Flush();
  }
  void Flush() {
    if (!out_.empty()) target_.WriteBuffer(out_.data(), static_cast<int64_t>(out_.size()));
    out_.clear();
  }
  TIpAnsiTextStream& target_;
  std::string word_;
  std::string line_;
  std::string out_;
};

}  // namespace

void EncodeQuoted(TIpMimeEntity& entity, TStream& source) {
  QuotedWriter out(entity.Body());
  const int64_t size = source.Size();
  int64_t position = source.Position();
  std::vector<uint8_t> chunk(64 * 1024);
  uint8_t previous = 0;
  bool any = false;
  bool abort = false;
  while (!abort) {
    int64_t got = source.Read(chunk.data(), static_cast<int64_t>(chunk.size()));
    if (got <= 0) break;
    for (int64_t i = 0; i < got && !abort; ++i) {
      uint8_t c = chunk[static_cast<size_t>(i)];
      if (c >= 33 && c <= 126 && c != '=') {
        out.Printable(static_cast<char>(c));
      } else if (c == ' ' || c == '\t') {
        out.Blank(static_cast<char>(c));
      } else if (c == '\r') {
        out.HardBreak();
      } else if (c == '\n') {
        if (previous != '\r') out.HardBreak();  // a bare LF is a line break too
      } else {
        out.Escaped(c);
      }
      previous = c;
      any = true;
      entity.DoProgress(++position, size, abort);
    }
  }
  out.Finish(!any || previous == '\r' || previous == '\n');
}

void DecodeQuoted(TIpMimeEntity& entity, TStream& target) {
  std::string_view text = entity.BodyBytes();
  const auto* b = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  std::string out;
  out.reserve(64 * 1024 + 256);
  bool abort = false;
  size_t pos = 0;
  while (pos < n && !abort) {
    // One line: up to CR LF, a lone CR or a bare LF.
    size_t end = pos;
    while (end < n && b[end] != '\r' && b[end] != '\n') ++end;
    size_t blanks_from = std::string::npos;  // where the line's literal trailing blanks begin
    bool soft = false;
    for (size_t i = pos; i < end; ++i) {
      uint8_t c = b[i];
      if (c == '=') {
        int hi = i + 1 < end ? HexDigitValue(b[i + 1]) : -1;
        int lo = i + 2 < end ? HexDigitValue(b[i + 2]) : -1;
        if (hi >= 0 && lo >= 0) {
          out += static_cast<char>(hi * 16 + lo);
          blanks_from = std::string::npos;
          i += 2;
          continue;
        }
        size_t k = i + 1;
        while (k < end && (b[k] == ' ' || b[k] == '\t')) ++k;
        if (k == end) {  // a soft line break (blanks after it are padding)
          soft = true;
          break;
        }
        out += '=';  // not an escape: kept as it stands
        blanks_from = std::string::npos;
        continue;
      }
      if (c == ' ' || c == '\t') {
        if (blanks_from == std::string::npos) blanks_from = out.size();
      } else {
        blanks_from = std::string::npos;
      }
      out += static_cast<char>(c);
    }
    if (!soft) {
      if (blanks_from != std::string::npos) out.resize(blanks_from);
      if (end < n) out += "\r\n";
    }
    pos = end;
    if (pos < n && b[pos] == '\r') {
      ++pos;
      if (pos < n && b[pos] == '\n') ++pos;
    } else if (pos < n) {
      ++pos;  // a bare LF
    }
    if (out.size() >= 64 * 1024) {
      target.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
      out.clear();
    }
    entity.DoProgress(static_cast<int64_t>(pos), static_cast<int64_t>(n), abort);
  }
  if (!out.empty()) target.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
  entity.Body().Seek(0, TSeekOrigin::soBeginning);
}

}  // namespace IpMsg
