// A docked bar is dragged by its empty area as by its grip: the main menu bar, which spans
// its whole row, comes off when the mouse drags it from the room right of its last menu.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "parlox_program.h"
#include "tests/guidriver/screen_capture.h"

using namespace guidriver;

namespace {

class DockedBarDrag : public ParloxProgram {
 protected:
  // The main menu bar's window: docked, a child of the main window; floating, a top-level
  // window of the process.
  HWND MenuBar(bool* docked) {
    for (HWND child : Children(main, "ParloxBarWindow")) {
      if (WindowText(child) == "Main Menu") {
        *docked = true;
        return child;
      }
    }
    *docked = false;
    for (HWND top : TopLevelWindows(program->Id(), "ParloxBarWindow", "Main Menu")) return top;
    return nullptr;
  }
};

}  // namespace

TEST_F(DockedBarDrag, TheMainMenuBarComesOffWhenDraggedByItsEmptyArea) {
  Start();
  bool docked = false;
  HWND bar = MenuBar(&docked);
  ASSERT_NE(bar, nullptr) << "no main menu bar";
  ASSERT_TRUE(docked);
  ASSERT_TRUE(BringToFront(main));
  program->WaitForIdle();
  RECT client;
  ::GetClientRect(bar, &client);
  // Three quarters along: past "Hilfe", short of the mark at the bar's right end.
  POINT empty{client.right * 3 / 4, client.bottom / 2};
  ::ClientToScreen(bar, &empty);
  RECT form;
  ::GetWindowRect(main, &form);
  POINT drop{(form.left + form.right) / 2, (form.top + form.bottom) / 2};
  DragMouse(empty, drop, 20);
  program->WaitForIdle();
  HWND floating = nullptr;
  EXPECT_TRUE(WaitUntil([&] {
    bool now_docked = true;
    HWND now = MenuBar(&now_docked);
    floating = now && !now_docked && ::IsWindowVisible(now) ? now : nullptr;
    return floating != nullptr;
  }, 5000)) << "the main menu bar stayed docked";
  SaveScreenshot("main_menu_bar_dragged_by_its_empty_area");
}
