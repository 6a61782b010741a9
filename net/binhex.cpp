/*
 * Converts between raw bytes and BinHex 4.0 text held in an entity's body. Encoding builds the
 * header, data and CRCs in memory, packs runs of equal bytes and hands the result to Encode6Bit,
 * which puts ':' at both ends. Decoding reverses this: DecodePass turns characters into bytes,
 * expands the runs and feeds them to BinHexReader, a state machine that separates header, data and
 * CRC. DecodeBinHex makes that pass twice, so a damaged text throws before the target receives a
 * byte.
 */
#include <cstring>
#include <vector>

#include "framework/checked.h"
#include "framework/files.h"
#include "framework/strings.h"
#include "net/encoding.h"

namespace IpMsg {

// A character's index is its six-bit value, from '!' for 0 to 'r' for 63. Encoder and decoder both
// use this order, and the format fixes it.
const char kBinHexAlphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";

namespace {

constexpr uint8_t kRunMarker = 0x90;
const char kBanner[] = "(This file must be converted with BinHex 4.0)";

// The CRC step for each possible top byte, high bit first with polynomial 0x1021. Entry 1 starts
// as 0x0100, reaches 0x8000 after seven shifts, and the eighth leaves 0x1021.
struct CrcTable {
  uint16_t value[256];
  CrcTable() {
    for (int i = 0; i < 256; ++i) {
      uint16_t crc = static_cast<uint16_t>(i << 8);
      for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
      value[i] = crc;
    }
  }
};
const CrcTable kCrc;

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

}  // namespace

// Passing an earlier result as `crc` continues it, so data may come in pieces; BinHexReader feeds
// single bytes this way.
uint16_t BinHexCRC(const void* data, size_t length, uint16_t crc) {
  // Shifting the bytes in and then two zero bytes equals the table form of CCITT $1021.
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < length; ++i) crc = static_cast<uint16_t>((crc << 8) ^ kCrc.value[(crc >> 8) ^ p[i]]);
  return crc;
}

// Covers the bytes from `from` up to but not including `to`, and moves the stream's position. An
// empty or reversed range gives 0; if the stream ends early, the CRC is of the bytes that were
// read.
uint16_t BinHexCRC(TStream& stream, int64_t from, int64_t to) {
  const int64_t size = stream.Size();
  if (from < 0 || to < 0 || from > size || to > size) throw EIpBaseException("Invalid stream offset");
  uint16_t crc = 0;
  stream.Seek(from, TSeekOrigin::soBeginning);
  std::vector<uint8_t> chunk(64 * 1024);
  for (int64_t left = to - from; left > 0;) {
    int64_t got = stream.Read(chunk.data(), std::min<int64_t>(left, static_cast<int64_t>(chunk.size())));
    if (got <= 0) break;
    crc = BinHexCRC(chunk.data(), static_cast<size_t>(got), crc);
    left -= got;
  }
  return crc;
}

