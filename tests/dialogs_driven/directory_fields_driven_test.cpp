// The directory fields of the box dialog and of the wizard under real keys: Alt+Down,
// which drops the list of an edit field with a button, drops nothing in a folder field.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "dialog_program.h"
#include "framework/files.h"
#include "tests/guidriver/screen_capture.h"

using namespace guidriver;

namespace {

// The window that has the keyboard focus in the thread of `window`.
HWND FocusIn(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// The shown editor of the dialog whose text is `text`; nullptr when none.
HWND ShownEditWithText(HWND dialog, const std::string& text) {
  for (HWND edit : Children(dialog, "Edit")) {
    if (::IsWindowVisible(edit) && EditText(edit) == text) return edit;
  }
  return nullptr;
}

}  // namespace

class DirectoryFields : public DialogProgram {
 protected:
  // Alt+Down in the field whose editor has the focus: no list drops, the focus and the
  // text stay. The screen is saved as `shot`.
  void AltDownDropsNothing(HWND dialog, HWND editor, const std::string& shot) {
    ASSERT_TRUE(WaitUntil([&] { return FocusIn(dialog) == editor; })) << shot << ": the field has no focus";
    const std::string text = EditText(editor);
    PressKey(VK_DOWN, {VK_MENU});
    ::Sleep(500);  // a list would be shown by now
    std::vector<HWND> lists = TopLevelWindows(program->Id(), "ParloxPopupListBox");
    RECT shown;
    ::GetWindowRect(dialog, &shown);
    SaveScreenshot(shot, nullptr, shown);
    EXPECT_TRUE(lists.empty()) << shot << ": a list dropped down";
    if (!lists.empty()) PressKey(VK_ESCAPE);
    EXPECT_EQ(FocusIn(dialog), editor) << shot;
    EXPECT_EQ(EditText(editor), text) << shot;
    EXPECT_TRUE(::IsWindowVisible(dialog)) << shot;
  }
};

// The box dialog's spool and extraction folders, and the wizard's CrossPoint folder.
TEST_F(DirectoryFields, AltDownDropsNoListInAnyOfTheThree) {
  const std::string parts = xp + "TEILE";
  WriteBox("DIRS", {"GlobalSpool=" + spool, "ExtractAttach=enabled", "ExtractPath=" + parts}, {});
  StartGui();
  LoadBox(prog + "DIRS.cfg");

  Press(VK_F3);
  HWND dialog = WaitForDialog("Konfiguration");
  ASSERT_NE(dialog, nullptr);
  HWND spool_field = ShownEditWithText(dialog, spool);
  ASSERT_NE(spool_field, nullptr) << "no spool folder shown";
  ClickClient(spool_field, {5, 5});
  AltDownDropsNothing(dialog, spool_field, "directory_field_spool_alt_down");
  for (int page = 0; page < 5; ++page) PressKey(VK_TAB, {VK_CONTROL});  // the page "MIME"
  HWND parts_field = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (parts_field = ShownEditWithText(dialog, parts)) != nullptr; }))
      << "no extraction folder shown";
  ClickClient(parts_field, {5, 5});
  AltDownDropsNothing(dialog, parts_field, "directory_field_extraction_alt_down");
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(WaitClosed(dialog));

  Press(VK_F6);
  HWND wizard = WaitForDialog("Exportieren");
  ASSERT_NE(wizard, nullptr);
  // The CrossPoint folder takes the focus as the wizard opens.
  HWND xp_field = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    xp_field = FocusIn(wizard);
    return xp_field && ::IsChild(wizard, xp_field) && ClassName(xp_field) == "Edit";
  })) << ClassName(xp_field);
  ASSERT_EQ(ClassName(::GetParent(xp_field)), "ParloxControl");
  AltDownDropsNothing(wizard, xp_field, "directory_field_wizard_alt_down");
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(WaitClosed(wizard));
  CloseGui();
}
