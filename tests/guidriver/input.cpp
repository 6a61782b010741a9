/*
 * Builds lists of INPUT records for keys, buttons and pointer moves and injects them with
 * SendInput. The small builders make single events, the public functions put them in order, and
 * Send delivers a list and then pauses. Client coordinates are turned into screen coordinates
 * first, and screen points are scaled to the absolute range that mouse events use. Keyboard input
 * goes to whichever window has the focus, so a caller normally brings its target to the front
 * first. One function moves the X display's pointer through an outside program instead.
 */
#include "input.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/strings.h"

#include "window_search.h"

namespace guidriver {

namespace {
INPUT KeyInput(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  // The scan code goes along with the virtual key for targets that read it from the message.
  input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

INPUT MouseInput(DWORD flags, LONG x = 0, LONG y = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = x;
  input.mi.dy = y;
  input.mi.dwFlags = flags;
  return input;
}

// A single SendInput call keeps the events of a list together: the user's or another program's
// input cannot get in between them.
void Send(std::vector<INPUT>& inputs) {
  ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  // Let the target's thread take the input before the caller looks at the result.
  ::Sleep(30);
}
}  // namespace

bool BringToFront(HWND window, DWORD timeout_ms) {
  return WaitUntil(
      [&] {
        // Checked before asking, so success is reported only once the window really is in front.
        // The request is repeated on each poll because the system may refuse it or carry it out
        // later.
        if (::GetForegroundWindow() == window) return true;
        ::SetForegroundWindow(window);
        return false;
      },
      timeout_ms);
}

void PressKey(WORD key, std::initializer_list<WORD> modifiers) {
  std::vector<INPUT> inputs;
  for (WORD modifier : modifiers) inputs.push_back(KeyInput(modifier, false));
  inputs.push_back(KeyInput(key, false));
  inputs.push_back(KeyInput(key, true));
  // Modifiers come up in reverse order, with the key nested inside them: for Ctrl and Shift with
  // A, the events are Ctrl down, Shift down, A down, A up, Shift up, Ctrl up.
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) inputs.push_back(KeyInput(*it, true));
  Send(inputs);
}

// The key stays down for the whole system until KeyUp is called for it.
void KeyDown(WORD key) {
  std::vector<INPUT> inputs{KeyInput(key, false)};
  Send(inputs);
}

void KeyUp(WORD key) {
  std::vector<INPUT> inputs{KeyInput(key, true)};
  Send(inputs);
}

void PressKeys(std::initializer_list<WORD> keys) {
  for (WORD key : keys) PressKey(key);
}

static INPUT AbsoluteMove(POINT p) {
  int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
  // Absolute coordinates run from 0 to 65535 across the primary screen, so the last pixel maps to
  // the end of the range. On a screen 1920 wide, x = 1919 gives 65535 and x = 960 gives 32785.
  LONG x = ::MulDiv(p.x, 65535, width - 1), y = ::MulDiv(p.y, 65535, height - 1);
  return MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, x, y);
}

// A button going down or up at a point of the screen. The event carries its point: a
// pointer report the display sends late (of an earlier position, on a busy machine) can
// move the system's cursor after our move, and a bare button event would land there.
static INPUT ButtonAt(POINT p, DWORD flags) {
  INPUT input = AbsoluteMove(p);
  input.mi.dwFlags |= flags;
  return input;
}

void MoveMouseTo(POINT screen_point) {
  std::vector<INPUT> inputs{AbsoluteMove(screen_point)};
  Send(inputs);
}

void MoveMouseToClient(HWND window, POINT client_point) {
  ::ClientToScreen(window, &client_point);
  MoveMouseTo(client_point);
}

bool MovePointerOfDisplayTo(POINT p, DWORD timeout_ms) {
  const char* display = std::getenv("DISPLAY");
  // Without an X display there is no such pointer to move.
  if (display == nullptr) return false;
  std::string command = "/bin/sh -c \"DISPLAY=" + std::string(display) + " xdotool mousemove " + std::to_string(p.x) +
                        " " + std::to_string(p.y) + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // The handle of a host program may end before the program does: the cursor tells.
  return WaitUntil(
      [&] {
        // Both coordinates must match exactly; a point the pointer cannot reach ends in a timeout
        // and false.
        POINT at;
        return ::GetCursorPos(&at) && at.x == p.x && at.y == p.y;
      },
      timeout_ms);
}

void ClickClient(HWND window, POINT client_point, MouseButton button) {
  POINT p = client_point;
  ::ClientToScreen(window, &p);
  ClickAt(p, button);
}

void ClickAt(POINT p, MouseButton button) {
  DWORD down = button == MouseButton::Left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN;
  DWORD up = button == MouseButton::Left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP;
  std::vector<INPUT> inputs{AbsoluteMove(p), ButtonAt(p, down), ButtonAt(p, up)};
  Send(inputs);
}

void DoubleClickAt(POINT screen_point) {
  // Both clicks go out in one list at the same point, so they fall within the system's
  // double-click time and distance.
  std::vector<INPUT> inputs{AbsoluteMove(screen_point), ButtonAt(screen_point, MOUSEEVENTF_LEFTDOWN),
                            ButtonAt(screen_point, MOUSEEVENTF_LEFTUP), ButtonAt(screen_point, MOUSEEVENTF_LEFTDOWN),
                            ButtonAt(screen_point, MOUSEEVENTF_LEFTUP)};
  Send(inputs);
}

void DragMouse(POINT from, POINT to, int steps, const std::function<void()>& before_release) {
  std::vector<INPUT> press{AbsoluteMove(from), ButtonAt(from, MOUSEEVENTF_LEFTDOWN)};
  // Sent apart from the moves, so the target has time to take the press and start its drag before
  // the pointer leaves `from`.
  Send(press);
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing keeps rounding errors from adding up and ends exactly on `to`: a
    // distance of 25 in 10 steps gives 2, 5, 7 and so on up to 25.
    POINT p{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
    std::vector<INPUT> move{AbsoluteMove(p)};
    Send(move);
  }
  // What runs before the release may have moved the mouse: then it is released there.
  std::vector<INPUT> release{before_release ? MouseInput(MOUSEEVENTF_LEFTUP) : ButtonAt(to, MOUSEEVENTF_LEFTUP)};
  // Runs after the last move has been sent and its pause is over. The release prepared above then
  // carries no position, so it takes effect wherever the pointer is by now.
  if (before_release) before_release();
  Send(release);
}

void DoubleClickClient(HWND window, POINT client_point) {
  POINT p = client_point;
  ::ClientToScreen(window, &p);
  DoubleClickAt(p);
}

void TypeText(const std::string& text) {
  std::vector<INPUT> inputs;
  for (wchar_t c : ToWide(text)) {
    for (bool up : {false, true}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      // With KEYEVENTF_UNICODE the scan code field carries the character itself and the virtual
      // key stays 0, so the result does not depend on the keyboard layout.
      input.ki.wScan = c;
      input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
      inputs.push_back(input);
    }
  }
  if (!inputs.empty()) Send(inputs);
}

}  // namespace guidriver
