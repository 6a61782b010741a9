// The Telnet window opened from the real program's menu, Online -> Telnet, with the keyboard.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "parlox_program.h"

using namespace guidriver;

TEST_F(ParloxProgram, OnlineTelnetOpensTheTelnetWindow) {
  Start();
  Press('O', {VK_MENU});
  PressKey('T');
  HWND telnet = WaitForTopLevel(program->Id(), "ParloxForm", "Tormhollow Parlox Telnet");
  ASSERT_NE(telnet, nullptr);
  // Server preset to the loopback address, the Telnet port checked, its field disabled.
  std::vector<HWND> edits = Children(telnet, "Edit");
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(EditText(edits[0]), "127.0.0.1");
  EXPECT_EQ(EditText(edits[1]), "23");
  EXPECT_FALSE(::IsWindowEnabled(edits[1]));
  if (const char* display = std::getenv("DISPLAY")) {
    std::string command = "/bin/sh -c \"mkdir -p /tmp/parlox-terminal-shots && import -display " + std::string(display) +
                          " -window root /tmp/parlox-terminal-shots/telnet-window.png\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      ::CloseHandle(process.hThread);
      ::CloseHandle(process.hProcess);
      ::Sleep(1500);
    }
  }
  // Exit closes the window; the main window stays.
  std::vector<HWND> buttons = Children(telnet, "Button");
  HWND exit_button = nullptr;
  for (HWND b : buttons) {
    if (WindowText(b) == "Exit") exit_button = b;
  }
  ASSERT_NE(exit_button, nullptr);
  RECT r;
  ::GetClientRect(exit_button, &r);
  ClickClient(exit_button, POINT{r.right / 2, r.bottom / 2});
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(telnet); }));
  EXPECT_TRUE(::IsWindow(main));
}
