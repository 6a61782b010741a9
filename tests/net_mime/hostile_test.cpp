// Hostile and damaged input: a parsed result or a clear exception, never a crash, a hang
// or memory beyond a small multiple of the input; and nothing of the input is lost.
#include <gtest/gtest.h>

#include <windows.h>

#include <random>

#include "mime_test_util.h"
#include "net/encoding.h"
#include "test_support.h"

namespace {

using test::Decode;
using test::Encoded;

// Decodes, ignoring a decoding fault; returns its message ("" when none).
std::string DecodeAnyway(TIpMessage& msg, const std::string& text) {
  try {
    Decode(msg, text);
  } catch (const EIpBaseException& e) {
    return e.Message();
  }
  return {};
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t lf = text.find('\n', at);
    size_t end = lf == std::string::npos ? text.size() : lf;
    std::string line = text.substr(at, end - at);
    if (lf != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = lf == std::string::npos ? text.size() : lf + 1;
  }
  return lines;
}

// Every line of the input stands in the output, in order.
bool KeepsEveryLine(const std::string& input, const std::string& output) {
  std::vector<std::string> in = LinesOf(input), out = LinesOf(output);
  size_t k = 0;
  for (const std::string& line : out)
    if (k < in.size() && line == in[k]) ++k;
  return k == in.size();
}

TEST(Hostile, TenThousandNestedMultiparts) {
  std::string text = "Subject: deep\r\nContent-Type: multipart/mixed; boundary=b0\r\n\r\n";
  for (int i = 1; i <= 10000; ++i)
    text += "--b" + std::to_string(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\r\n\r\n";
  text += "innermost\r\n";
  for (int i = 10000; i >= 0; --i) text += "--b" + std::to_string(i) + "--\r\n";
  TIpMailMessage msg;
  EXPECT_EQ(DecodeAnyway(msg, text), "MIME parts nested too deeply");
  int depth = 0;
  for (TIpMimeEntity* e = &msg; e->Parts().Count() > 0; e = e->Parts()[0]) ++depth;
  EXPECT_EQ(depth, TIpMimeEntity::kMaxNesting);
  EXPECT_TRUE(Encoded(msg) == text);
}

TEST(Hostile, TooManyPartsStayAsText) {
  std::string text = "Content-Type: multipart/mixed; boundary=b\r\n\r\n";
  for (int i = 0; i < TIpMimeEntity::kMaxParts + 500; ++i) text += "--b\r\n\r\npart\r\n";
  text += "--b--\r\n";
  TIpMailMessage msg;
  EXPECT_EQ(DecodeAnyway(msg, text), "Too many MIME parts");
  EXPECT_EQ(msg.Parts().Count(), TIpMimeEntity::kMaxParts);
  EXPECT_TRUE(Encoded(msg) == text);
}

TEST(Hostile, HundredMegabyteHeaderLine) {
  std::string text = "Subject: ";
  text.append(100u << 20, 'x');
  text += "\r\nFrom: f@x\r\n\r\nbody\r\n";
  TIpMailMessage msg;
  EXPECT_EQ(DecodeAnyway(msg, text), "Header field too long");
  EXPECT_EQ(msg.Subject, "");  // not taken as a field
  EXPECT_EQ(msg.From, "f@x");
  EXPECT_EQ(test::BodyText(msg), "body\r\n");
  EXPECT_TRUE(Encoded(msg) == text);
}

TEST(Hostile, UnclosedAndTruncatedMultiparts) {
  const char* cases[] = {
      // Boundary never closed.
      "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nno end\r\n",
      // Cut inside a part's header section.
      "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/pl",
      // Cut right after a delimiter without its line end.
      "Content-Type: multipart/mixed; boundary=b\r\n\r\npreamble\r\n--b",
      // The inner multipart is never closed; the outer goes on.
      "Content-Type: multipart/mixed; boundary=o\r\n\r\n--o\r\nContent-Type: multipart/mixed; boundary=i\r\n\r\n"
      "--i\r\n\r\ninner\r\n--o\r\n\r\nsecond outer part\r\n--o--\r\n",
      // Header only, no blank line.
      "Subject: only a header",
      // Nothing at all.
      "",
  };
  for (const char* text : cases) {
    TIpMailMessage msg;
    DecodeAnyway(msg, text);
    std::string out = Encoded(msg);
    EXPECT_TRUE(KeepsEveryLine(text, out)) << text << "\n---\n" << out;
    TIpMailMessage again;
    DecodeAnyway(again, out);
    EXPECT_EQ(Encoded(again), out) << text;
  }
  // The inner multipart that was never closed ends at the outer delimiter.
  TIpMailMessage msg;
  DecodeAnyway(msg, cases[3]);
  ASSERT_EQ(msg.Parts().Count(), 2);
  EXPECT_EQ(test::BodyText(*msg.Parts()[1]), "second outer part\r\n");
}

// Random and mutated messages through the parser, the writers and every decoder.
TEST(Hostile, FuzzLoop) {
  std::vector<std::string> seeds;
  for (const std::string& name : test::ListFiles(test::SourcePath("tests/data/mail"), "*.eml"))
    seeds.push_back(ReadBytes(WinePath(test::SourcePath("tests/data/mail/" + name))));
  ASSERT_FALSE(seeds.empty());
  std::mt19937 random(1234567);
  const DWORD start = ::GetTickCount();
  int rounds = 0;
  for (; rounds < 3000 && ::GetTickCount() - start < 10000; ++rounds) {
    std::string text = seeds[random() % seeds.size()];
    int mutations = 1 + static_cast<int>(random() % 8);
    for (int m = 0; m < mutations && !text.empty(); ++m) {
      size_t at = random() % text.size();
      switch (random() % 6) {
        case 0: text[at] = static_cast<char>(random()); break;
        case 1: text.erase(at, random() % 200); break;
        case 2: text.insert(at, text.substr(random() % text.size(), random() % 300)); break;
        case 3: text.insert(at, "\r\n--" + std::string(random() % 2 ? "=-=-=outer=-=-=" : "x") + (random() % 2 ? "--" : "") + "\r\n"); break;
        case 4: text.insert(at, test::RandomBytes(random() % 100, static_cast<uint32_t>(random()))); break;
        case 5: text.insert(at, "\r\nContent-Type: multipart/mixed; boundary=\"=-=-=outer=-=-=\"\r\n"); break;
      }
    }
    if (rounds % 10 == 0) text = test::RandomBytes(random() % 5000, static_cast<uint32_t>(random()));
    TIpMailMessage msg;
    DecodeAnyway(msg, text);
    std::string out = Encoded(msg);
    ASSERT_TRUE(KeepsEveryLine(text, out)) << "round " << rounds;
    TStringStream canonical;
    msg.EncodeCanonical(canonical);
    std::vector<TIpMimeEntity*> stack{&msg};
    while (!stack.empty()) {
      TIpMimeEntity* e = stack.back();
      stack.pop_back();
      for (int i = 0; i < e->Parts().Count(); ++i) stack.push_back(e->Parts()[i]);
      for (TIpMimeEncodingMethod method : {emBase64, emQuoted, emUUEncode, emBinHex, em8Bit, emBinary}) {
        e->ContentTransferEncoding = method;
        TStringStream sink;
        try {
          e->DecodeBodyStream(sink);
        } catch (const EIpBaseException&) {
        }
      }
    }
  }
  EXPECT_GE(rounds, 50);
}

}  // namespace
