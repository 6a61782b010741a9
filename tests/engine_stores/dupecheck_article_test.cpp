/*
 * Feeds complete article texts to the three duplicate databases and checks which articles each of
 * them takes for the same one. Article() turns raw text into a decoded article, Open() points a
 * database at a scratch directory and loads it, and IsDupe then both answers and records what it
 * was shown. The order of the calls therefore decides the expected answers. The bytes written by
 * Save are compared too, because they have to match files that already exist.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/dupecheck.h"
#include "net/message.h"
#include "tests/engine_support/scratch.h"

namespace {

// DecodeMessage works on the message stream, so the stream has to exist and hold the text before
// it is called.
std::unique_ptr<TIpNewsArticle> Article(const std::string& text) {
  auto article = std::make_unique<TIpNewsArticle>();
  article->NewMessageStream();
  article->MessageStream().WriteString(text);
  article->DecodeMessage();
  return article;
}

// One article as two servers deliver it: the headers that only say where it was stored
// (Xref, Lines) differ, the article does not.
const std::string kFromServerA =
    "From: a@example.org\r\nNewsgroups: de.test,de.alt.test\r\nSubject: Test\r\n"
    "Message-ID: <1@example.org>\r\nXref: a.example de.test:17\r\nLines: 1\r\n\r\nbody line\r\n";
const std::string kFromServerB =
    "From: a@example.org\r\nNewsgroups: de.test,de.alt.test\r\nSubject: Test\r\n"
    "Message-ID: <1@example.org>\r\nXref: b.example de.alt.test:4711\r\n\r\nbody line\r\n";

template <class Database>
void Open(Database& db, const TScratch& dir) {
  // Dir and MaxEntries have to be set before Load, which looks for the file in Dir.
  db.Dir = dir.Path();
  db.MaxEntries = 100;
  db.Load();
}

// The stored value is the fingerprint of the article's canonical text
//   "Newsgroups: de.test,de.alt.test\r\nMessage-ID: <1@example.org>\r\nFrom: a@example.org\r\n"
//   "Subject: Test\r\n\r\nbody line\r\n"
// (zlib crc32 0xF010D0B2, MD5 e1fb1b1e48460b5cc78e899ebe4a0659), so that files of earlier
// runs keep matching.
TEST(DupecheckArticles, ChecksumKindsStoreTheCanonicalFingerprint) {
  TScratch dir;
  TCRCDupecheck crc;
  TMD5Dupecheck md5;
  Open(crc, dir);
  Open(md5, dir);
  EXPECT_FALSE(crc.IsDupe(*Article(kFromServerA)));
  EXPECT_FALSE(md5.IsDupe(*Article(kFromServerA)));
  EXPECT_TRUE(crc.IsDupe(*Article(kFromServerB)));
  EXPECT_TRUE(md5.IsDupe(*Article(kFromServerB)));
  crc.Save();
  md5.Save();
  // The CRC is stored low byte first, so 0xF010D0B2 becomes B2 D0 10 F0. The MD5 keeps its usual
  // byte order.
  EXPECT_EQ(ReadBytes(dir / "dupes.crc"), std::string("\xB2\xD0\x10\xF0", 4));
  EXPECT_EQ(ReadBytes(dir / "dupes.md5"),
            std::string("\xe1\xfb\x1b\x1e\x48\x46\x0b\x5c\xc7\x8e\x89\x9e\xbe\x4a\x06\x59", 16));
}

TEST(DupecheckArticles, ADifferentBodyIsANewArticle) {
  TScratch dir;
  TCRCDupecheck crc;
  TMD5Dupecheck md5;
  Open(crc, dir);
  Open(md5, dir);
  std::string changed = kFromServerA;
  // Only the case of one letter changes and the length stays the same, so the body must count
  // exactly.
  changed.replace(changed.find("body line"), 9, "body Line");
  EXPECT_FALSE(crc.IsDupe(*Article(kFromServerA)));
  EXPECT_FALSE(crc.IsDupe(*Article(changed)));
  EXPECT_FALSE(md5.IsDupe(*Article(kFromServerA)));
  EXPECT_FALSE(md5.IsDupe(*Article(changed)));
}

TEST(DupecheckArticles, MessageIDKindComparesTheIDWithoutCase) {
  TScratch dir;
  TMIDDupecheck mid;
  Open(mid, dir);
  EXPECT_FALSE(mid.IsDupe(*Article(kFromServerA)));
  std::string other_case = kFromServerA;
  // 15 is the length of the ID with its angle brackets. The body is changed as well, so that only
  // the ID can cause the match.
  other_case.replace(other_case.find("<1@example.org>"), 15, "<1@EXAMPLE.org>");
  other_case.replace(other_case.find("body line"), 9, "other body");
  EXPECT_TRUE(mid.IsDupe(*Article(other_case)));
  const std::string no_id = "From: a@example.org\r\nSubject: x\r\n\r\nbody\r\n";
  EXPECT_FALSE(mid.IsDupe(*Article(no_id)));
  // The second identical article is still new, which shows that the first one left nothing behind.
  EXPECT_FALSE(mid.IsDupe(*Article(no_id)));
  mid.Save();
  EXPECT_EQ(ReadBytes(dir / "dupes.mid"), "<1@example.org>\r\n");
}

TEST(DupecheckArticles, SwitchedOffChecksumKindsDoNotEvenEncode) {
  TScratch dir;
  TCRCDupecheck crc;
  // MaxEntries is left at its initial 0, which switches a checksum kind off: the repeated article
  // is not recognised and Count stays 0.
  crc.Dir = dir.Path();
  crc.Load();
  EXPECT_FALSE(crc.IsDupe(*Article(kFromServerA)));
  EXPECT_FALSE(crc.IsDupe(*Article(kFromServerA)));
  EXPECT_EQ(crc.Count(), 0);
}

}  // namespace
