/*
 * Feeds articles of known bytes into a TMessageContainer and checks what comes out: the rnews
 * batch on disk, the stored copies, the subject keys and the sort order. RawArticle fills an
 * article's stream and decodes it, so a test can compare the saved file byte for byte with the
 * text it started from. Tests that save write into a TScratch directory and look at both the
 * ".msg" target and the ".tmp" file beside it, since the batch is written under the second name
 * and then renamed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/message_container.h"
#include "framework/exceptions.h"
#include "framework/files.h"
#include "net/message.h"
#include "tests/engine_support/scratch.h"

namespace {

// An article whose message stream holds exactly the given bytes.
std::unique_ptr<TIpNewsArticle> RawArticle(const std::string& bytes) {
  auto article = std::make_unique<TIpNewsArticle>();
  article->NewMessageStream();
  article->MessageStream().WriteString(bytes);
  article->DecodeMessage();
  return article;
}

// The body doubles as the local part of the Message-ID, so articles with different bodies also get
// different IDs.
std::string ArticleText(const std::string& subject, const std::string& body) {
  return "From: a@example.org\r\nNewsgroups: de.test\r\nSubject: " + subject +
         "\r\nMessage-ID: <" + body + "@example.org>\r\n\r\n" + body + "\r\n";
}

TEST(MessageContainer, BatchIsHeaderLineAndExactlyTheArticleBytes) {
  std::string first = ArticleText("Test", "x");
  // The text is 91 bytes long at this point, so 1141 letters and the final CR LF bring it to 1234.
  first += std::string(1234 - first.size() - 2, 'b') + "\r\n";  // 1234 bytes in all
  ASSERT_EQ(first.size(), 1234u);
  // The bare line feeds and the lone dot show that saving neither converts line ends nor doubles
  // dots.
  const std::string second = "Subject: bare LF\nFrom: b@example.org\n\nline\n.\n";  // kept as received

  TScratch dir;
  TMessageContainer container;
  // The temporary article is gone after this statement, so the later save depends on the
  // container's own copy.
  container.Add(*RawArticle(first));
  container.Add(*RawArticle(second));
  container.SaveToFile(dir / "m0.msg");
  // The number in each header line counts the article's bytes without the header line itself, and
  // the next header follows with no separator.
  EXPECT_EQ(ReadBytes(dir / "m0.msg"), "#! rnews 1234\n" + first + "#! rnews " + std::to_string(second.size()) + "\n" + second);
  EXPECT_FALSE(FileExists(dir / "m0.tmp"));
}

TEST(MessageContainer, AddKeepsACopy) {
  auto original = RawArticle(ArticleText("Original", "o"));
  TMessageContainer container;
  EXPECT_EQ(container.Add(*original), 0);
  original->Subject = "Changed";
  original.reset();
  EXPECT_EQ(container.Items(0).Subject, "Original");
  EXPECT_THROW(container.Items(1), EListError);
  container.Clear();
  EXPECT_EQ(container.Count(), 0);
}

TEST(MessageContainer, SubjectKeysDropOneShortPrefix) {
  // Prefixes of no or two characters before the colon are dropped, those of three or more stay,
  // and only the first one goes: "Re: Re: Test" keeps its second "Re:". The key keeps its letter
  // case.
  const struct {
    const char* subject;
    const char* key;
  } cases[] = {
      {"Re: Test", "Test"}, {"test", "test"},       {"AW:Test", "Test"},       {"Re: Re: Test", "Re: Test"},
      {"Fwd: Test", "Fwd: Test"}, {"  WG:  Hallo  ", "Hallo"}, {":x", "x"},   {"", ""},
      {"Frage: wer?", "Frage: wer?"},
  };
  for (const auto& c : cases) EXPECT_EQ(TMessageContainer::SubjectKey(c.subject), c.key) << c.subject;

  auto a = RawArticle(ArticleText("Re: Test", "1"));
  auto b = RawArticle(ArticleText("test", "2"));
  auto c = RawArticle(ArticleText("AW:Test", "3"));
  // The keys are "Test" and "test", so equality here means that the comparison ignores case.
  EXPECT_EQ(TMessageContainer::CompareBySubject(*a, *b), 0);
  EXPECT_EQ(TMessageContainer::CompareBySubject(*b, *c), 0);
}

TEST(MessageContainer, SortOrdersBySubjectKey) {
  TMessageContainer container;
  // The keys are b, a, C and c2. A case-sensitive sort would put C first. Three articles share one
  // Message-ID, and the container keeps them all.
  for (const char* subject : {"b", "Re: a", "C", "AW: c2"}) container.Add(*RawArticle(ArticleText(subject, subject[0] == 'b' ? "b" : "n")));
  container.Sort(TMessageContainer::CompareBySubject);
  std::vector<std::string> subjects;
  for (int i = 0; i < container.Count(); ++i) subjects.push_back(container.Items(i).Subject);
  EXPECT_EQ(subjects, (std::vector<std::string>{"Re: a", "b", "C", "AW: c2"}));
}

TEST(MessageContainer, EmptyContainerWritesNoFile) {
  TScratch dir;
  TMessageContainer container;
  container.SaveToFile(dir / "m0.msg");
  EXPECT_FALSE(FileExists(dir / "m0.msg"));
  EXPECT_FALSE(FileExists(dir / "m0.tmp"));
}

// The spool reader never sees a half-written batch: until the rename succeeds the bytes
// exist only under ".tmp", and an existing spool file is never overwritten.
TEST(MessageContainer, FailedRenameLeavesOnlyTheTmpFile) {
  TScratch dir;
  WriteBytes(dir / "m1.msg", "someone else's spool file");
  TMessageContainer container;
  const std::string text = ArticleText("Test", "x");
  container.Add(*RawArticle(text));
  // The target name is taken, so the rename must fail and the caller must hear of it by an
  // exception.
  EXPECT_ANY_THROW(container.SaveToFile(dir / "m1.msg"));
  EXPECT_EQ(ReadBytes(dir / "m1.msg"), "someone else's spool file");
  EXPECT_EQ(ReadBytes(dir / "m1.tmp"), "#! rnews " + std::to_string(text.size()) + "\n" + text);
}

}  // namespace
