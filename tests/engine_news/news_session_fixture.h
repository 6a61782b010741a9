// One NNTP session of a box in memory against the seeded INN (or a scripted peer): the
// box, its group lists, its spool, the texts it reports and a loop that runs it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/config.h"
#include "engine/nntp_session.h"
#include "tests/engine_news/news_files.h"
#include "tests/engine_news/news_server.h"
#include "tests/engine_support/peers.h"
#include "tests/engine_support/scratch.h"

class NewsSessionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A loaded group list "<box>.rc" with these lines, as the run loads it; its index.
  int32_t GroupList(const std::vector<std::string>& lines);
  std::vector<std::string> Lines(int32_t list) const;
  // Runs one session with the command until it finishes (false when it did not in time);
  // the session is then freed, as the run frees it.
  bool RunNntp(const std::string& command, int32_t group_list = 0, DWORD timeout_ms = 20000);
  // A slice over the whole list.
  bool RunSlice(int32_t group_list);
  // The articles of the news batches in the spool, and their short Message-IDs.
  std::vector<std::string> Articles() const { return SpoolArticles(spool.Path()); }
  std::vector<std::string> Ids() const { return ShortIds(Articles()); }
  bool Said(const std::string& text) const;
  bool SaidStarting(const std::string& prefix) const;
  std::string SaidAll() const;

  TScratch dir;    // the box's configuration, group lists and request files
  TScratch spool;  // its spool directory
  TParloxConfig* box = nullptr;
  int32_t box_index = -1;
  std::vector<std::string> said;  // status texts in order
  std::vector<bool> logged;       // their log flags
  // Called after each status text with the session (tests stop the run from here).
  std::function<void(TXPNNTPClient&, const std::string&)> on_status;
  // Called in each pass of the loop that runs the session.
  std::function<void(TXPNNTPClient&)> on_pump;
  int32_t sessions_after = 0;  // RunningNntpSessions after the session was freed

 private:
  std::wstring old_dir_;
};
