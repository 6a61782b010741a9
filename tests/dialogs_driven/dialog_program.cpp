/*
 * Starts the real program, finds its windows and drives it with key input as a user would.
 * StartGui has to run first, because it sets the process and the window handles that the later
 * steps work on. A key press names no target window, so PressIn brings one to the front first, and
 * the steps then poll for a visible effect.
 */
#include "dialog_program.h"

#include "framework/strings.h"

using namespace guidriver;

void DialogProgram::TearDown() {
  // Still true when a test stopped before CloseGui: the program gets three seconds to close by
  // itself, then it is killed.
  if (program && program->Running() && main && ::IsWindow(main)) {
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    if (!program->WaitForExit(3000)) ::TerminateProcess(program->Handle(), 1);
  }
  program.reset();
  CrossPoint::TearDown();
}

void DialogProgram::StartGui() {
  program = std::make_unique<TargetProcess>(prog + "parlox.exe", std::vector<std::string>{});
  main = WaitForTopLevel(program->Id(), "ParloxForm", "Tormhollow Parlox V", 15000);
  ASSERT_NE(main, nullptr) << "no main window";
  program->WaitForIdle();
  status_bar = Child(main, "msctls_statusbar32");
  sessions = Child(main, "SysListView32");
  ASSERT_TRUE(status_bar && sessions);
}

void DialogProgram::CloseGui() {
  Press('X', {VK_MENU});
  ASSERT_TRUE(program->WaitForExit(10000)) << "the program did not end";
}

void DialogProgram::Press(WORD key, std::initializer_list<WORD> modifiers) { PressIn(main, key, modifiers); }

void DialogProgram::PressIn(HWND window, WORD key, std::initializer_list<WORD> modifiers) {
  ASSERT_TRUE(BringToFront(window));
  PressKey(key, modifiers);
}

HWND DialogProgram::WaitForDialog(const std::string& caption, DWORD timeout_ms) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND window : TopLevelWindows(program->Id(), "ParloxForm", caption)) {
          // The whole caption must match, so "Parlox Konfiguration" is not taken for
          // "Konfiguration".
          if (WindowText(window) == caption) found = window;
        }
        return found != nullptr;
      },
      timeout_ms);
  // Keys pressed next go to the dialog only once it is the active window.
  if (found) WaitUntil([&] { return ::GetForegroundWindow() == found; }, 2000);
  return found;
}

bool DialogProgram::WaitClosed(HWND window, DWORD timeout_ms) {
  // A dialog that is only hidden keeps a valid handle, so it counts as closed too.
  return WaitUntil([&] { return !::IsWindow(window) || !::IsWindowVisible(window); }, timeout_ms);
}

void DialogProgram::Confirm(const MessageBox& box) {
  PressIn(box.window, VK_RETURN);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box.window); })) << "message box still open";
}

void DialogProgram::LoadBox(const std::string& cfg_file) {
  Press('K', {VK_MENU});
  PressKey('L');
  MessageBox files = WaitForMessageBox();
  ASSERT_NE(files.window, nullptr) << "no file dialog";
  // The literal is split because a hex escape would also swallow the two letters f after it.
  ASSERT_EQ(WindowText(files.window), "Konfiguration \xf6" "ffnen");
  ASSERT_TRUE(BringToFront(files.window));
  TypeText(cfg_file);
  PressKey(VK_RETURN);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(files.window); })) << "file dialog still open";
  // The closed file dialog does not prove that the box is loaded; the first status panel does.
  ASSERT_TRUE(WaitUntil([&] { return Panels().at(0) == "Konfiguration " + cfg_file + " geladen"; }))
      << Panels().at(0);
}

std::vector<std::string> DialogProgram::Panels() const { return StatusBarTexts(status_bar); }

std::string DialogProgram::LiveLog() const {
  return ReadFileWhileWritten(prog + "zizozodu.log");
}

bool DialogProgram::SessionsShown() const { return !ListViewRows(sessions).empty(); }

HWND DialogProgram::ChildWithText(HWND parent, const std::string& class_name, const std::string& text) {
  for (HWND child : Children(parent, class_name)) {
    if (WindowText(child) == text) return child;
  }
  return nullptr;
}

POINT DialogProgram::Centre(HWND window) {
  RECT r{};
  ::GetClientRect(window, &r);
  // A client rectangle starts at 0,0, so 80 by 24 gives 40,12.
  return POINT{r.right / 2, r.bottom / 2};
}
