/*
 * Drives the running program from outside, through its windows, for the tests built on this
 * fixture. Start launches the process and fills the window handles that the other steps use, so it
 * comes first. Steps such as Confirm, ChooseBox and StopHard bring a window to the front, send it
 * input, then poll until the box, dialog or menu has gone. TearDown closes what Start launched.
 */
#include "parlox_program.h"

#include "framework/files.h"
#include "framework/strings.h"
#include "main_toolbar.h"

using namespace guidriver;

std::string ParloxProgram::ProgramPath() { return PARLOX_EXE; }

HWND ParloxProgram::ViewerPageWindow(HWND viewer) {
  HWND found = nullptr;
  ::EnumChildWindows(
      viewer,
      [](HWND child, LPARAM param) -> BOOL {
        // EnumChildWindows also visits nested descendants, so the direct parent has to be looked
        // up here to check the nesting.
        HWND panel = ::GetParent(child);
        HWND sheet = panel ? ::GetParent(panel) : nullptr;
        if (::IsWindowVisible(child) && ClassName(child) == "ParloxControl" && panel &&
            ClassName(panel) == "ParloxControl" && sheet && ClassName(sheet) == "ParloxControl") {
          *reinterpret_cast<HWND*>(param) = child;
          // FALSE ends the enumeration, so the first match is kept; with no match the result stays
          // nullptr.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

void ParloxProgram::Start(const std::vector<std::string>& arguments) {
  program = std::make_unique<TargetProcess>(ProgramPath(), arguments);
  main = WaitForTopLevel(program->Id(), "ParloxForm", "Tormhollow Parlox V", 15000);
  ASSERT_NE(main, nullptr) << "no main window";
  program->WaitForIdle();
  status_bar = Child(main, "msctls_statusbar32");
  sessions = Child(main, "SysListView32");
  mails = Child(main, "ListBox");
  ASSERT_TRUE(status_bar && sessions && mails);
}

void ParloxProgram::TearDown() {
  // This also runs after a Start that failed halfway, when program or main may still be null.
  if (program && program->Running() && main && ::IsWindow(main)) {
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    program->WaitForExit(3000);
  }
  program.reset();
}

void ParloxProgram::Confirm(const MessageBox& box) {
  ASSERT_TRUE(BringToFront(box.window));
  PressKey(VK_RETURN);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box.window); })) << "message box still open";
}

void ParloxProgram::Press(WORD key, std::initializer_list<WORD> modifiers) {
  ASSERT_TRUE(BringToFront(main));
  PressKey(key, modifiers);
}

std::string ParloxProgram::RunLog() {
  return ReadFileWhileWritten(ExtractFilePath(WindowsPath(ProgramPath())) + "zizozodu.log");
}

void ParloxProgram::LoadBox(const std::string& path) {
  ChooseBox(path);
  // A failed ASSERT in ChooseBox returns only from ChooseBox, so without this check the wait below
  // would still run its 15 seconds.
  if (HasFatalFailure()) return;
  // The status text follows once the dialog has gone.
  EXPECT_TRUE(WaitUntil([&] { return Panels().at(0) == "Konfiguration " + path + " geladen"; }, 15000))
      << Panels().at(0);
}

void ParloxProgram::ChooseBox(const std::string& path) {
  Press('K', {VK_MENU});
  PressKey('L');
  // The literal is split because a hex escape takes every hex digit after it: unsplit, it would
  // read as \xf6ff.
  HWND dialog = WaitForTopLevel(program->Id(), "#32770", "Konfiguration \xf6" "ffnen", 15000);
  ASSERT_NE(dialog, nullptr);
  ::SendMessageW(::GetDlgItem(dialog, 0x47C), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(ToWide(path).c_str()));
  ASSERT_TRUE(BringToFront(dialog));
  PressKey(VK_RETURN);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
}

void ParloxProgram::StopHard() {
  ASSERT_TRUE(BringToFront(main));
  RECT client;
  ::GetClientRect(sessions, &client);
  // A client rectangle starts at 0,0, so half of right and bottom is the middle of the list.
  ClickClient(sessions, {client.right / 2, client.bottom / 2}, MouseButton::Right);
  HWND popup = WaitForTopLevel(program->Id(), "#32768");
  ASSERT_NE(popup, nullptr) << "no pop-up menu";
  ::Sleep(300);  // the menu's loop takes the keyboard once the pop-up shows
  PressKey('H');
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(popup) || !::IsWindowVisible(popup); }));
}

void ParloxProgram::WaitForRunEnd() {
  HWND bar_window = FindMainToolBar(main, program->Id());
  ASSERT_NE(bar_window, nullptr) << "no tool bar";
  MainToolBar bar(bar_window);
  ASSERT_TRUE(WaitUntil(
      [&] {
        // Repeated on each poll, as another window may come to the front during the wait.
        if (::GetForegroundWindow() != main) ::SetForegroundWindow(main);
        return Panels().at(0) == "Die ToDo-Liste ist abgearbeitet" && ShowsGreen(bar, kStart);
      },
      30000))
      << Panels().at(0);
}
