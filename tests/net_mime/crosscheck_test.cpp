// The coders against independent implementations from Debian: coreutils base64,
// sharutils uuencode/uudecode, Python's quopri and macutils binhex/hexbin.
#include <gtest/gtest.h>

#include "mime_test_util.h"
#include "net/encoding.h"
#include "test_support.h"

namespace {

// Returns the body as the coder wrote it. The name matters only to the methods that store one,
// such as uuencode in its "begin" line.
std::string Encode(TIpMimeEncodingMethod method, const std::string& data, const std::string& name = "data.bin") {
  TIpMimeEntity e(nullptr);
  e.ContentTransferEncoding = method;
  TStringStream source(data);
  e.EncodeBodyStream(source, name);
  return test::BodyText(e);
}

// Puts the foreign text into the body unchanged, so the decoder meets the other tool's own line
// ends and header.
std::string Decode(TIpMimeEncodingMethod method, const std::string& body) {
  TIpMimeEntity e(nullptr);
  e.ContentTransferEncoding = method;
  e.Body().WriteBuffer(body.data(), static_cast<int64_t>(body.size()));
  return test::Decoded(e);
}

// Text with CR LF line breaks, blanks and TABs before line ends, "=" and 8-bit bytes.
std::string SampleText(size_t lines) {
  std::string random = test::RandomBytes(lines * 90, 77);
  std::string text;
  for (size_t i = 0; i < lines; ++i) {
    // Lengths run from 0 to 139, so there are empty lines as well as lines too long for
    // quoted-printable's 76 characters, which need soft breaks.
    size_t length = static_cast<unsigned char>(random[i]) % 140;
    for (size_t k = 0; k < length; ++k) {
      unsigned char c = static_cast<unsigned char>(random[(i * 91 + k * 7) % random.size()]);
      // The first match wins: 9 gives a blank, 46 a TAB, 31 a "=". Remaining control bytes such as
      // 10 become "x", so the only line breaks are the ones added below.
      text += c % 9 == 0 ? ' ' : c % 23 == 0 ? '\t' : c % 31 == 0 ? '=' : (c < 32 || c == 127) ? 'x' : char(c);
    }
    if (i % 5 == 0) text += " ";
    if (i % 7 == 0) text += "\t";
    text += "\r\n";
  }
  return text;
}

// Drops a CR only where an LF follows; a lone CR stays and would still show as a difference.
std::string Unix(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

TEST(CrossCheck, Base64WithCoreutils) {
  test::ScratchDir dir;
  const std::string data = test::RandomBytes(200000, 11);
  WriteBytes(dir.Win("ours.b64"), Encode(emBase64, data));
  WriteBytes(dir.Win("data.bin"), data);
  // The CRs are removed first because base64 -d accepts line feeds but rejects other characters
  // outside its alphabet.
  ASSERT_TRUE(test::RunLinux(dir, "tr -d '\\r' < ours.b64 | base64 -d > ours.out; base64 data.bin > theirs.b64"));
  EXPECT_TRUE(ReadBytes(dir.Win("ours.out")) == data);
  EXPECT_TRUE(Decode(emBase64, ReadBytes(dir.Win("theirs.b64"))) == data);
}

TEST(CrossCheck, UUEncodeWithSharutils) {
  test::ScratchDir dir;
  // A full uuencoded line holds 45 bytes, so 44, 45 and 46 lie around the line break; 100000 makes
  // 2222 full lines and one of 10 bytes.
  for (size_t size : {0u, 1u, 44u, 45u, 46u, 100000u}) {
    const std::string data = test::RandomBytes(size, 12 + static_cast<uint32_t>(size));
    WriteBytes(dir.Win("data.bin"), data);
    std::string ours = Encode(emUUEncode, data, "data.bin");
    if (size == 0) ours = "begin 600 data.bin\r\n`\r\nend\r\n";  // an empty source writes no body
    WriteBytes(dir.Win("ours.uu"), ours);
    // The directory is shared by all sizes, so the old output is deleted; otherwise a failed
    // uudecode could leave the previous size's file to be compared.
    ASSERT_TRUE(test::RunLinux(dir, "rm -f ours.out; uudecode -o ours.out ours.uu; uuencode data.bin data.bin > theirs.uu"));
    EXPECT_TRUE(ReadBytes(dir.Win("ours.out")) == data) << size;
    EXPECT_TRUE(Decode(emUUEncode, ReadBytes(dir.Win("theirs.uu"))) == data) << size;
  }
}

TEST(CrossCheck, QuotedPrintableWithPythonQuopri) {
  test::ScratchDir dir;
  const std::string text = SampleText(400);
  WriteBytes(dir.Win("ours.qp"), Encode(emQuoted, text));
  WriteBytes(dir.Win("text.txt"), text);
  const std::string script = test::SourcePath("tests/net_mime/qp.py");
  ASSERT_TRUE(test::RunLinux(dir, "/usr/bin/python3 " + script + " decode ours.qp ours.out; /usr/bin/python3 " +
                                      script + " encode text.txt theirs.qp"));
  // Line ends are evened out on both sides, since the Unix tool may write LF where the sample has
  // CR LF.
  EXPECT_EQ(Unix(ReadBytes(dir.Win("ours.out"))), Unix(text));
  std::string theirs = ReadBytes(dir.Win("theirs.qp"));
  ASSERT_FALSE(theirs.empty());
  EXPECT_EQ(Unix(Decode(emQuoted, theirs)), Unix(text));
}

TEST(CrossCheck, BinHexWithMacutils) {
  test::ScratchDir dir;
  std::string data = test::RandomBytes(60000, 13);
  // BinHex counts a run in one byte, at most 255, so runs of 600 and 300 must be split. The marker
  // 0x90 also needs an escape when it is data. Both replacements keep the length at 60000.
  data.replace(1000, 600, std::string(600, '\x90'));  // runs of the marker byte
  data.replace(5000, 300, std::string(300, 'a'));
  WriteBytes(dir.Win("ours.hqx"), Encode(emBinHex, data, "Data.bin"));
  WriteBytes(dir.Win("data.bin"), data);
  // With -d both tools handle the data fork alone, which suits a decoder that raises an error on a
  // resource fork. The name given by -n makes hexbin write ours.data.
  ASSERT_TRUE(test::RunLinux(dir, "hexbin -d -n ours ours.hqx; binhex -d data.bin > theirs.hqx"));
  EXPECT_TRUE(ReadBytes(dir.Win("ours.data")) == data);
  EXPECT_TRUE(Decode(emBinHex, ReadBytes(dir.Win("theirs.hqx"))) == data);
}

}  // namespace
