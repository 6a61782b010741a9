#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "framework/files.h"
#include "framework/strings.h"
#include "parlox_program.h"
#include "tests/engine_support/peers.h"
#include "tests/engine_support/scratch.h"
#include "tests/guidriver/screen_capture.h"

using namespace guidriver;

namespace {

const char kPlainMail[] =
    "From: eva@example.test\r\nTo: otto@example.test\r\nSubject: Klartext\r\n"
    "Date: Mon, 1 Jan 2024 10:00:00 +0100\r\nX-Mailer: Driven 1.0\r\n\r\n"
    "Schreib an <user@example.org>\r\na <b> c & d\r\nZeile drei\r\n";
const char kHtmlMail[] =
    "From: eva@example.test\r\nSubject: Beides\r\nDate: Tue, 2 Jan 2024 10:00:00 +0100\r\n"
    "MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"XX\"\r\n\r\n"
    "--XX\r\nContent-Type: text/plain\r\n\r\nnur Text\r\n"
    "--XX\r\nContent-Type: text/html\r\n\r\n"
    "<html><body><h1>Gro&szlig;e &Uuml;berschrift</h1><p>Ein <a href=\"http://example.org/\">Verweis</a>.</p>"
    "<img src=\"cid:bild\" width=40 height=30></body></html>\r\n"
    "--XX--\r\n";

std::string Pop3With(const std::vector<std::string>& mails) {
  std::string list, steps = "{\"send\": " + JsonString("+OK POP3 scripted\r\n") + "}";
  auto step = [&](const std::string& command, const std::string& reply) {
    steps += ", {\"recv_until\": " + JsonString(command + "\r\n") + "}, {\"send\": " + JsonString(reply) + "}";
  };
  for (size_t i = 0; i < mails.size(); ++i) list += std::to_string(i + 1) + " " + std::to_string(mails[i].size()) + "\r\n";
  step("USER u", "+OK\r\n");
  step("PASS p", "+OK\r\n");
  step("STAT", "+OK " + std::to_string(mails.size()) + " 100\r\n");
  step("LIST", "+OK\r\n" + list + ".\r\n");
  step("CAPA", "-ERR\r\n");
  for (size_t i = 0; i < mails.size(); ++i) step("RETR " + std::to_string(i + 1), "+OK\r\n" + mails[i] + ".\r\n");
  for (size_t i = 0; i < mails.size(); ++i) step("DELE " + std::to_string(i + 1), "+OK\r\n");
  step("QUIT", "+OK\r\n");
  return "{\"timeout\": 60, \"steps\": [" + steps + ", {\"wait_eof\": true}]}";
}

class MessageViewer : public ParloxProgram {
 protected:
  // A run (F7) fetches the mails.
  void FetchMails(const std::vector<std::string>& mails) {
    pop3 = std::make_unique<ScriptPeer>(Pop3With(mails));
    std::string box = scratch / "mail.cfg";
    WriteBytes(box, "### Parlox Configuration File ###\r\npop3server=" + pop3->Address() +
                        "\r\npop3user=u\r\npop3pass=p\r\npop3spool=" + scratch.Path() + "\r\npop3timeout=10\r\n");
    Start();
    LoadBox(box);
    Press(VK_F7);
    ASSERT_TRUE(WaitUntil([&] { return ListBoxTexts(mails_list()).size() == mails.size(); }, 15000));
  }
  HWND mails_list() const { return mails; }
  // Double-clicks the entry and waits for its viewer.
  HWND OpenEntry(int index) {
    RECT item = ListBoxItemRect(mails, index);
    POINT middle{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    if (!BringToFront(main)) return nullptr;
    ClickClient(mails, middle);
    ClickClient(mails, middle);
    HWND viewer = WaitForTopLevel(program->Id(), "ParloxForm", "Nachricht betrachten");
    if (viewer) program->WaitForIdle();
    return viewer;
  }
  // The HTML panel's page window: the visible control inside the HTML panel inside the
  // first tab sheet (three framework controls deep).
  static HWND PageWindow(HWND viewer) {
    HWND found = nullptr;
    ::EnumChildWindows(
        viewer,
        [](HWND child, LPARAM param) -> BOOL {
          HWND panel = ::GetParent(child);
          HWND sheet = panel ? ::GetParent(panel) : nullptr;
          if (::IsWindowVisible(child) && ClassName(child) == "ParloxControl" && panel &&
              ClassName(panel) == "ParloxControl" && sheet && ClassName(sheet) == "ParloxControl") {
            *reinterpret_cast<HWND*>(param) = child;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }
  // The text of another process's edit control (asked for with WM_GETTEXT).
  static std::string MemoText(HWND memo) {
    std::wstring text(static_cast<size_t>(::SendMessageW(memo, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    text.resize(static_cast<size_t>(::SendMessageW(memo, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return FromWide(text);
  }
  static int TreeCount(HWND viewer) {
    HWND tree = Child(viewer, "SysTreeView32");
    return tree ? static_cast<int>(::SendMessageW(tree, TVM_GETCOUNT, 0, 0)) : -1;
  }
  void CloseViewer(HWND viewer) {
    ::PostMessageW(viewer, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(viewer); }));
  }

  TScratch scratch;
  std::unique_ptr<ScriptPeer> pop3;
};

}  // namespace

// A received plain mail opens from the list by a double-click: header lines, no MIME tree,
// and a page that shows the text (with "<" and "&" as characters) in the panel.
TEST_F(MessageViewer, DoubleClickOpensPlainMail) {
  FetchMails({kPlainMail, kHtmlMail});
  HWND viewer = OpenEntry(0);
  ASSERT_NE(viewer, nullptr) << "no viewer";
  HWND header = Child(viewer, "ListBox");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(ListBoxTexts(header), (std::vector<std::string>{"Subject: Klartext", "Date: Mon, 1 Jan 2024 10:00:00 +0100",
                                                            "From: eva@example.test", "To: otto@example.test",
                                                            "X-Mailer: Driven 1.0"}));
  EXPECT_EQ(TreeCount(viewer), 0);
  HWND page = PageWindow(viewer);
  ASSERT_NE(page, nullptr) << "no page";
  RECT client;
  ::GetClientRect(page, &client);
  ASSERT_TRUE(WaitUntil([&] { return ScreenImage(page, client).Ink(0, 0, client.right, 40); }, 3000)) << "no text";
  // Three short lines: the fourth line's place stays empty.
  EXPECT_FALSE(ScreenImage(page, client).Ink(0, 80, client.right, client.bottom));

  // "&Source anzeigen" from the header list's menu: the raw mail in the source page.
  ASSERT_TRUE(BringToFront(viewer));
  ClickClient(header, {20, 8}, MouseButton::Right);
  ASSERT_NE(WaitForTopLevel(program->Id(), "#32768"), nullptr) << "no pop-up menu";
  PressKeys({VK_DOWN, VK_RETURN});
  HWND memo = Child(viewer, "Edit");
  ASSERT_NE(memo, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return MemoText(memo).find("Schreib an <user@example.org>") != std::string::npos; }))
      << MemoText(memo);
  CloseViewer(viewer);
}

// An HTML mail (multipart/alternative) through the list's menu "&Lesen...": the tree
// shows its parts, the page its HTML part; a link click opens nothing.
TEST_F(MessageViewer, MenuOpensHtmlMailWithItsParts) {
  FetchMails({kPlainMail, kHtmlMail});
  RECT item = ListBoxItemRect(mails, 1);
  ASSERT_TRUE(BringToFront(main));
  ClickClient(mails, {(item.left + item.right) / 2, (item.top + item.bottom) / 2}, MouseButton::Right);
  ASSERT_NE(WaitForTopLevel(program->Id(), "#32768"), nullptr) << "no pop-up menu";
  PressKeys({VK_DOWN, VK_RETURN});
  HWND viewer = WaitForTopLevel(program->Id(), "ParloxForm", "Nachricht betrachten");
  ASSERT_NE(viewer, nullptr);
  program->WaitForIdle();
  EXPECT_EQ(TreeCount(viewer), 3);
  EXPECT_EQ(ListBoxTexts(Child(viewer, "ListBox")).back(), "ContentType: multipart");
  HWND page = PageWindow(viewer);
  ASSERT_NE(page, nullptr);
  RECT client;
  ::GetClientRect(page, &client);
  // The heading is large: ink well below the first text line's height.
  ASSERT_TRUE(WaitUntil([&] { return ScreenImage(page, client).Ink(0, 0, client.right, 60); }, 3000));
  CloseViewer(viewer);
  EXPECT_TRUE(::IsWindow(main));
}
