// Real-world-style messages (tests/data/mail): decoding and encoding again keeps every
// header line (but the posting host a server noted) and body byte, and Python's email
// package finds the same parts with the same payloads in what we write.
#include <gtest/gtest.h>

#include "framework/strings.h"
#include "mime_test_util.h"
#include "test_support.h"

namespace {

const std::string kCorpus = test::SourcePath("tests/data/mail");

void Leaves(TIpMimeEntity& entity, std::vector<TIpMimeEntity*>& out) {
  if (entity.Parts().Count() == 0) {
    out.push_back(&entity);
    return;
  }
  for (int i = 0; i < entity.Parts().Count(); ++i) Leaves(*entity.Parts()[i], out);
}

std::string TypeOf(const TIpMimeEntity& e) {
  if (e.ContentType.empty()) return "text/plain";
  return LowerCase(e.ContentType) + "/" + LowerCase(e.ContentSubtype);
}

// Line ends as LF, leading blank lines dropped: a text part's line breaks are not its
// bytes, and the line end before a delimiter belongs to the delimiter.
std::string TextForm(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  size_t first = out.find_first_not_of('\n');
  return first == std::string::npos ? std::string() : out.substr(first);
}

// A message as it is written back: every byte of it, but the posting host lines a
// server noted (never written).
std::string WrittenForm(const std::string& text) {
  std::string out;
  size_t at = 0;
  bool in_header = true;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);
    if (line == "\r\n" || line == "\n") in_header = false;
    const std::string lower = LowerCase(line);
    if (!(in_header && (lower.rfind("nntp-posting-host: ", 0) == 0 || lower.rfind("posting-host: ", 0) == 0)))
      out += line;
    at = end;
  }
  return out;
}

class Corpus : public ::testing::TestWithParam<std::string> {};

TEST_P(Corpus, RoundTripsAndPythonFindsTheSameParts) {
  const std::string original = ReadBytes(WinePath(kCorpus + "/" + GetParam()));
  ASSERT_FALSE(original.empty());
  TIpMailMessage msg;
  test::Decode(msg, original);
  const std::string encoded = test::Encoded(msg);
  EXPECT_TRUE(encoded == WrittenForm(original)) << "encoding differs from " << GetParam();

  test::ScratchDir dir;
  WriteBytes(dir.Win("ours.eml"), encoded);
  ASSERT_TRUE(test::RunLinux(dir, "/usr/bin/python3 " + test::SourcePath("tests/net_mime/email_parts.py") +
                                      " ours.eml . 2> python.err"));
  TStringList python;
  python.LoadFromFile(dir.Win("parts.txt"));
  std::vector<TIpMimeEntity*> ours;
  Leaves(msg, ours);
  ASSERT_EQ(python.Count(), static_cast<int>(ours.size())) << ReadBytes(dir.Win("python.err"));
  for (int i = 0; i < python.Count(); ++i) {
    std::string line = python[i];
    std::string type = line.substr(0, line.find(' '));
    std::string file = line.substr(line.find(' ') + 1);
    SCOPED_TRACE(GetParam() + " part " + std::to_string(i) + " " + type);
    EXPECT_EQ(TypeOf(*ours[static_cast<size_t>(i)]), type);
    if (file == "-") continue;
    std::string theirs = ReadBytes(dir.Win(file));
    std::string mine = test::Decoded(*ours[static_cast<size_t>(i)]);
    if (ours[static_cast<size_t>(i)]->ContentTransferEncoding == emBase64) {
      EXPECT_TRUE(mine == theirs) << "payload of " << mine.size() << " vs " << theirs.size() << " bytes";
    } else {
      std::string a = TextForm(mine), b = TextForm(theirs);
      EXPECT_TRUE(a == b || a == b + "\n") << "ours:\n" << a << "\npython:\n" << b;
    }
  }
}

std::vector<std::string> CorpusFiles() { return test::ListFiles(kCorpus, "*.eml"); }

INSTANTIATE_TEST_SUITE_P(Mail, Corpus, ::testing::ValuesIn(CorpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param.substr(0, info.param.find('.'));
                         });

TEST(CorpusFiles, AreThere) { EXPECT_GE(CorpusFiles().size(), 9u); }

}  // namespace
