/*
 * Drives the Telnet window by mouse and keyboard and reads its terminal back through the caret and
 * the clipboard. Connect comes first: it stores the window handle in `telnet`, which the other
 * methods use to find the terminal. The cursor waits then poll the caret, whose size gives the
 * cell size, and CopyRows turns that size into mouse positions. Input is given again in bounded
 * loops, since other windows may take it.
 */
#include "telnet_window.h"

#include <vector>

#include "tests/guidriver/screen_capture.h"

using namespace guidriver;

namespace {

// Each CR LF ended row without its trailing blanks, followed by "\n".
std::string TrimmedRows(const std::string& text) {
  std::string rows;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(start, end - start);
    // For a row of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0: the whole
    // row goes and just "\n" stays.
    row.erase(row.find_last_not_of(' ') + 1);
    rows += row + "\n";
    start = end + 2;
  }
  return rows;
}

}  // namespace

RECT CaretIn(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  // The empty rectangle has width and height 0, which the cursor waits reject as no caret.
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info) || info.hwndCaret != window) return RECT{};
  return info.rcCaret;
}

HWND FocusOfThread(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

void TelnetWindow::Connect(uint16_t port, const std::function<bool()>& reached) {
  Press('O', {VK_MENU});
  PressKey('T');
  telnet = WaitForTopLevel(program->Id(), "ParloxForm", "Tormhollow Parlox Telnet");
  ASSERT_NE(telnet, nullptr);
  HWND telnet_port = nullptr, connect = nullptr;
  for (HWND b : Children(telnet, "Button")) {
    if (WindowText(b) == "Telnet Port") telnet_port = b;
    if (WindowText(b) == "Connect") connect = b;
  }
  ASSERT_TRUE(telnet_port && connect);
  const std::vector<HWND> edits = Children(telnet, "Edit");
  // The server field comes first, the port field second. A failed ASSERT here returns from Connect
  // only, not from the test that called it.
  ASSERT_EQ(edits.size(), 2u);
  // Another test's window may take a click or the keyboard meanwhile (its own tests bring
  // it to the front too), and a click may come late: the port field is set up again until
  // it is enabled and holds the port.
  const HWND port_field = edits[1];
  const std::string port_text = std::to_string(port);
  const auto ready = [&] { return ::IsWindowEnabled(port_field) && EditText(port_field) == port_text; };
  const DWORD start = ::GetTickCount();
  while (!ready() && ::GetTickCount() - start < 60000) {
    if (!BringToFront(telnet)) continue;
    if (!::IsWindowEnabled(port_field)) {
      ClickClient(telnet_port, POINT{6, 8});
      // The click toggles a check box: without this wait the next pass could click again before
      // the first took effect and undo it.
      WaitUntil([&] { return ::IsWindowEnabled(port_field) != FALSE; }, 3000);
      continue;
    }
    ClickClient(port_field, POINT{10, 8});
    if (!WaitUntil([&] { return FocusOfThread(telnet) == port_field; }, 1000)) continue;
    // Home, then Shift+End, selects the old text so that typing replaces it: 5000 typed after a
    // left-over "23" would give "235000".
    PressKey(VK_HOME);
    PressKey(VK_END, {VK_SHIFT});
    TypeText(port_text);
    WaitUntil(ready, 2000);
  }
  const bool typed = ready();
  if (!typed) SaveScreenshot("telnet-port-not-typed");
  ASSERT_TRUE(typed) << "the port field holds \"" << EditText(port_field) << "\", the focus is on "
                     << FocusOfThread(telnet) << " (the field " << port_field << "), in front "
                     << ::GetForegroundWindow() << " \"" << WindowText(::GetForegroundWindow()) << "\"";
  const auto connected = [&] { return WindowText(telnet).rfind("Telnet : Verbunden zu 127.0.0.1:", 0) == 0; };
  // An empty `reached` tests false, so the caption decides.
  const std::function<bool()> done = reached ? reached : std::function<bool()>(connected);
  // A click another test's window took is given again while the button still offers it.
  for (int attempt = 0; attempt < 5 && !done(); ++attempt) {
    if (!::IsWindowEnabled(connect) || !BringToFront(telnet)) continue;
    ClickClient(connect, POINT{20, 10});
    WaitUntil(done, 5000);
  }
  ASSERT_TRUE(done()) << WindowText(telnet);
}

HWND TelnetWindow::Terminal() const { return Child(telnet, "ParloxControl"); }

bool TelnetWindow::WaitForCursorAt(int col, int row, int* w, int* h) const {
  RECT caret{};
  const bool there = WaitUntil(
      [&] {
        caret = CaretIn(Terminal());
        const int width = caret.right - caret.left, height = caret.bottom - caret.top;
        // Columns and rows count from 1: with an 8 x 16 caret, column 6, row 22 means left 40, top
        // 336.
        return width > 0 && height > 0 && caret.left == (col - 1) * width && caret.top == (row - 1) * height;
      },
      30000);
  if (w) *w = caret.right - caret.left;
  if (h) *h = caret.bottom - caret.top;
  return there;
}

int TelnetWindow::WaitForCursorInColumn(int col, int* w, int* h) const {
  RECT caret{};
  const bool there = WaitUntil(
      [&] {
        caret = CaretIn(Terminal());
        const int width = caret.right - caret.left, height = caret.bottom - caret.top;
        // The height test must stand before the remainder, which would otherwise divide by zero
        // while there is no caret.
        return width > 0 && height > 0 && caret.left == (col - 1) * width && caret.top % height == 0;
      },
      30000);
  if (w) *w = caret.right - caret.left;
  if (h) *h = caret.bottom - caret.top;
  return there ? caret.top / (caret.bottom - caret.top) + 1 : 0;
}

std::string TelnetWindow::CopyRows(int first, int last, int columns, int w, int h) {
  HWND terminal = Terminal();
  // Both ends lie in the middle of a cell: with 8 x 16 cells, column 80 of row 2 gives x 636, y
  // 24.
  POINT from{w / 2, (first - 1) * h + h / 2}, to{(columns - 1) * w + w / 2, (last - 1) * h + h / 2};
  ::ClientToScreen(terminal, &from);
  ::ClientToScreen(terminal, &to);
  // A drag or key another window took for a moment is given again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Emptied first, so that text found afterwards comes from this copy and not an earlier one.
    EmptyTheClipboard();
    if (!BringToFront(telnet)) continue;
    DragMouse(from, to);
    PressKey('C', {VK_CONTROL});
    if (WaitUntil([] { return !ClipboardText().empty(); }, 3000)) return TrimmedRows(ClipboardText());
  }
  return "";
}
