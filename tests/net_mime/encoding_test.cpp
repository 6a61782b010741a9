#include <gtest/gtest.h>

#include "mime_test_util.h"
#include "net/encoding.h"
#include "test_support.h"

namespace {

using test::BodyText;
using test::Decoded;

// Encodes Data into a fresh entity's body with the given method.
std::string EncodeWith(TIpMimeEntity& e, TIpMimeEncodingMethod method, const std::string& data,
                       const std::string& name = "data.bin") {
  e.ContentTransferEncoding = method;
  TStringStream source(data);
  e.EncodeBodyStream(source, name);
  return BodyText(e);
}

void SetBody(TIpMimeEntity& e, TIpMimeEncodingMethod method, const std::string& body) {
  e.ClearBodyStream();
  e.ContentTransferEncoding = method;
  e.Body().WriteBuffer(body.data(), static_cast<int64_t>(body.size()));
}

std::string DecodeBody(TIpMimeEncodingMethod method, const std::string& body) {
  TIpMimeEntity e(nullptr);
  SetBody(e, method, body);
  return Decoded(e);
}

std::string ErrorOf(TIpMimeEncodingMethod method, const std::string& body) {
  try {
    DecodeBody(method, body);
  } catch (const EIpBaseException& e) {
    return e.Message();
  }
  return "no error";
}

TEST(Base64, EncodeStringPadding) {
  EXPECT_EQ(IpMsg::Base64EncodeString(""), "");
  EXPECT_EQ(IpMsg::Base64EncodeString("a"), "YQ==");
  EXPECT_EQ(IpMsg::Base64EncodeString("ab"), "YWI=");
  EXPECT_EQ(IpMsg::Base64EncodeString("abc"), "YWJj");
  EXPECT_EQ(IpMsg::Base64EncodeString(std::string("\0user\0pass", 10)), "AHVzZXIAcGFzcw==");
}

TEST(Base64, LinesOf76) {
  TIpMimeEntity e(nullptr);
  std::string one = EncodeWith(e, emBase64, std::string(57, 'x'));
  EXPECT_EQ(one, IpMsg::Base64EncodeString(std::string(57, 'x')) + "\r\n");
  EXPECT_EQ(one.size(), 78u);
  TIpMimeEntity f(nullptr);
  std::string body = EncodeWith(f, emBase64, std::string(58, 'x'));
  ASSERT_EQ(body.size(), 76u + 2 + 4 + 2);
  EXPECT_EQ(body.substr(78), "eA==\r\n");
  EXPECT_EQ(f.Size, 58);
}

TEST(Base64, DecodeIsTolerant) {
  struct Case {
    const char* body;
    std::string bytes;
  } cases[] = {
      {"YWJj\r\nZGVm\r\n", "abcdef"},
      {"YW Jj*Z\tGVm\r\n", "abcdef"},                     // stray characters are skipped
      {"YWJjZ\r\nGVm\r\n", "abcdef"},                      // a group runs on over a line end
      {"YQ==\r\nYWJj\r\n", "a"},                           // padding ends the data
      {"YWJj\r\n--boundary\r\nZGVm\r\n", "abc"},           // so does a MIME delimiter
      {"YWJj\r\nend\r\nZGVm\r\n", "abc"},                  // and an "end" line
      {"YWI\r\n", "ab"},                                   // a short last group
      {"\xC0\xFF\x01YWJj\r\n", "abc"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeBody(emBase64, c.body), c.bytes) << c.body;
  // Lines far longer than 76 characters, as some mailers write them.
  std::string data = test::RandomBytes(3000, 7);
  EXPECT_EQ(DecodeBody(emBase64, IpMsg::Base64EncodeString(data) + "\r\n"), data);
}

// "=" ends the data of its line. Only in the third or fourth place of a group is it
// padding, and the decoding ends with that line; before that it holds no byte.
TEST(Base64, EqualsSignEndsItsLineAndPaddingEndsTheData) {
  struct Case {
    const char* body;
    std::string bytes;
  } cases[] = {
      {"QUJD\r\n=\r\nREVG\r\n", "ABCDEF"},          // a stray "=" line
      {"QUJD=\r\nREVG\r\n", "ABCDEF"},                // "=" opening a group
      {"QUJD=REVG\r\nR0hJ\r\n", "ABCGHI"},            // the rest of its line is no data
      {"Q=\r\nREVG\r\n", "DEF"},                      // second place: the lone value is dropped
      {"QQ==\r\nREVG\r\n", "A"},                      // third place
      {"QQ=\r\nREVG\r\n", "A"},
      {"QUI=\r\nREVG\r\n", "AB"},                     // fourth place
      {"QUI=REVG\r\n", "AB"},
      {"QU\r\nI=\r\nREVG\r\n", "AB"},               // a group run on over the line end
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeBody(emBase64, c.body), c.bytes) << c.body;
}

TEST(QuotedPrintable, EncodeRules) {
  struct Case {
    std::string text;
    std::string encoded;
  } cases[] = {
      {"a=b\r\n", "a=3Db\r\n"},
      {"tab\tand blank \r\nnext\t\r\n", "tab\tand blank=20\r\nnext=09\r\n"},
      {"bare\nlf\n", "bare\r\nlf\r\n"},
      {"M\xFCller\r\n", "M=FCller\r\n"},
      {"no line end", "no line end=\r\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    TIpMimeEntity e(nullptr);
    EXPECT_EQ(EncodeWith(e, emQuoted, c.text), c.encoded) << c.text;
  }
  // A long line is broken after a blank, the broken line ending in "=".
  std::string words;
  for (int i = 0; i < 30; ++i) words += "word" + std::to_string(i) + " ";
  words += "\r\n";
  TIpMimeEntity e(nullptr);
  std::string body = EncodeWith(e, emQuoted, words);
  size_t first_end = body.find("\r\n");
  ASSERT_LE(first_end, 76u);
  EXPECT_EQ(body[first_end - 1], '=');
  EXPECT_EQ(body[first_end - 2], ' ');
  EXPECT_EQ(Decoded(e), words);
}

TEST(QuotedPrintable, DecodeRules) {
  struct Case {
    std::string body;
    std::string text;
  } cases[] = {
      {"A=\r\nB\r\n", "AB\r\n"},                            // soft break
      {"A=  \r\nB\r\n", "AB\r\n"},                          // soft break with padding after it
      {"one=\r\n=\r\ntwo\r\n", "onetwo\r\n"},               // a lone "=" line does not end decoding
      {"x=3d=3D=e4\r\n", "x==\xE4\r\n"},
      {"trailing   \r\nkept=20\r\n", "trailing\r\nkept \r\n"},
      {"50% =GO\r\n", "50% =GO\r\n"},                       // not an escape: kept
      {"raw \xE4 byte\r\n", "raw \xE4 byte\r\n"},           // 8-bit bytes are not dropped
      {"lf\nonly\n", "lf\r\nonly\r\n"},
      {"end=", "end"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeBody(emQuoted, c.body), c.text) << c.body;
}

TEST(UUEncode, FourBytes) {
  TIpMimeEntity e(nullptr);
  std::string body = EncodeWith(e, emUUEncode, "abcd", "C:\\dir\\four.bin");
  // The count character "$" (4) and six characters; the name without its path.
  EXPECT_EQ(body, "begin 600 four.bin\r\n$86)C9`\r\n`\r\nend\r\n");
  EXPECT_EQ(Decoded(e), "abcd");
}

TEST(UUEncode, DecodeFaults) {
  EXPECT_EQ(DecodeBody(emUUEncode, "begin 644 x\r\n#86)C\r\n`\r\nend\r\n"), "abc");
  EXPECT_EQ(DecodeBody(emUUEncode, "#86)C\r\nend\r\n"), "abc");  // no begin, "end" ends too
  EXPECT_EQ(ErrorOf(emUUEncode, "begin 644 x\r\nM86)C\r\n"), "Count <> Len or Count > 63");
  EXPECT_EQ(ErrorOf(emUUEncode, "begin 644 x\r\nP" + std::string(70, 'A') + "\r\n"),
            "Count <> Len or Count > 63");
}

// A damaged line raises; the target keeps the lines decoded before it.
TEST(UUEncode, AFaultKeepsWhatWasDecoded) {
  TIpMimeEntity e(nullptr);
  SetBody(e, emUUEncode, "begin 644 x\r\n#86)C\r\n$86)C9`\r\nM86)C\r\n`\r\nend\r\n");
  TStringStream target("before:");
  target.Seek(0, TSeekOrigin::soEnd);
  EXPECT_THROW(e.DecodeBodyStream(target), EIpBaseException);
  EXPECT_EQ(target.DataString(), "before:abcabcd");
}

TEST(BinHex, CrcAndSwap) {
  EXPECT_EQ(IpMsg::BinHexCRC("123456789", 9), 0x31C3);  // CRC-16/XMODEM check value
  TStringStream s("xx123456789");
  EXPECT_EQ(IpMsg::BinHexCRC(s, 2, 11), 0x31C3);
  EXPECT_THROW(IpMsg::BinHexCRC(s, 2, 12), EIpBaseException);
  EXPECT_EQ(IpMsg::SwapBytes32(0x11223344u), 0x44332211u);
}

TEST(BinHex, RoundTripWithRunsAndMarkers) {
  std::string data = std::string(300, 'A') + "\x90\x90\x90" + std::string(2, '\x90') + "bc" + std::string(3, '\0');
  TIpMimeEntity e(nullptr);
  std::string body = EncodeWith(e, emBinHex, data, "c:\\x\\Run.dat");
  EXPECT_EQ(body.substr(0, 47), "(This file must be converted with BinHex 4.0)\r\n");
  EXPECT_EQ(body[47], ':');
  EXPECT_EQ(Decoded(e), data);
}

TEST(BinHex, DecodeFaults) {
  TIpMimeEntity e(nullptr);
  std::string good = EncodeWith(e, emBinHex, "hello binhex", "h.txt");
  EXPECT_EQ(ErrorOf(emBinHex, "not a banner\r\n:abc:\r\n"), "Invalid BinHex format");
  EXPECT_EQ(ErrorOf(emBinHex, "(This file must be converted with BinHex 4.0)\r\nabc:\r\n"), "\":\" expected");
  EXPECT_EQ(ErrorOf(emBinHex, "(This file must be converted with BinHex 4.0)\r\n:!!!!\r\n"), "\":\" expected");
  EXPECT_EQ(ErrorOf(emBinHex, "(This file must be converted with BinHex 4.0)\r\n:!!!!v:\r\n"),
            "Invalid BinHex character");
  EXPECT_EQ(ErrorOf(emBinHex, "(This file must be converted with BinHex 4.0)\r\n:!!!!!:\r\n"), "One odd character");
}

// A BinHex body built by hand: header, data fork, resource fork and their CRCs
// (a CRC of 0x10000 stands for the right one).
std::string HandMadeBinHex(const std::string& data, const std::string& resource, uint32_t data_crc = 0x10000) {
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  auto crc = [](const std::string& bytes) {
    uint16_t c = IpMsg::BinHexCRC(bytes.data(), bytes.size());
    return std::string{static_cast<char>(c >> 8), static_cast<char>(c)};
  };
  std::string header = std::string("\1R\0IBM?IBM?\0\0", 13) + be32(static_cast<uint32_t>(data.size())) +
                       be32(static_cast<uint32_t>(resource.size()));
  std::string plain = header + crc(header) + data;
  plain += data_crc == 0x10000 ? crc(data) : std::string{static_cast<char>(data_crc >> 8), static_cast<char>(data_crc)};
  plain += resource + crc(resource);
  // No byte of these samples is the run marker, so no run-length coding is needed.
  EXPECT_EQ(plain.find('\x90'), std::string::npos);
  TIpMimeEntity e(nullptr);
  e.Body().WriteLine("(This file must be converted with BinHex 4.0)");
  TStringStream source(plain);
  IpMsg::Encode6Bit(e, source, e.Body(), ':', '\0', IpMsg::kBinHexAlphabet);
  return test::BodyText(e);
}

TEST(BinHex, DataCrcAndResourceFork) {
  EXPECT_EQ(DecodeBody(emBinHex, HandMadeBinHex("data", "")), "data");
  uint16_t right = IpMsg::BinHexCRC("data", 4);
  EXPECT_EQ(ErrorOf(emBinHex, HandMadeBinHex("data", "", right ^ 1)), "Bad header CRC");
  EXPECT_EQ(ErrorOf(emBinHex, HandMadeBinHex("data", "r")), "Resource fork present");
  // Cut off inside the data fork.
  std::string cut = HandMadeBinHex(std::string(200, 'd'), "");
  cut = cut.substr(0, cut.size() / 2) + ":\r\n";
  std::string message = ErrorOf(emBinHex, cut);
  EXPECT_TRUE(message == "Invalid data length" || message == "One odd character") << message;
}

TEST(Coders, MiBOfRandomBytesRoundTrips) {
  const std::string data = test::RandomBytes(1 << 20, 20020101);
  for (TIpMimeEncodingMethod method : {emBase64, emUUEncode, emBinHex, emQuoted, emBinary}) {
    TIpMimeEntity e(nullptr);
    std::string input = data;
    if (method == emQuoted) {
      // Quoted-printable carries text: its line breaks are CR LF.
      input.clear();
      for (char c : data) {
        if (c == '\r' || c == '\n') input += "\r\n";
        else input += c;
      }
    }
    if (method == emBinary) {
      SetBody(e, emBinary, input);
    } else {
      EncodeWith(e, method, input);
    }
    std::string body = BodyText(e);
    size_t longest = 0;
    for (size_t at = 0; at < body.size();) {
      size_t end = body.find("\r\n", at);
      if (end == std::string::npos) end = body.size();
      longest = std::max(longest, end - at);
      at = end + 2;
    }
    if (method != emBinary) {
      EXPECT_LE(longest, 76u) << method;
    }
    EXPECT_TRUE(Decoded(e) == input) << "method " << method;
  }
}

TEST(Coders, AbortStopsEarlyWithoutError) {
  TIpMimeEntity e(nullptr);
  int calls = 0;
  e.OnCodingProgress = TIpCodingProgressEvent::FromCallable([&calls](TObject*, uint8_t percent, bool& abort) {
    ++calls;
    if (percent >= 20) abort = true;
  });
  std::string data = test::RandomBytes(100000, 3);
  EncodeWith(e, emBase64, data);
  std::string body = BodyText(e);
  EXPECT_GT(calls, 0);
  EXPECT_LT(body.size(), data.size() * 4 / 3 / 2);
  EXPECT_GT(body.size(), 0u);
}

// Decoding reports the percentage the entity computes, rounded, after the line that
// reaches it, and ends after the line whose report the handler aborts; nothing is
// reported after that. 1000 lines of 6 bytes: line 96 ends at 9.57 % of the body.
TEST(Coders, Base64DecodingAbortsAfterTheLineThatReachesTenPercent) {
  std::string body;
  for (int i = 0; i < 1000; ++i) body += "QUJD\r\n";
  TIpMimeEntity e(nullptr);
  SetBody(e, emBase64, body);
  std::vector<int> heard;
  e.OnCodingProgress = TIpCodingProgressEvent::FromCallable([&heard](TObject*, uint8_t percent, bool& abort) {
    heard.push_back(percent);
    abort = true;
  });
  EXPECT_EQ(Decoded(e).size(), 96u * 3);
  EXPECT_EQ(heard, std::vector<int>({10}));
}

}  // namespace
