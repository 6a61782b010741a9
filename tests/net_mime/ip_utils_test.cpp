/*
 * Pins down the string, byte, checksum and MD5 helpers of IpUtils and the version, log text and
 * lock of the base component classes. No test leaves anything behind for another. Fixed results
 * are compared with literals; the stream variants are compared with the buffer or string variants
 * fed the same bytes, so an error shared by both shows up only in the literal cases.
 */
#include <gtest/gtest.h>

#include "framework/streams.h"
#include "net/ip_base_control.h"
#include "net/ip_utils.h"

namespace {

TEST(IpUtils, StringHelpers) {
  EXPECT_EQ(IpUtils::TrimBlanks("  \ta b\t  "), "\ta b\t");  // only blanks go
  // Positions count from 1, which leaves 0 free to mean "not found".
  EXPECT_EQ(IpUtils::CharPos('b', "abcb"), 2);
  EXPECT_EQ(IpUtils::CharPos('x', "abc"), 0);
  EXPECT_EQ(IpUtils::CharPosIdx('b', "abcb", 3), 4);
  // A start index outside the text, here 0 or 5 for four characters, gives 0 instead of being
  // clamped.
  EXPECT_EQ(IpUtils::CharPosIdx('b', "abcb", 0), 0);
  EXPECT_EQ(IpUtils::CharPosIdx('b', "abcb", 5), 0);
  EXPECT_EQ(IpUtils::RCharPos('b', "abcb"), 4);
  // Searches backwards from the third character, so the b at 4 is passed over and the one at 2
  // found.
  EXPECT_EQ(IpUtils::RCharPosIdx('b', "abcb", 3), 2);
  EXPECT_EQ(IpUtils::RCharPosIdx('b', "abcb", 5), 0);
  // The search reaches the last character.
  EXPECT_EQ(IpUtils::PosIdx("../", "../../a", 4), 4);
  EXPECT_EQ(IpUtils::PosIdx("../", "../../a", 5), 0);
  EXPECT_EQ(IpUtils::NormalizeSlashes("c:\\a\\b"), "c|/a/b");
  // An empty directory stays empty; a slash added to it would turn a relative path into the root.
  EXPECT_EQ(IpUtils::EnsureTrailingSlash(""), "");
  EXPECT_EQ(IpUtils::EnsureTrailingSlash("a"), "a/");
  EXPECT_EQ(IpUtils::EnsureTrailingSlash("a/"), "a/");
  EXPECT_EQ(IpUtils::BaseDirOf("/a/b/c.html"), "/a/b/");
  EXPECT_EQ(IpUtils::BaseDirOf("/a/b/"), "/a/b/");
  EXPECT_EQ(IpUtils::BaseDirOf("c.html"), "");
}

TEST(IpUtils, BytesAndNumbers) {
  const unsigned char a[] = {1, 2, 0x80}, b[] = {1, 2, 0x7F};
  EXPECT_EQ(IpUtils::CompareBytes(a, b, 3), 1);  // unsigned
  EXPECT_EQ(IpUtils::CompareBytes(b, a, 3), -1);
  EXPECT_EQ(IpUtils::CompareBytes(a, b, 2), 0);
  EXPECT_EQ(IpUtils::CompareBytes(a, b, 0), 0);
  EXPECT_EQ(IpUtils::CountByte("abaca", 5, 'a'), 3);
  EXPECT_EQ(IpUtils::Max(-3, 2), 2);
  EXPECT_EQ(IpUtils::Min(-3, 2), -3);
  EXPECT_EQ(IpUtils::GetVersionString(), "v1.10");
  int* p = new int(5);
  IpUtils::FreeAndNilObject(p);
  EXPECT_EQ(p, nullptr);
}

TEST(IpUtils, BaseComponentVersionAndUnhandledLogEntry) {
  TIpBaseComponent component(nullptr);
  EXPECT_EQ(component.Version(), "v1.10");
  component.SetVersion("v9");
  EXPECT_EQ(component.Version(), "v1.10");
  EXPECT_EQ(component.DebugEntryText(1, 5, nullptr, 0), "!!!! Unhandled log entry\n\r");
  TIpBaseWinControl control(nullptr);
  EXPECT_EQ(control.Version(), "v1.10");
  TIpBaseAccess access;
  access.Lock();
  access.Lock();  // re-entrant on its own thread
  access.Unlock();
  access.Unlock();
}

// ---- checksum ----

TEST(Checksum, AbcAndSeeds) {
  // The bytes are summed as little-endian 16-bit words, an odd last byte as the low half: 0x6261 +
  // 0x0063 = 0x62C4, and its complement is 0x9D3B.
  EXPECT_EQ(IpUtils::BufferChecksum("abc", 3, 0), 0x9D3Bu);
  EXPECT_EQ(IpUtils::BufferChecksum("abc", 0, 0x12345u), 0x12345u);  // the seed unchanged
  // A negative length folds and complements the seed only.
  EXPECT_EQ(IpUtils::BufferChecksum("abc", -1, 0x0001FFFFu), (~(0xFFFFu + 1u)) & 0xFFFFu);
  TStringStream empty;
  EXPECT_EQ(IpUtils::StreamChecksum(empty, 0x4711u), 0x4711u);
}

TEST(Checksum, FoldDropsTheCarry) {
  // 0x2FFFF folds to 0xFFFF + 2 = 0x10001; the carry out is dropped, so the result is
  // ~0x0001 = 0xFFFE (adding the carry back would give 0xFFFD).
  const char zero = 0;
  EXPECT_EQ(IpUtils::BufferChecksum(&zero, 1, 0x2FFFFu), 0xFFFEu);
  // The sum wraps at 32 bits.
  EXPECT_EQ(IpUtils::BufferChecksum("\x01", 1, 0xFFFFFFFFu), ~0u & 0xFFFFu);
}

TEST(Checksum, StreamChainsBlocksOf2048) {
  std::string data(4096, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  uint32_t first = IpUtils::BufferChecksum(data.data(), 2048, 0);
  // The first block's folded and complemented result is the seed of the second, which is why the
  // block size is part of the checksum's definition.
  uint32_t chained = IpUtils::BufferChecksum(data.data() + 2048, 2048, first);
  TStringStream stream(data);
  EXPECT_EQ(IpUtils::StreamChecksum(stream, 0), chained);
  // The chaining differs from one sum over the whole buffer.
  EXPECT_NE(chained, IpUtils::BufferChecksum(data.data(), 4096, 0));
  // A stream of 2049 bytes: a full block, then one of a single byte.
  TStringStream odd(data.substr(0, 2049));
  EXPECT_EQ(IpUtils::StreamChecksum(odd, 0), IpUtils::BufferChecksum(data.data() + 2048, 1, first));
}

// ---- MD5 ----

TEST(MD5, Rfc1321Suite) {
  struct Case {
    const char* input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // 62 characters leave no room in a 64-byte block for the padding byte and the eight length
  // bytes, so the padding runs into a second block; 80 digits fill one block and begin another.
  for (const Case& c : cases) EXPECT_EQ(IpUtils::MD5HexOfString(c.input), c.digest) << c.input;
}

TEST(MD5, ApopDigestOfRfc1939) {
  EXPECT_EQ(IpUtils::MD5HexOfString("<1896.697170952@dbc.mtview.ca.us>tanstaaf"),
            "c4c9334bac560ecc979e58001b3e22fb");
}

TEST(MD5, UpdateInPiecesStreamsAndFinalClearsTheContext) {
  std::string data(5000, 'x');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 251);
  TIpMD5Context context;
  IpUtils::MD5Init(context);
  // Pieces of 63 bytes never match the 64-byte blocks of MD5, so data has to be carried over
  // between calls; the last piece has 5000 - 79 * 63 = 23 bytes.
  for (size_t at = 0; at < data.size(); at += 63) IpUtils::MD5Update(context, data.data() + at, std::min<size_t>(63, data.size() - at));
  TIpMD5Digest pieces;
  IpUtils::MD5Final(pieces, context);
  const unsigned char* raw = reinterpret_cast<const unsigned char*>(&context);
  // The context buffers input text, so Final has to wipe the whole object; a context used again
  // needs MD5Init first.
  EXPECT_TRUE(std::all_of(raw, raw + sizeof(context), [](unsigned char b) { return b == 0; }));
  EXPECT_EQ(IpUtils::MD5DigestToHex(pieces), IpUtils::MD5HexOfString(data));

  TStringStream stream(data);
  stream.SetPosition(100);  // from the position on
  TIpMD5Digest from_stream;
  IpUtils::MD5OfStream(stream, from_stream);
  EXPECT_EQ(IpUtils::MD5DigestToHex(from_stream), IpUtils::MD5HexOfString(data.substr(100)));
}

}  // namespace
