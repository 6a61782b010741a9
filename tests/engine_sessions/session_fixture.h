// The engine's globals around one session: a box in memory, a spool directory, the texts
// the session reports, and a loop that runs the session until it finishes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/config.h"
#include "engine/global_config.h"
#include "engine/run_state.h"
#include "engine/session.h"
#include "engine/tasks.h"
#include "tests/engine_support/peers.h"
#include "tests/engine_support/scratch.h"

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the session as thread 1 for the box and pumps until it is finished (false when
  // it did not finish in time); the session is then freed, as the run frees it.
  bool RunSession(std::unique_ptr<TXPCustomClient> session, DWORD timeout_ms = 20000);
  bool Said(const std::string& text) const;
  std::string SaidAll() const;
  // The status texts of a fetch of three messages that are all deleted.
  std::vector<std::string> ThreeFetchedAndDeleted() const;
  // The spool files, sorted by name.
  std::vector<std::string> SpoolFiles(const std::string& pattern = "*") const { return spool.Files(pattern); }

  TScratch dir;    // the box's configuration lies here
  TScratch spool;  // its spool directory
  TParloxConfig* box = nullptr;
  int32_t box_index = -1;
  std::vector<std::string> said;    // status texts
  std::vector<std::string> saved;   // received-mail list texts
  // Called after each status text (tests stop sessions from here).
  std::function<void(const std::string&)> on_status;
};
