#include <gtest/gtest.h>
#include <windows.h>

#include "dialog_program.h"
#include "engine/global_config.h"
#include "framework/lists.h"
#include "framework/strings.h"

using namespace guidriver;

namespace {

TGlobalConfig StoredSettings() {
  TGlobalConfig settings;
  settings.Load();
  return settings;
}

std::string ValueIn(const std::string& file, const std::string& key) {
  TStringList lines;
  lines.LoadFromFile(file);
  return lines.Values(key);
}

}  // namespace

// "Optionen" (F5): OK writes the registry, Abbruch does not, and a thread count below one
// is refused with a message while the dialog stays open.
TEST_F(DialogProgram, OptionsAreWrittenOnOkOnly) {
  StartGui();
  Press(VK_F5);
  HWND dialog = WaitForDialog("Parlox Konfiguration");
  ASSERT_NE(dialog, nullptr);
  TypeText("11");  // the thread field has the focus, its text selected
  HWND debug_log = ChildWithText(dialog, "Button", "ausf\xfchrliches Debuglog f\xfcr jeden Thread");
  ASSERT_NE(debug_log, nullptr);
  ClickClient(debug_log, POINT{6, 8});
  ASSERT_TRUE(WaitUntil([&] { return ::SendMessageW(debug_log, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
  PressKey(VK_RETURN);
  ASSERT_TRUE(WaitClosed(dialog));
  EXPECT_EQ(StoredSettings().MaxThreads, 15);
  EXPECT_TRUE(StoredSettings().DebugLog);

  Press(VK_F5);
  dialog = WaitForDialog("Parlox Konfiguration");
  ASSERT_NE(dialog, nullptr);
  TypeText("3");
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(WaitClosed(dialog));
  EXPECT_EQ(StoredSettings().MaxThreads, 15);

  Press(VK_F5);
  dialog = WaitForDialog("Parlox Konfiguration");
  ASSERT_NE(dialog, nullptr);
  TypeText("0");
  PressKey(VK_RETURN);
  MessageBox refusal = WaitForMessageBox();
  ASSERT_NE(refusal.window, nullptr);
  EXPECT_EQ(refusal.text, "\"Maximale Anzahl gleichzeitiger Prozesse (Threads)\": bitte eine Zahl von 1 bis 2147483647 eingeben.");
  Confirm(refusal);
  EXPECT_TRUE(::IsWindowVisible(dialog));
  PressIn(dialog, VK_ESCAPE);
  ASSERT_TRUE(WaitClosed(dialog));
  EXPECT_EQ(StoredSettings().MaxThreads, 15);
  CloseGui();
}

// "Konfiguration..." (F3) on a loaded box: the dial-up entries of the system are offered;
// Abbruch leaves the file as it was, OK marks the box modified and closing saves it.
TEST_F(DialogProgram, ConfigurationEditorChangesTheBoxOnOkOnly) {
  ::SetEnvironmentVariableW(L"PARLOX_RAS_DOUBLE_ENTRIES", L"Provider A;Provider B");
  WriteBox("EDIT", {"Pop3Server=pop.alt.example", "DialName=Provider B", "NntpDupeType=MsgID", "NntpNewMax=100"}, {});
  const std::string cfg = prog + "EDIT.cfg";
  const std::string before = ReadBytes(cfg);

  StartGui();
  LoadBox(cfg);
  Press(VK_F3);
  HWND dialog = WaitForDialog("Konfiguration");
  ASSERT_NE(dialog, nullptr);
  HWND connections = nullptr;
  for (HWND combo : Children(dialog, "ComboBox")) {
    if (ComboBoxTexts(combo) == std::vector<std::string>{"Provider A", "Provider B"}) connections = combo;
  }
  ASSERT_NE(connections, nullptr) << "no list of the dial-up entries";
  EXPECT_EQ(ComboBoxSelection(connections), 1);
  PressKey(VK_TAB, {VK_CONTROL});
  PressKey(VK_TAB, {VK_CONTROL});  // the page "POP3"
  PressKey(VK_TAB);
  TypeText("pop.neu.example");
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(WaitClosed(dialog));
  CloseGui();
  EXPECT_EQ(ReadBytes(cfg), before);

  StartGui();
  LoadBox(cfg);
  Press(VK_F3);
  dialog = WaitForDialog("Konfiguration");
  ASSERT_NE(dialog, nullptr);
  PressKey(VK_TAB, {VK_CONTROL});
  PressKey(VK_TAB, {VK_CONTROL});
  PressKey(VK_TAB);
  TypeText("pop.neu.example");
  PressKey(VK_RETURN);
  ASSERT_TRUE(WaitClosed(dialog));
  CloseGui();  // a modified box with a file name is saved without asking
  EXPECT_EQ(ValueIn(cfg, "Pop3Server"), "pop.neu.example");
  EXPECT_EQ(ValueIn(cfg, "DialName"), "Provider B");
  EXPECT_EQ(ValueIn(cfg, "NntpDupeType"), "MsgID");
  EXPECT_EQ(ValueIn(cfg, "NntpNewMax"), "100");
}
