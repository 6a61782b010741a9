#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "parlox_program.h"
#include "tests/engine_support/peers.h"
#include "tests/engine_support/scratch.h"
#include "tests/guidriver/screen_capture.h"

using namespace guidriver;

namespace {

const char kLoadError[] = "Fehler beim Lesen der Konfiguration: Range check error";

// A POP3 server that greets and then answers nothing: the run stays on until it is
// stopped. It records "asked" once the log-on has begun.
std::string SilentPop3() {
  return R"({"timeout": 60, "steps": [{"send": "+OK POP3 scripted\r\n"}, {"recv_until": "USER"},
             {"record": "asked"}, {"wait_eof": true}]})";
}

// Counts the occurrences of `what` in `text`.
size_t Occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

class LoadDuringRun : public ParloxProgram {
 protected:
  // A box that fetches from the peer, and one that cannot be read to its end.
  void WriteBoxes(const ScriptPeer& pop3) {
    WriteBytes(running_box, "### Parlox Configuration File ###\r\npop3server=" + pop3.Address() +
                                "\r\npop3user=u\r\npop3pass=p\r\npop3spool=" + scratch.Path() +
                                "\r\npop3timeout=60\r\n");
    WriteBytes(broken_box, "### Parlox Configuration File ###\r\nnntpnewmax=-1\r\n");
  }

  TScratch scratch;
  std::string running_box = scratch / "running.cfg";
  std::string broken_box = scratch / "broken.cfg";
};

}  // namespace

// A box that cannot be read, loaded while a run is on: the user is told in a message box,
// as at any other time, and the status then says the box was loaded. In batch mode nobody
// may be there to close a box for the boxes the command line queues: the run's log takes
// their errors. A box the user loads at the window is still answered there with the box.
TEST_F(LoadDuringRun, ABrokenBoxIsShownInAMessageBoxWhenTheUserLoadsIt) {
  {
    ScriptPeer pop3(SilentPop3());
    WriteBoxes(pop3);
    Start();
    LoadBox(running_box);
    Press(VK_F7);
    ASSERT_FALSE(pop3.WaitForFile("asked", 20000).empty()) << "the run did not start";
    ChooseBox(broken_box);
    MessageBox box = WaitForMessageBox(10000);
    ASSERT_NE(box.window, nullptr) << "no message box; log:\n" << RunLog();
    EXPECT_EQ(box.text, kLoadError);
    SaveScreenshot("load_error_during_run");
    Confirm(box);
    EXPECT_TRUE(WaitUntil([&] { return Panels().at(0) == "Konfiguration " + broken_box + " geladen"; }))
        << Panels().at(0);
    EXPECT_EQ(RunLog().find(kLoadError), std::string::npos) << RunLog();
    StopHard();
    WaitForRunEnd();
    TearDown();
  }

  ScriptPeer pop3(SilentPop3());
  WriteBoxes(pop3);
  Start({running_box, broken_box});
  ASSERT_FALSE(pop3.WaitForFile("asked", 20000).empty()) << "the batch run did not start";
  EXPECT_EQ(WaitForMessageBox(1000).window, nullptr) << "a queued box's error waits for a user";
  EXPECT_EQ(Occurrences(RunLog(), kLoadError), 1u) << RunLog();
  ChooseBox(broken_box);
  MessageBox box = WaitForMessageBox(10000);
  ASSERT_NE(box.window, nullptr) << "no message box in batch mode; log:\n" << RunLog();
  EXPECT_EQ(box.text, kLoadError);
  SaveScreenshot("load_error_in_batch_run");
  Confirm(box);
  EXPECT_TRUE(WaitUntil([&] { return Panels().at(0) == "Konfiguration " + broken_box + " geladen"; }))
      << Panels().at(0);
  EXPECT_EQ(Occurrences(RunLog(), kLoadError), 1u) << RunLog();
  StopHard();
  EXPECT_TRUE(program->WaitForExit(20000)) << "the batch run did not close the program";
}
