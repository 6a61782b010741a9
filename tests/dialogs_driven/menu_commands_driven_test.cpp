#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialog_program.h"
#include "engine/global_config.h"
#include "framework/files.h"
#include "framework/strings.h"

using namespace guidriver;

namespace {

// A command of the main window's menu: the menu's and the entry's accelerator keys, the
// short-cut (0: none) and the caption of the dialog it opens.
struct TMenuCommand {
  WORD menu;
  WORD entry;
  WORD shortcut;
  const char* caption;
};

const TMenuCommand kCommands[] = {
    {'P', 'O', VK_F5, "Parlox Konfiguration"},
    {'P', 'W', VK_F6, "Exportieren"},
    {'K', 'K', VK_F3, "Konfiguration"},
    {'K', 'B', 0, "Newsgroups bestellen"},
    {'O', 'M', VK_F8, "Mehrere Accounts starten"},
    {'H', 'B', 0, "Informationen"},
};

// What the dialogs may write: the registry's settings and the files of the directories.
struct TStoredState {
  TGlobalConfig settings;
  std::vector<std::string> files;  // name and bytes of each file, in name order

  static TStoredState Of(const std::vector<std::string>& dirs) {
    TStoredState state;
    state.settings.Load();
    for (const std::string& dir : dirs) {
      for (const TSearchRec& file : FindFiles(dir + "*", faAnyFile & ~faDirectory)) {
        if (file.Name == "zizozodu.log") continue;
        state.files.push_back(dir + file.Name + "\n" + ReadBytes(dir + file.Name));
      }
    }
    std::sort(state.files.begin(), state.files.end());
    return state;
  }
  bool SameSettings(const TGlobalConfig& other) const {
    return settings.MaxThreads == other.MaxThreads && settings.EventLog == other.EventLog &&
           settings.DebugLog == other.DebugLog && settings.TimeServer == other.TimeServer &&
           settings.CrosspointDir == other.CrosspointDir && settings.eMail == other.eMail &&
           settings.Realname == other.Realname;
  }
};

}  // namespace

// Every dialog of the main window opens through its menu entry and through its short-cut,
// and closed with Escape it writes nothing: not the box's files, not the box file, not the
// registry.
TEST_F(DialogProgram, EveryDialogOpensFromItsMenuEntryAndShortcutAndEscapeWritesNothing) {
  WriteBox("MENU", {"NntpServer=news.example"}, {"client-mode=J", "client-spool="});
  WriteBytes(prog + "MENU.bl", "!new_groups:240101 120000\r\nde.test \r\nde.misc* \r\n");
  WriteBytes(prog + "MENU.rc", "de.misc 12\r\n");
  StartGui();
  LoadBox(prog + "MENU.cfg");
  const TStoredState before = TStoredState::Of({xp, prog});

  for (const TMenuCommand& command : kCommands) {
    SCOPED_TRACE(command.caption);
    for (bool by_menu : {true, false}) {
      if (!by_menu && command.shortcut == 0) continue;
      if (by_menu) {
        Press(command.menu, {VK_MENU});
        PressKey(command.entry);
      } else {
        Press(command.shortcut);
      }
      HWND dialog = WaitForDialog(command.caption, 10000);
      ASSERT_NE(dialog, nullptr) << (by_menu ? "menu" : "short-cut");
      ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(dialog) && ::IsWindowVisible(dialog); }));
      if (std::string(command.caption) == "Newsgroups bestellen") {
        // Loaded: the root is the list's file.
        HWND tree = Child(dialog, "SysTreeView32");
        ASSERT_TRUE(WaitUntil([&] {
          auto root = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
          return root && TreeItemText(tree, root) == prog + "MENU.bl";
        }));
      }
      if (std::string(command.caption) == "Informationen") {
        bool version = false;
        for (HWND label : Children(dialog, "Static")) {
          if (WindowText(label).rfind("Version ", 0) == 0 && WindowText(label).size() > 8) version = true;
        }
        EXPECT_TRUE(version) << "no version line";
      }
      PressIn(dialog, VK_ESCAPE);
      ASSERT_TRUE(WaitClosed(dialog)) << (by_menu ? "menu" : "short-cut");
    }
  }

  const TStoredState after = TStoredState::Of({xp, prog});
  EXPECT_EQ(after.files, before.files);
  EXPECT_TRUE(before.SameSettings(after.settings));
  CloseGui();
}
