// The Telnet window end to end: inetutils-telnetd on 127.0.0.1 running Debian's vttest,
// the window driven with real keystrokes. After each vttest screen the terminal's buffer
// is compared with python3-pyte fed the same bytes (taken from the capture file), and
// screenshots of the screens with reverse video, line drawing and double-sized lines are
// kept for looking at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "app/telnet_form.h"
#include "framework/files.h"
#include "tests/engine_support/pump.h"
#include "tests/engine_support/script_peer.h"
#include "tests/engine_support/wine_paths.h"
#include "tests/guidriver/input.h"
#include "tests/terminal/core/linux_command.h"
#include "tests/terminal/received_blocks.h"
#include "tests/terminal/core/screen_cells.h"

namespace {

int64_t FileSize(const std::string& name) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data)) return -1;
  return static_cast<int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// True when one of vttest's prompts is on the screen: the screen is complete.
bool PromptShown(TIpVT100Logic& logic) {
  const TScreenCells cells = ScreenCells(logic);
  for (const std::string& row : cells.rows) {
    const std::string text = CellsText(row);
    if (text.find("RETURN>") != std::string::npos || text.find("Enter choice number") != std::string::npos)
      return true;
  }
  return false;
}

// Waits until bytes arrived after `before`, a prompt shows and no byte came for a while:
// vttest's pace varies with the machine's load, its prompts do not.
void WaitForScreen(const std::string& capture, int64_t before, TIpVT100Logic& logic) {
  PumpUntil([&] { return FileSize(capture) > before; }, 10000);
  int64_t size = FileSize(capture);
  DWORD quiet_since = ::GetTickCount();
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < 20000) {
    PumpFor(50);
    const int64_t now = FileSize(capture);
    if (now != size) {
      size = now;
      quiet_since = ::GetTickCount();
    } else if (::GetTickCount() - quiet_since >= 400 && PromptShown(logic)) {
      return;
    }
  }
}

// A screenshot of the whole display, for looking at after the run.
void Screenshot(const std::string& name) {
  const char* display = std::getenv("DISPLAY");
  if (!display) return;
  RunLinuxCommand("mkdir -p /tmp/parlox-terminal-shots && import -display " + std::string(display) +
                  " -window root /tmp/parlox-terminal-shots/" + name + ".png");
}

std::string SessionDirOf(const std::string& capture_unix, const std::vector<int64_t>& cuts, const std::string& dir) {
  const std::string bytes = ReadLinuxFile(capture_unix);
  int64_t from = 0;
  for (size_t n = 0; n < cuts.size(); ++n) {
    char file[32];
    std::snprintf(file, sizeof(file), "/%03zu.bin", n);
    WriteLinuxFile(dir + file, bytes.substr(static_cast<size_t>(from), static_cast<size_t>(cuts[n] - from)));
    from = cuts[n];
  }
  return dir;
}

}  // namespace

