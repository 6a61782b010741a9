// Hostile and damaged input: a parsed result or a clear exception, never a crash, a hang
// or memory beyond a small multiple of the input; and nothing of the input is lost.
#include <gtest/gtest.h>

#include <windows.h>

#include <random>

#include "mime_test_util.h"
#include "framework/strings.h"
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

// What follows a message's header section: its first line is always a header line, the
// section ends at the first empty line.
std::string AfterHeader(const std::string& text) {
  size_t at = text.find('\n');
  while (at != std::string::npos) {
    size_t next = text.find('\n', at + 1);
    const size_t length = (next == std::string::npos ? text.size() : next) - (at + 1);
    if (length == 0 || (length == 1 && text[at + 1] == '\r')) return next == std::string::npos ? "" : text.substr(next + 1);
    at = next;
  }
  return {};
}

bool HasPostingHost(const std::string& text) {
  const std::string header = LowerCase(text.substr(0, text.size() - AfterHeader(text).size()));
  for (const char* name : {"nntp-posting-host: ", "posting-host: "})
    if (header.rfind(name, 0) == 0 || header.find(std::string("\n") + name) != std::string::npos) return true;
  return false;
}

TEST(Hostile, TenThousandNestedMultiparts) {
  std::string text = "Subject: deep\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b0\r\n\r\n";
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
  std::string text = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n";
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
      "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nno end\r\n",
      // Cut inside a part's header section.
      "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/pl",
      // Cut right after a delimiter without its line end.
      "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\npreamble\r\n--b",
      // The inner multipart is never closed; the outer goes on.
      "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=o\r\n\r\n--o\r\nContent-Type: multipart/mixed; boundary=i\r\n\r\n"
      "--i\r\n\r\ninner\r\n--o\r\n\r\nsecond outer part\r\n--o--\r\n",
      // Header only, no blank line.
      "Subject: only a header",
      // Nothing at all.
      "",
  };
  // Nothing is added (no closing line, no line end), nothing is lost.
  for (const char* text : cases) {
    TIpMailMessage msg;
    DecodeAnyway(msg, text);
    EXPECT_EQ(Encoded(msg), text);
  }
  // The inner multipart that was never closed ends at the outer delimiter.
  TIpMailMessage msg;
  DecodeAnyway(msg, cases[3]);
  ASSERT_EQ(msg.Parts().Count(), 2);
  EXPECT_EQ(test::BodyText(*msg.Parts()[1]), "second outer part\r\n");
}

// A malformed structure with one part changed: that part's body is new, every other byte
// stands as it was read, and no closing line appears that the text did not have.
TEST(Hostile, AChangedPartLeavesTheMalformedRestAsItWas) {
  const std::string head = "Subject: kaputt\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"o\"\r\n\r\n";
  struct Case {
    const char* name;
    std::string text;   // "ALT" marks the body that is replaced
    std::vector<int> path;  // of the part changed
  } cases[] = {
      {"no final boundary", head + "--o\r\nContent-Type: text/plain\r\n\r\nALT\r\n--o\r\n\r\nbleibt\r\n", {0}},
      {"an epilogue", head + "--o\r\n\r\nALT\r\n--o--\r\nEpilog\r\n--o\r\nnoch mehr\r\n", {0}},
      {"an outer boundary inside an inner part",
       head + "--o\r\nContent-Type: multipart/alternative; boundary=i\r\n\r\n--i\r\n\r\nALT\r\n--o\r\n\r\nzwei\r\n--o--\r\n",
       {0, 0}},
      {"a boundary line with trailing blanks", head + "--o  \r\n\r\nALT\r\n--o \t\r\n\r\nzwei\r\n--o-- \r\n", {0}},
      {"a nested multipart never closed",
       head + "--o\r\nContent-Type: multipart/mixed; boundary=i\r\n\r\n--i\r\n\r\neins\r\n--i\r\n\r\nALT\r\n", {0, 1}},
      {"a preamble with -- lines", head + "--\r\n-- \r\n--oo\r\n--o\r\n\r\nALT\r\n--o--\r\n", {0}},
  };
  for (const Case& c : cases) {
    TIpMailMessage msg;
    DecodeAnyway(msg, c.text);
    TIpMimeEntity* part = &msg;
    for (int index : c.path) {
      ASSERT_LT(index, part->Parts().Count()) << c.name;
      part = part->Parts()[index];
    }
    ASSERT_EQ(test::BodyText(*part), "ALT\r\n") << c.name;
    TStringList lines;
    lines.Add("NEU");
    part->EncodeBodyStrings(lines, "");
    std::string expected = c.text;
    expected.replace(expected.find("ALT"), 3, "NEU");
    EXPECT_EQ(Encoded(msg), expected) << c.name;
  }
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
    // Written back as read; only a body that ended without a line end gets one. A header
    // is written anew where it held a posting host, or a content type without MIME
    // version 1.0; what follows it stands as read.
    const bool header_kept = (msg.ContentType.empty() || msg.MimeVersion == "1.0") && !HasPostingHost(text);
    const std::string out = Encoded(msg);
    if (header_kept) {
      ASSERT_TRUE(out == text || out == text + "\r\n") << "round " << rounds;
    } else {
      const std::string rest = AfterHeader(text);
      ASSERT_TRUE(AfterHeader(out) == rest || AfterHeader(out) == rest + "\r\n")
          << "round " << rounds << "\n" << testing::PrintToString(text) << "\n" << testing::PrintToString(out);
    }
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
