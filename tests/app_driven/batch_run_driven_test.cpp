#include <gtest/gtest.h>
#include <windows.h>

#include "parlox_program.h"
#include "tests/engine_support/scratch.h"

using namespace guidriver;

// Started with a box, the program runs at once. While the run is active (here it waits for
// the user's answer whether to dial), closing the window is refused; at the end of the run
// the program closes by itself.
TEST_F(ParloxProgram, ClosingIsRefusedWhileTheBatchRunIsActive) {
  TScratch scratch;
  WriteBytes(scratch / "dial.cfg",
             "### Parlox Configuration File ###\r\nDialOnStart=enabled\r\nDialAskBefore=enabled\r\nDialName=Testnetz\r\n");
  Start({scratch / "dial.cfg"});
  MessageBox question = WaitForMessageBox();
  ASSERT_NE(question.window, nullptr);
  EXPECT_EQ(question.text, "Verbindung Testnetz w\xe4hlen?");

  // As the title bar, Alt+F4 and the tray's Close would ask it.
  DWORD_PTR ignored = 0;
  ASSERT_TRUE(::SendMessageTimeoutW(main, WM_CLOSE, 0, 0, SMTO_NORMAL, 5000, &ignored));
  EXPECT_TRUE(::IsWindowVisible(main));
  EXPECT_TRUE(program->Running());

  ASSERT_TRUE(BringToFront(question.window));
  PressKey('N');
  ASSERT_TRUE(program->WaitForExit(10000)) << "the batch run did not close the program";
  EXPECT_EQ(program->ExitCode(), 0u);
}
