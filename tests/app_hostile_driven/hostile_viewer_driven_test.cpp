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
#include <functional>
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
  // with `failure` saying which step failed. With `mouse_away` the mouse leaves for a corner
  // of the screen at once: no move over the page comes while it opens.
  HWND OpenAndPing(int index, DWORD& answered_ms, std::string& failure, bool mouse_away = false) {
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
    if (mouse_away) MoveMouseTo(POINT{::GetSystemMetrics(SM_CXSCREEN) - 2, ::GetSystemMetrics(SM_CYSCREEN) - 2});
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

  // Whether the program has handled what it was sent and its window answers, within
  // `limit_ms` of now.
  bool AnswersWithin(HWND window, DWORD limit_ms, DWORD& spent_ms) {
    DWORD start = ::GetTickCount();
    // The input reaches the program's queue first.
    ::Sleep(30);
    program->WaitForIdle(limit_ms);
    spent_ms = ::GetTickCount() - start;
    DWORD_PTR result = 0;
    bool answered = spent_ms < limit_ms &&
                    ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, limit_ms - spent_ms, &result) != 0;
    spent_ms = ::GetTickCount() - start;
    return answered;
  }
  // The text of the program's tool-tip shown now, "" for none.
  std::string ShownHint() const {
    for (HWND hint : TopLevelWindows(program->Id(), "ParloxHint")) {
      if (::IsWindowVisible(hint)) return WindowText(hint);
    }
    return std::string();
  }
  // The mail server holds the mails and the program has fetched them.
  void Fetch(const std::vector<std::string>& messages) {
    Mailbox mailbox{PeerEnv("PARLOX_POP3_USER")};
    mailbox.Fill(messages);
    std::string box = scratch / "hostile.cfg";
    WriteBytes(box, "### Parlox Configuration File ###\r\npop3server=" + PeerAddress("PARLOX_POP3_PORT") +
                        "\r\npop3user=" + PeerEnv("PARLOX_POP3_USER") + "\r\npop3pass=" + PeerEnv("PARLOX_POP3_PASS") +
                        "\r\npop3spool=" + scratch.Path() + "\r\npop3timeout=30\r\npop3keep=1\r\n");
    Start();
    LoadBox(box);
    Press(VK_F7);
    ASSERT_TRUE(WaitUntil([&] { return ListBoxTexts(mails).size() == messages.size(); }, 120000))
        << ListBoxTexts(mails).size() << " of " << messages.size() << " mails fetched";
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
  ASSERT_NO_FATAL_FAILURE(Fetch(messages));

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

// A long documentation page (5 MB, 20,000 links in long paragraphs and PRE blocks) read as
// a user reads it: the mouse over the page at several points (the first move over it comes
// once it shows), the wheel, a click on the page, Page Down, End, a selection dragged over
// it. After each step the viewer has handled it and answers within a second (a window that
// does not was busy with the step).
TEST_F(HostileViewer, LongPageOfLinksAnswersEveryStep) {
  ASSERT_NO_FATAL_FAILURE(Fetch({hostile::Mail("linked-docs", 5000000)}));
  DWORD answered_ms = 0;
  std::string failure;
  HWND viewer = OpenAndPing(0, answered_ms, failure, true);
  if (viewer == nullptr) SaveScreenshot("linked_docs_failed_open");
  ASSERT_NE(viewer, nullptr) << failure;
  std::printf("opened and answered after %lu ms\n", static_cast<unsigned long>(answered_ms));
  HWND page = ViewerPageWindow(viewer);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(BringToFront(viewer));
  RECT client;
  ::GetClientRect(page, &client);
  ASSERT_GT(client.right, 100);
  ASSERT_GT(client.bottom, 100);
  auto at = [&](int x_percent, int y_percent) {
    return POINT{client.right * x_percent / 100, client.bottom * y_percent / 100};
  };
  constexpr DWORD kStepLimitMs = 1000;
  auto step = [&](const std::string& name, const std::function<void()>& action) {
    action();
    DWORD spent = 0;
    bool answered = AnswersWithin(viewer, kStepLimitMs, spent);
    std::printf("%-24s answered after %lu ms\n", name.c_str(), static_cast<unsigned long>(spent));
    if (!answered) SaveScreenshot("linked_docs_busy_" + name);
    EXPECT_TRUE(answered) << name << ": the viewer did not answer within " << kStepLimitMs << " ms";
    return answered;
  };
  auto wheel = [](int delta) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    input.mi.mouseData = static_cast<DWORD>(delta);
    ::SendInput(1, &input, sizeof(input));
  };
  const int kPoints[][2] = {{50, 50}, {10, 10}, {90, 20}, {30, 70}, {70, 90}, {5, 95}};
  for (const auto& point : kPoints) {
    if (!step("move " + std::to_string(point[0]) + "," + std::to_string(point[1]),
              [&] { MoveMouseToClient(page, at(point[0], point[1])); })) {
      return;
    }
  }
  for (int i = 0; i < 3; ++i) step("wheel down", [&] { wheel(-WHEEL_DELTA); });
  step("move after wheel", [&] { MoveMouseToClient(page, at(40, 60)); });
  step("click on the page", [&] { ClickClient(page, at(60, 40)); });
  for (int i = 0; i < 3; ++i) step("page down", [] { PressKey(VK_NEXT); });
  step("move after page down", [&] { MoveMouseToClient(page, at(20, 30)); });
  step("end", [] { PressKey(VK_END); });
  step("move at the end", [&] { MoveMouseToClient(page, at(45, 45)); });
  step("drag a selection", [&] {
    POINT from = at(5, 20), to = at(80, 80);
    ::ClientToScreen(page, &from);
    ::ClientToScreen(page, &to);
    DragMouse(from, to, 12);
  });
  ::Sleep(300);  // only for the screenshot
  SaveScreenshot("linked_docs_selection");
  step("click a link", [&] {
    // Where the page's tool-tip shows a link's HREF: a link under the mouse.
    for (int y = 5; y < 95; y += 5) {
      for (int x = 5; x < 95; x += 10) {
        MoveMouseToClient(page, at(x, y));
        ::Sleep(30);
        program->WaitForIdle(kStepLimitMs);
        if (ShownHint().rfind("#", 0) == 0) {
          std::printf("clicking the link %s\n", ShownHint().c_str());
          ClickClient(page, at(x, y));
          return;
        }
      }
    }
    ADD_FAILURE() << "no link under the mouse in the last view";
  });
  step("home", [] { PressKey(VK_HOME); });
  ::Sleep(300);  // only for the screenshot: the display shows what was painted
  SaveScreenshot("linked_docs_viewer");
  CloseViewer(viewer);
}
