// Hostile mails (tests/html/hostile_shapes.h: spans at the integer limits, thousands of
// options and controls, deep nesting, huge attribute values, tens of thousands of header
// lines or MIME parts) fetched by the real program from dovecot and opened one by one by
// a double-click in its received-mail list. After each opening the viewer's window is
// pinged: a window that does not answer within the limit fails the test (the time itself is
// the benchmark's, tools/bench/html-hostile).
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/files.h"
#include "framework/strings.h"
#include "parlox_program.h"
#include "tests/engine_support/peers.h"
#include "tests/engine_support/scratch.h"
#include "tests/guidriver/screen_capture.h"
#include "tests/html/hostile_shapes.h"

using namespace guidriver;

namespace {

// The size of each mail: every shape at this size froze the viewer before it was mended.
constexpr size_t kMailBytes = 400000;
// A window that has not answered after this long is taken as frozen. Generous: on a
// loaded machine each shape takes several times its usual second or two, and the wait for
// input idleness counts in too.
constexpr DWORD kAnswerLimitMs = 60000;

class HostileViewer : public ParloxProgram {
 protected:
  // Double-clicks the entry, waits for its viewer and pings it; the viewer, or nullptr
  // with `failure` saying which step failed.
  HWND OpenAndPing(int index, DWORD& answered_ms, std::string& failure) {
    // The list shows its last entries after a run: the entry comes into view first.
    ::SendMessageW(mails, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    program->WaitForIdle();
    RECT item = ListBoxItemRect(mails, index);
    POINT middle{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    failure = "the main window did not come to the front";
    if (!BringToFront(main)) return nullptr;
    DWORD start = ::GetTickCount();
    ClickClient(mails, middle);
    ClickClient(mails, middle);
    // The viewer shows itself first, then reads the mail: the ping waits for the reading.
    HWND viewer = WaitForTopLevel(program->Id(), "ParloxForm", "Nachricht betrachten", kAnswerLimitMs);
    failure = "no viewer window";
    if (viewer == nullptr) return nullptr;
    failure = "the viewer did not answer within " + std::to_string(kAnswerLimitMs) + " ms";
    // The page is laid out and painted after the lists: pings go on until its window shows.
    do {
      if (!Ping(viewer, start)) return nullptr;
      if (ViewerPageWindow(viewer) == nullptr) ::Sleep(20);
    } while (ViewerPageWindow(viewer) == nullptr && ::GetTickCount() - start < kAnswerLimitMs);
    failure = "the page did not show";
    if (ViewerPageWindow(viewer) == nullptr) return nullptr;
    program->WaitForIdle();
    failure = "the viewer did not answer after its page showed";
    if (!Ping(viewer, start)) return nullptr;
    answered_ms = ::GetTickCount() - start;
    return viewer;
  }
  // Whether the window answers a message before the limit from `start` is up.
  static bool Ping(HWND window, DWORD start) {
    DWORD spent = ::GetTickCount() - start;
    if (spent >= kAnswerLimitMs) return false;
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerLimitMs - spent, &result) != 0;
  }
  void CloseViewer(HWND viewer) {
    ::PostMessageW(viewer, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(viewer); }, kAnswerLimitMs));
  }
  static int ListCount(HWND viewer) {
    HWND list = Child(viewer, "ListBox");
    return list ? static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0)) : -1;
  }
  static int TreeCount(HWND viewer) {
    HWND tree = Child(viewer, "SysTreeView32");
    return tree ? static_cast<int>(::SendMessageW(tree, TVM_GETCOUNT, 0, 0)) : -1;
  }

  TScratch scratch;
};

}  // namespace

TEST_F(HostileViewer, EveryHostileMailOpensAndTheWindowAnswers) {
  std::vector<const hostile::Shape*> shapes;
  std::vector<std::string> messages;
  for (const hostile::Shape& shape : hostile::Shapes()) {
    shapes.push_back(&shape);
    messages.push_back(hostile::Mail(shape.name, kMailBytes));
  }
  Mailbox mailbox{PeerEnv("PARLOX_POP3_USER")};
  mailbox.Fill(messages);
  std::string box = scratch / "hostile.cfg";
  WriteBytes(box, "### Parlox Configuration File ###\r\npop3server=" + PeerAddress("PARLOX_POP3_PORT") + "\r\npop3user=" +
                      PeerEnv("PARLOX_POP3_USER") + "\r\npop3pass=" + PeerEnv("PARLOX_POP3_PASS") +
                      "\r\npop3spool=" + scratch.Path() + "\r\npop3timeout=30\r\npop3keep=1\r\n");
  Start();
  LoadBox(box);
  Press(VK_F7);
  ASSERT_TRUE(WaitUntil([&] { return ListBoxTexts(mails).size() == messages.size(); }, 120000))
      << ListBoxTexts(mails).size() << " of " << messages.size() << " mails fetched";

  for (size_t i = 0; i < shapes.size(); ++i) {
    SCOPED_TRACE(shapes[i]->name);
    DWORD answered_ms = 0;
    std::string failure;
    HWND viewer = OpenAndPing(static_cast<int>(i), answered_ms, failure);
    if (viewer == nullptr) SaveScreenshot(std::string("hostile_viewer_failed_") + shapes[i]->name);
    ASSERT_NE(viewer, nullptr) << failure;
    std::printf("%-17s answered after %lu ms\n", shapes[i]->name, static_cast<unsigned long>(answered_ms));
    // What each shows: the header list, the MIME tree and the page.
    EXPECT_GE(ListCount(viewer), 3);
    std::string name = shapes[i]->name;
    if (name == "header-lines") {
      EXPECT_GT(ListCount(viewer), 5000);
    } else if (name == "mime-parts") {
      EXPECT_GT(TreeCount(viewer), 1000);
    } else if (name == "nested-mime") {
      EXPECT_GT(TreeCount(viewer), 100);
    } else if (!shapes[i]->mail) {
      EXPECT_EQ(TreeCount(viewer), 1);  // text/html alone
    }
    if (name == "span-limits" || name == "select-options" || name == "many-controls" || name == "header-lines" ||
        name == "mime-parts" || name == "nested-mime" || name == "deep-nesting") {
      ::Sleep(500);  // only for the screenshot: the display shows what was painted
      SaveScreenshot("hostile_viewer_" + name);
    }
    CloseViewer(viewer);
  }
}
