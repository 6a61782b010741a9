// A CrossPoint directory in the test's temporary tree, with the program installed in its
// "PARLOX\" subdirectory, and the program started in batch mode as CrossPoint starts it:
// "START /W PARLOX <box>" from the CrossPoint directory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine_support/peers.h"
#include "tests/engine_support/scratch.h"

class CrossPoint : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The program's settings in the registry for the next start (restored afterwards).
  void Settings(int max_threads, const std::string& time_server = "");
  // "<box>.cfg" in the program directory and CrossPoint's "<box>.bfg" beside it: lines
  // "key=value".
  void WriteBox(const std::string& box, const std::vector<std::string>& cfg, const std::vector<std::string>& bfg);
  // Starts the program with the arguments and waits for it to close by itself; false when
  // it did not within the time.
  bool Run(const std::string& arguments, DWORD timeout_ms = 60000);
  // The texts of "zizozodu.log" without date and time.
  std::vector<std::string> Log() const;
  std::string LogText() const;
  bool Logged(const std::string& text) const;
  // Index of the first log line starting with the text; -1 when none.
  int LogIndex(const std::string& prefix) const;
  std::vector<std::string> Spool(const std::string& pattern = "*") const;

  TScratch root;
  std::string xp;     // the CrossPoint directory, with "\"
  std::string prog;   // its "PARLOX\"
  std::string spool;  // the box's spool directory
};