TEST(TelnetWindow, VttestThroughTelnetdMatchesPyteScreenByScreen) {
  ScriptPeer peer(R"({"program": "/usr/bin/vttest", "timeout": 120})", "telnetd_once.py");
  ASSERT_NE(peer.Port(), 0);
  TScratch scratch;
  const std::string capture = scratch / "session.cap";
  TTelnetForm form(nullptr);
  form.Show();
  ASSERT_TRUE(guidriver::BringToFront(form.Handle()));
  form.IpTerminal1->SetCaptureFile(capture);
  form.IpTerminal1->SetCapture(TIpCaptureMode::cmOn);
  form.ServerEdit->SetText("127.0.0.1");
  form.TelnetPort->SetChecked(false);
  form.TelnetPortClick(nullptr);
  form.PortEdit->SetText(std::to_string(peer.Port()));
  RECT button;
  ::GetClientRect(form.ConnectBtn->Handle(), &button);
  guidriver::ClickClient(form.ConnectBtn->Handle(), POINT{button.right / 2, button.bottom / 2});
  ASSERT_TRUE(PumpUntil([&] { return form.DisconnectBtn->Enabled(); }, 10000));
  EXPECT_EQ(form.Caption(), "Telnet : Verbunden zu 127.0.0.1:" + std::to_string(peer.Port()));

  // vttest's main menu, then the screen features (15 screens) and the double-sized lines.
  // Each screen is taken with the capture's size at the same moment: the capture is written
  // as the bytes are shown, so pyte gets exactly the bytes behind our screen.
  TIpVT100Logic& logic = form.IpVT100Emulator1->Logic();
  WaitForScreen(capture, 0, logic);
  std::vector<int64_t> cuts{FileSize(capture)};
  std::vector<TScreenCells> ours{ScreenCells(logic)};
  std::vector<std::string> keys{"2"};
  for (int i = 0; i < 15; ++i) keys.push_back("");
  keys.push_back("4");
  keys.push_back("");
  keys.push_back("");
  int sized_lines = 0;  // on the screen of double-sized lines
  const std::map<size_t, std::string> shots{{13, "rendition-reverse"}, {15, "line-drawing"}, {17, "double-width-height"}};
  for (size_t n = 0; n < keys.size(); ++n) {
    // Another test's window may have taken the keyboard meanwhile.
    guidriver::BringToFront(form.Handle());
    form.IpTerminal1->SetFocus();
    for (char c : keys[n]) guidriver::PressKey(static_cast<WORD>(c));
    guidriver::PressKey(VK_RETURN);
    WaitForScreen(capture, cuts.back(), logic);
    ours.push_back(ScreenCells(logic));
    cuts.push_back(FileSize(capture));
    PumpFor(300);  // the lazy display catches up before the screenshot
    if (auto shot = shots.find(cuts.size() - 1); shot != shots.end()) Screenshot(shot->second);
    if (cuts.size() - 1 == 17) {
      for (int row = 0; row < 24; ++row) sized_lines += logic.LineAttrs().GetLineAttr(row) != kLineNormal;
    }
  }
  form.DisconnectBtnClick(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return form.ConnectBtn->Enabled(); }, 5000));
  EXPECT_EQ(form.Caption(), "Tormhollow Parlox Telnet");
  form.IpTerminal1->SetCapture(TIpCaptureMode::cmOff);

  const std::string dir = LinuxScratchDir();
  const std::vector<TScreenCells> theirs = PyteScreensInDir(SessionDirOf(UnixPath(capture), cuts, dir));
  RunLinuxCommand("rm -rf " + dir);
  ASSERT_EQ(theirs.size(), ours.size());
  for (size_t n = 0; n < ours.size(); ++n) {
    if (n == 13 || n == 14 || n == 15) continue;  // DECSCNM and the character set of DECSC (pyte's simplifications)
    EXPECT_EQ(ScreenDifferences(ours[n], theirs[n]), "") << "after step " << n;
  }
  // The double-sized lines: line sizes set on the rows vttest marked (three of them).
  EXPECT_GE(sized_lines, 3);
}

TEST(TelnetWindow, ClosedWhileReceivedBlocksAreQueuedItFreesThemAndHangsUp) {
  ScriptPeer peer(R"({"steps": [{"send": "Welcome\r\n"}, {"wait_eof": true}, {"record": "closed"}]})");
  const int before = LiveMarkedBlocks();
  auto form = std::make_unique<TTelnetForm>(nullptr);
  form->Show();
  form->ServerEdit->SetText("127.0.0.1");
  form->TelnetPort->SetChecked(false);
  form->TelnetPortClick(nullptr);
  form->PortEdit->SetText(std::to_string(peer.Port()));
  form->ConnectBtnClick(nullptr);
  TIpTerminal* terminal = form->IpTerminal1;
  ASSERT_TRUE(PumpUntil([&] { return terminal->IsMasterTerminal(); }, 10000));
  ASSERT_TRUE(PumpUntil([&] {
    const uint8_t* row = terminal->CurrentEmulator()->Buffer()->GetLineCharPtr(1);
    return std::string(reinterpret_cast<const char*>(row), 7) == "Welcome";
  }, 10000));
  // More arrives and is still queued when the user closes the window.
  for (int i = 0; i < 20; ++i) PostMarkedBlock(terminal->Handle(), 'x');
  ::SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindowVisible(form->Handle()));
  form.reset();
  EXPECT_EQ(LiveMarkedBlocks(), before);
  EXPECT_TRUE(PumpUntil([&] { return peer.HasFile("closed"); }, 10000)) << "the connection ends with the window";
}
