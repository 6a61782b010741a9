/*
 * Follows a news batch through its life: pieces are appended to one ".part" file, Finish turns it
 * into a ".msg" file, and a batch never finished disappears with its object. Expected contents are
 * built by Batch from the same article texts that AddArticle puts into the containers, so files
 * are compared byte for byte. The last test runs the cleanup of leftovers while a batch is open
 * and checks that the open one comes through it intact.
 */
#include "engine/news_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/message_container.h"
#include "framework/files.h"
#include "framework/strings.h"
#include "net/message.h"
#include "tests/engine_support/scratch.h"

namespace {

std::string ArticleText(const std::string& subject, int n) {
  return "From: a@example.org\r\nNewsgroups: de.test\r\nSubject: " + subject + "\r\nMessage-ID: <" +
         std::to_string(n) + "@example.org>\r\n\r\nText " + std::to_string(n) + "\r\n";
}

// The article lives only until the end of this function, so the container has to keep the text for
// itself.
void AddArticle(TMessageContainer& container, const std::string& text) {
  TIpNewsArticle article;
  article.NewMessageStream();
  article.MessageStream().WriteString(text);
  article.DecodeMessage();
  container.AddText(article);
}

std::string Batch(const std::vector<std::string>& articles) {
  std::string batch;
  for (const std::string& a : articles) batch += "#! rnews " + std::to_string(a.size()) + "\n" + a;
  return batch;
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size is checked first because the subtraction would wrap around for a text shorter than
  // the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A batch written in pieces is one spool file; sorted, it has the order one sort of all
// its articles gives (equal keys keep their order of arrival).
TEST(NewsBatchFile, PiecesMakeOneBatchInTheOrderOfOneSort) {
  const std::vector<std::vector<std::string>> pieces = {
      {ArticleText("Zebra", 1), ArticleText("Re: apfel", 2)},
      {ArticleText("Mitte", 3)},
      {ArticleText("Apfel", 4), ArticleText("AW: Zebra", 5), ArticleText("birne", 6)},
  };
  std::vector<std::string> arrival;
  for (const auto& piece : pieces) arrival.insert(arrival.end(), piece.begin(), piece.end());
  // The keys in order of arrival are Zebra, apfel, Mitte, Apfel, Zebra, birne. Ignoring case gives
  // apfel (1), Apfel (3), birne (5), Mitte (2) and the two Zebra (0, 4). Equal keys come from
  // different pieces here, so the order of arrival has to hold across pieces.
  const std::vector<std::string> sorted = {arrival[1], arrival[3], arrival[5], arrival[2], arrival[0], arrival[4]};
  for (bool sort : {false, true}) {
    TScratch dir;
    TNewsBatchFile batch;
    for (const auto& piece : pieces) {
      TMessageContainer container;
      for (const std::string& text : piece) AddArticle(container, text);
      // Each piece has a container of its own that is gone before the next, so the batch cannot
      // rely on earlier containers when it sorts.
      batch.Append(dir.Path(), container);
      ASSERT_TRUE(batch.Started());
      std::vector<std::string> files = dir.Files();
      ASSERT_EQ(files.size(), 1u);
      EXPECT_TRUE(EndsWith(files[0], ".part")) << files[0];
    }
    const std::string path = batch.Finish(sort);
    EXPECT_FALSE(batch.Started());
    // Comparing the whole directory listing also proves that the ".part" file is gone.
    EXPECT_EQ(dir.Files(), std::vector<std::string>{ExtractFileName(path)});
    EXPECT_TRUE(EndsWith(path, ".msg")) << path;
    EXPECT_EQ(ReadBytes(path), Batch(sort ? sorted : arrival)) << sort;
  }
}

TEST(NewsBatchFile, NothingAppendedWritesNothingAndAnUnfinishedBatchIsRemoved) {
  TScratch dir;
  {
    TNewsBatchFile batch;
    TMessageContainer empty;
    // An empty container does not start a batch, and Finish then has no path to return. The same
    // object can still take articles afterwards.
    batch.Append(dir.Path(), empty);
    EXPECT_FALSE(batch.Started());
    EXPECT_EQ(batch.Finish(true), "");
    TMessageContainer one;
    AddArticle(one, ArticleText("Eins", 1));
    batch.Append(dir.Path(), one);
    EXPECT_EQ(dir.Files().size(), 1u);
  }
  // The inner block has ended, so the batch's destructor has run while the directory still exists.
  EXPECT_TRUE(dir.Files().empty());
}

// Cleaning up after earlier runs: a complete ".tmp" batch is adopted, an incomplete one
// stays, an unfinished ".part" or mail file of a run that died goes, and one being written
// stays.
TEST(NewsBatchFile, LeftoversOfEarlierRunsAndBatchesBeingWritten) {
  TScratch dir;
  // The header promises 5 bytes and "abc" with CR LF is exactly 5, so this batch is complete. The
  // next file promises 50 and holds 3.
  const std::string whole = "#! rnews 5\nabc\r\n";
  WriteBytes(dir / "m900.tmp", whole);
  WriteBytes(dir / "m901.tmp", "#! rnews 50\nabc");
  // The content is complete, yet the file must go: the ending alone marks it as unfinished.
  WriteBytes(dir / "m902.part", whole);
  TNewsBatchFile batch;
  TMessageContainer one;
  AddArticle(one, ArticleText("Eins", 1));
  // This batch stays open during the cleanup, so its ".part" file must survive while m902.part is
  // removed.
  batch.Append(dir.Path(), one);
  // Mail files of a run that died (its mail is still on the server), and a file of
  // someone else.
  WriteBytes(dir / "m903.tmp", "HELO host\r\nRCPT TO:<a@b>\r\nDATA\r\nFrom: x\r\n");
  WriteBytes(dir / "m904.tmp", "");
  WriteBytes(dir / "m905.tmp", "not ours");
  auto adopted = AdoptLeftoverBatches(dir.Path());
  ASSERT_EQ(adopted.size(), 1u);
  // Each result pairs the old path with the path the batch has now.
  EXPECT_EQ(adopted[0].first, dir / "m900.tmp");
  EXPECT_EQ(ReadBytes(adopted[0].second), whole);
  std::vector<std::string> after = dir.Files();
  EXPECT_EQ(std::count(after.begin(), after.end(), "m901.tmp"), 1);
  EXPECT_EQ(std::count(after.begin(), after.end(), "m902.part"), 0);
  EXPECT_EQ(std::count(after.begin(), after.end(), "m903.tmp"), 0);
  EXPECT_EQ(std::count(after.begin(), after.end(), "m904.tmp"), 0);
  EXPECT_EQ(std::count(after.begin(), after.end(), "m905.tmp"), 1);
  EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const std::string& n) { return EndsWith(n, ".part"); }), 1);
  // The cleanup ran in between, and the open batch can still be finished with its article
  // unharmed.
  const std::string path = batch.Finish(false);
  EXPECT_EQ(ReadBytes(path), Batch({ArticleText("Eins", 1)}));
}

}  // namespace