// Reverses the byte order: 0x11223344 becomes 0x44332211.
uint32_t SwapBytes32(uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

void EncodeBinHex(TIpMimeEntity& entity, TStream& source, const std::string& file_name) {
  // Header, data fork and CRCs.
  std::vector<uint8_t> plain;
  // The cut to 77 characters also keeps the length within its single byte.
  std::string name = AnsiUpperCase(ExtractFileName(file_name)).substr(0, 77);
  plain.push_back(static_cast<uint8_t>(name.size()));
  plain.insert(plain.end(), name.begin(), name.end());
  plain.push_back(0);  // version
  // File type and creator, four bytes each; BinHexReader skips over them.
  for (const char* tag : {"IBM?", "IBM?"}) plain.insert(plain.end(), tag, tag + 4);
  plain.push_back(0);  // flags
  plain.push_back(0);
  source.Seek(0, TSeekOrigin::soBeginning);
  const int64_t data_size = source.Size();
  PutBE32(plain, checked::Cast<uint32_t>(data_size));
  PutBE32(plain, 0);  // resource fork length
  // Taken before its own two bytes are appended, since it covers just the header up to here: the
  // name's length plus 20 bytes.
  uint16_t header_crc = BinHexCRC(plain.data(), plain.size());
  plain.push_back(static_cast<uint8_t>(header_crc >> 8));
  plain.push_back(static_cast<uint8_t>(header_crc));
  const size_t data_at = plain.size();
  plain.resize(data_at + static_cast<size_t>(data_size));
  source.ReadBuffer(plain.data() + data_at, data_size);
  uint16_t data_crc = BinHexCRC(plain.data() + data_at, static_cast<size_t>(data_size));
  plain.push_back(static_cast<uint8_t>(data_crc >> 8));
  plain.push_back(static_cast<uint8_t>(data_crc));
  plain.push_back(0);  // CRC of the empty resource fork
  plain.push_back(0);

  // Run-length step: a run of 3 to 255 equal bytes is the byte, $90 and the run
  // length; $90 itself is $90 0.
  TMemoryStream packed;
  std::vector<uint8_t> out;
  out.reserve(plain.size() + plain.size() / 8 + 16);
  // The zero after a literal $90 tells the decoder that no run length follows.
  auto literal = [&out](uint8_t b) {
    out.push_back(b);
    if (b == kRunMarker) out.push_back(0);
  };
  bool abort = false;
  const int64_t total = static_cast<int64_t>(plain.size());
  for (size_t i = 0; i < plain.size() && !abort;) {
    uint8_t b = plain[i];
    // The length has to fit one byte, so 300 equal bytes become a run of 255 and one of 45.
    size_t run = 1;
    while (i + run < plain.size() && plain[i + run] == b && run < 255) ++run;
    // Five bytes of $41 become $41 $90 5. Two equal bytes are shorter written out. Four bytes of
    // $90 become $90 0 $90 4, the literal still carrying its zero.
    if (run >= 3) {
      literal(b);
      out.push_back(kRunMarker);
      out.push_back(static_cast<uint8_t>(run));
    } else {
      for (size_t k = 0; k < run; ++k) literal(b);
    }
    i += run;
    entity.DoProgress(static_cast<int64_t>(i), total, abort);
  }
  packed.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
  packed.SetPosition(0);

  entity.Body().WriteLine(kBanner);
  // No padding character is used: the closing ':' marks the end, and the decoder works out the
  // last bytes from the size of the final group.
  Encode6Bit(entity, packed, entity.Body(), ':', '\0', kBinHexAlphabet);
}

namespace {

// Takes the decoded, expanded bytes: header, data fork (to the target when writing),
// data CRC; everything after is ignored.
class BinHexReader {
 public:
  // With a null target the reader parses and sums the data but writes none of it, which is what
  // the checking pass needs.
  BinHexReader(TStream* target) : target_(target) {}

  // `count` copies of `b`.
  void Feed(uint8_t b, uint64_t count) {
    // A run can cross from one part into the next, so a single call may go through several phases.
    while (count > 0 && phase_ != kDone) {
      switch (phase_) {
        case kHeader:
          header_.push_back(b);
          --count;
          // The first byte is the name's length. The other 20 bytes are that byte itself, version
          // 1, type and creator 8, flags 2 and the two fork lengths 8; the header CRC comes on
          // top.
          if (header_.size() == 1) header_size_ = static_cast<size_t>(header_[0]) + 20;
          if (header_.size() == header_size_ + 2) StartData();
          break;
        case kData: {
          // Takes no more than the data fork still lacks; the rest of the run belongs to the CRC.
          uint64_t take = std::min<uint64_t>(count, data_left_);
          for (uint64_t k = 0; k < take; ++k) data_crc_ = BinHexCRC(&b, 1, data_crc_);
          if (target_ != nullptr) Write(b, take);
          data_left_ -= take;
          count -= take;
          if (data_left_ == 0) phase_ = kDataCrc;
          break;
        }
        case kDataCrc:
          stored_data_crc_ = static_cast<uint16_t>((stored_data_crc_ << 8) | b);
          --count;
          if (++crc_bytes_ == 2) phase_ = kDone;
          break;
        case kDone:
          break;
      }
    }
  }
  // Has to follow the last Feed: Write holds back up to 64 KB, and nothing else sends that
  // remainder.
  void Finish() {
    if (target_ != nullptr && !out_.empty()) target_->WriteBuffer(out_.data(), static_cast<int64_t>(out_.size()));
    out_.clear();
  }
  // Checks in the order the format is read; raises the first fault.
  void Check() const {
    // header_size_ is 0 until a byte arrives, so the first test is the one that catches empty
    // input.
    if (header_.size() < 2 || header_.size() < header_size_ + 2) throw EIpBaseException("Invalid BinHex format");
    if (header_crc_ != stored_header_crc_) throw EIpBaseException("Bad header CRC");
    // A bad header also sets kDone, so its CRC is tested before this. Here the text ended before
    // the data and its CRC were complete.
    if (phase_ != kDone) throw EIpBaseException("Invalid data length");
    if (resource_length_ > 0) throw EIpBaseException("Resource fork present");
    // A bad data fork is reported with the same text as a bad header.
    if (data_crc_ != stored_data_crc_) throw EIpBaseException("Bad header CRC");
  }

 private:
  enum Phase { kHeader, kData, kDataCrc, kDone };
  static uint32_t BE32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
  }
  void StartData() {
    // Skips the length byte, name, version, type, creator and flags. With a 5-character name the
    // lengths start at offset 17 of a 25-byte header.
    const uint8_t* p = header_.data() + 1 + header_[0] + 1 + 4 + 4 + 2;
    data_left_ = BE32(p);
    resource_length_ = BE32(p + 4);
    header_crc_ = BinHexCRC(header_.data(), header_size_);
    stored_header_crc_ = static_cast<uint16_t>((header_[header_size_] << 8) | header_[header_size_ + 1]);
    if (header_crc_ != stored_header_crc_) {
      phase_ = kDone;  // nothing after a bad header is trusted
      return;
    }
    phase_ = data_left_ > 0 ? kData : kDataCrc;
  }
  void Write(uint8_t b, uint64_t count) {
    while (count > 0) {
      // out_ is below 64 KB whenever this is reached, so n is at least 1 and the loop moves on.
      size_t n = static_cast<size_t>(std::min<uint64_t>(count, 64 * 1024 - out_.size()));
      out_.append(n, static_cast<char>(b));
      count -= n;
      if (out_.size() >= 64 * 1024) {
        target_->WriteBuffer(out_.data(), static_cast<int64_t>(out_.size()));
        out_.clear();
      }
    }
  }

  TStream* target_;
  Phase phase_ = kHeader;
  std::vector<uint8_t> header_;
  size_t header_size_ = 0;
  uint64_t data_left_ = 0;
  uint32_t resource_length_ = 0;
  uint16_t header_crc_ = 0, stored_header_crc_ = 0;
  uint16_t data_crc_ = 0, stored_data_crc_ = 0;
  int crc_bytes_ = 0;
  std::string out_;
};

struct BinHexTable {
  int8_t value[256];
  BinHexTable() {
    // Filling with -1 marks each byte as outside the alphabet before the 64 valid ones are set.
    std::memset(value, -1, sizeof(value));
    for (int i = 0; i < 64; ++i) value[static_cast<uint8_t>(kBinHexAlphabet[i])] = static_cast<int8_t>(i);
  }
};
const BinHexTable kBinHex;

// One pass over the encoded text from its opening ":" to its closing one.
void DecodePass(TIpMimeEntity& entity, std::string_view text, size_t pos, BinHexReader& reader, bool report) {
  const auto* b = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  bool have_previous = false;
  uint8_t previous = 0;
  bool marker = false;
  // Undoes the run-length step one byte at a time. Its state lives outside the lambda because a
  // marker and its length may fall in different groups or lines.
  auto expand = [&](uint8_t x) {
    if (marker) {
      marker = false;
      if (x == 0) {
        reader.Feed(kRunMarker, 1);
        // A literal $90 can itself be repeated, so it becomes the previous byte like any other.
        previous = kRunMarker;
        have_previous = true;
      } else if (have_previous && x > 1) {
        // The length includes the byte already fed: $41 $90 5 feeds one $41 and then four more. A
        // length of 1, or a marker with no byte before it, adds nothing.
        reader.Feed(previous, x - 1u);
      }
    } else if (x == kRunMarker) {
      marker = true;
    } else {
      reader.Feed(x, 1);
      previous = x;
      have_previous = true;
    }
  };
  uint32_t acc = 0;
  int count = 0;
  bool abort = false;
  for (;; ++pos) {
    if (pos >= n) throw EIpBaseException("\":\" expected");
    uint8_t c = b[pos];
    if (c == '\r' || c == '\n') {
      // Only the writing pass reports, so progress does not run through the text twice.
      if (report && c == '\n') {
        entity.DoProgress(static_cast<int64_t>(pos), static_cast<int64_t>(n), abort);
        if (abort) return;
      }
      continue;
    }
    if (c == ':') break;
    if (c < 33 || c > 114 || kBinHex.value[c] < 0) throw EIpBaseException("Invalid BinHex character");
    acc = (acc << 6) | static_cast<uint32_t>(kBinHex.value[c]);
    if (++count == 4) {
      expand(static_cast<uint8_t>(acc >> 16));
      expand(static_cast<uint8_t>(acc >> 8));
      expand(static_cast<uint8_t>(acc));
      acc = 0;
      count = 0;
    }
  }
  // Two left-over characters hold 12 bits, one byte and 4 spare bits; three hold 18, two bytes and
  // 2 spare. A single one has 6 bits, too few for a byte.
  if (count == 1) throw EIpBaseException("One odd character");
  if (count == 2) expand(static_cast<uint8_t>(acc >> 4));
  if (count == 3) {
    expand(static_cast<uint8_t>(acc >> 10));
    expand(static_cast<uint8_t>(acc >> 2));
  }
}

}  // namespace

void DecodeBinHex(TIpMimeEntity& entity, TStream& target) {
  std::string_view text = entity.BodyBytes();
  size_t first_end = text.find_first_of("\r\n");
  std::string_view first = text.substr(0, first_end);
  // "(This file must be converted with BinHex 4.0)"; some tools word the rest otherwise.
  if (first.find("(This file must be converted") == std::string_view::npos)
    throw EIpBaseException("Invalid BinHex format");
  // Without a line end the position goes to the end of the text, and the test for ':' below
  // throws.
  size_t pos = first_end == std::string_view::npos ? text.size() : first_end;
  while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) ++pos;
  if (pos >= text.size() || text[pos] != ':') throw EIpBaseException("\":\" expected");
  // DecodePass takes a ':' as the end, so it has to start after the opening one.
  ++pos;
  // The first pass checks the whole text and its CRCs; only then is the data written.
  BinHexReader check(nullptr);
  DecodePass(entity, text, pos, check, false);
  check.Check();
  BinHexReader write(&target);
  // `pos` was passed by value, so this pass starts at the same character as the first.
  DecodePass(entity, text, pos, write, true);
  write.Finish();
  entity.Body().Seek(0, TSeekOrigin::soBeginning);
}

}  // namespace IpMsg
