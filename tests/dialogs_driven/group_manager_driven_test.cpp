#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <string>
#include <vector>

#include "dialog_program.h"
#include "framework/lists.h"
#include "framework/strings.h"

using namespace guidriver;

namespace {

// The groups the batch run chose, from its log.
std::vector<std::string> ChosenGroups(const std::vector<std::string>& log) {
  std::vector<std::string> groups;
  const std::string prefix = "W\xe4hle Gruppe ";
  for (const std::string& line : log) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::string group = line.substr(prefix.size());
    group = group.substr(0, group.find(' '));
    if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
  }
  std::sort(groups.begin(), groups.end());
  return groups;
}

// Presses a key in the tree and waits until the item with the text is selected.
bool KeyTo(HWND tree, WORD key, const std::string& text) {
  PressKey(key);
  return WaitUntil([&] { return TreeItemText(tree, TreeSelection(tree)) == text; });
}

// Types the start of an item's text into the tree (its incremental search) and waits
// until that item is selected.
bool SelectByTyping(HWND tree, const std::string& text) {
  TypeText(text);
  return WaitUntil([&] { return TreeItemText(tree, TreeSelection(tree)) == text; });
}

// A listening socket that takes connections and never answers.
class SilentServer {
 public:
  SilentServer() {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::inet_addr("127.0.0.1");
    ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(socket_, 4);
    int length = sizeof address;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~SilentServer() {
    ::closesocket(socket_);
    ::WSACleanup();
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  int port_ = 0;
};

}  // namespace

// The server's whole list (tens of thousands of groups) is listed by a batch run; the
// newsgroup manager shows it as a tree, two groups are ticked, one by a double-click and
// one by the pop-up menu; the next batch run fetches exactly those two groups.
TEST_F(DialogProgram, NewsgroupsOrderedInTheManagerAreFetched) {
  WriteBox("NEWS", {"NntpServer=" + PeerAddress("PARLOX_NNTP_PORT"), "NntpPosting=disabled"}, {});
  ASSERT_TRUE(Run("NEWS"));
  const std::string bl = prog + "NEWS.bl";
  TStringList groups;
  groups.LoadFromFile(bl);
  ASSERT_GT(groups.Count(), 30000) << LiveLog();
  ASSERT_EQ(groups[0].compare(0, 12, "!new_groups:"), 0);

  StartGui();
  LoadBox(prog + "NEWS.cfg");
  Press('K', {VK_MENU});
  PressKey('B');
  HWND manager = nullptr;
  HWND tree = nullptr;
  // Loaded: the root (the list's file) is expanded and shows the hierarchies.
  HTREEITEM root = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        manager = WaitForDialog("Newsgroups bestellen", 100);
        tree = manager ? Child(manager, "SysTreeView32") : nullptr;
        root = tree ? reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)) : nullptr;
        return root && (::SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(root), TVIS_EXPANDED) &
                        TVIS_EXPANDED);
      },
      20000));
  EXPECT_EQ(TreeItemText(tree, root), bl);
  EXPECT_GT(::SendMessageW(tree, TVM_GETCOUNT, 0, 0), 10);
  ASSERT_TRUE(BringToFront(manager));
  MoveMouseTo(POINT{0, 0});  // the pop-up menu then works on the selected group
  PressKey(VK_HOME);
  ASSERT_TRUE(SelectByTyping(tree, "local.*"));
  HTREEITEM local = TreeSelection(tree);
  PressKey(VK_RIGHT);
  ASSERT_TRUE(WaitUntil([&] { return ::SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(local), TVIS_EXPANDED) & TVIS_EXPANDED; }));
  ASSERT_TRUE(KeyTo(tree, VK_DOWN, "local.empty"));
  ASSERT_TRUE(KeyTo(tree, VK_DOWN, "local.misc"));
  HTREEITEM misc = TreeSelection(tree);
  RECT r = TreeItemRect(tree, misc);
  DoubleClickClient(tree, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  ASSERT_TRUE(WaitUntil([&] { return TreeItemStateImage(tree, misc) == 2; }));
  MoveMouseTo(POINT{0, 0});
  ASSERT_TRUE(KeyTo(tree, VK_DOWN, "local.moderated"));
  ASSERT_TRUE(KeyTo(tree, VK_DOWN, "local.test"));
  HTREEITEM test = TreeSelection(tree);
  PressKey(VK_APPS);  // the pop-up menu works on the selected group: the mouse is elsewhere
  ASSERT_TRUE(WaitUntil([&] { return !TopLevelWindows(program->Id(), "#32768").empty(); })) << "no pop-up menu";
  PressKeys({VK_DOWN, VK_RETURN});  // "an/abbestellen"
  ASSERT_TRUE(WaitUntil([&] { return TreeItemStateImage(tree, test) == 2; }));
  HWND ok = ChildWithText(manager, "Button", "OK");
  ASSERT_NE(ok, nullptr);
  ClickClient(ok, Centre(ok));
  ASSERT_TRUE(WaitClosed(manager, 10000));
  EXPECT_EQ(ReadBytes(prog + "NEWS.rc"), "local.misc -20\r\nlocal.test -20\r\n");
  const std::string bl_text = ReadBytes(bl);
  EXPECT_EQ(bl_text.compare(0, 12, "!new_groups:"), 0);  // the next run lists only new groups
  EXPECT_NE(bl_text.find("\r\nlocal.misc*\r\n"), std::string::npos);
  EXPECT_NE(bl_text.find("\r\nlocal.test*\r\n"), std::string::npos);
  EXPECT_NE(bl_text.find("\r\nlocal.empty\r\n"), std::string::npos);
  CloseGui();

  ASSERT_TRUE(Run("NEWS"));
  EXPECT_EQ(ChosenGroups(Log()), (std::vector<std::string>{"local.misc", "local.test"})) << LiveLog();
  std::string news;
  for (const std::string& name : Spool("m*.msg")) news += ReadBytes(spool + name);
  EXPECT_NE(news.find("Subject: Seed article 1"), std::string::npos);
  EXPECT_NE(news.find("Subject: Crosspost"), std::string::npos);
}

// While a run is active (its POP3 server never answers) "News bestellen..." opens
// nothing; once the run is over it opens the manager.
TEST_F(DialogProgram, TheNewsgroupManagerDoesNotOpenDuringARun) {
  SilentServer silent;
  WriteBox("SLOW", {"Pop3Server=" + silent.Address(), "Pop3Timeout=3"}, {});
  WriteBytes(prog + "SLOW.bl", "!new_groups:240101 120000\r\nlocal.test \r\n");
  StartGui();
  LoadBox(prog + "SLOW.cfg");
  Press(VK_F7);
  ASSERT_TRUE(WaitUntil([&] { return SessionsShown(); }));
  Press('K', {VK_MENU});
  PressKey('B');
  EXPECT_EQ(WaitForDialog("Newsgroups bestellen", 1500), nullptr);
  PressKeys({VK_ESCAPE, VK_ESCAPE});
  ASSERT_TRUE(WaitUntil([&] { return RunEnded(); }, 20000)) << LiveLog();
  // The buttons come back as the run's last step: the command is tried until it opens.
  HWND manager = nullptr;
  for (int attempt = 0; attempt < 10 && !manager; ++attempt) {
    Press('K', {VK_MENU});
    PressKey('B');
    manager = WaitForDialog("Newsgroups bestellen", 500);
    if (!manager) PressKeys({VK_ESCAPE, VK_ESCAPE});
  }
  ASSERT_NE(manager, nullptr);
  PressIn(manager, VK_ESCAPE);
  ASSERT_TRUE(WaitClosed(manager));
  CloseGui();
}
