// Finding the windows of another process by class and caption, and waiting for them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace guidriver {

// Polls `done` until it holds or `timeout_ms` has passed; true when it holds.
bool WaitUntil(const std::function<bool()>& done, DWORD timeout_ms = 5000);

std::string ClassName(HWND window);
// The window's text as the program's 8-bit text (code page 1252).
std::string WindowText(HWND window);

// Visible top-level windows of process `process_id` whose class is `class_name` (any
// class when empty) and whose caption begins with `caption_prefix`.
std::vector<HWND> TopLevelWindows(DWORD process_id, const std::string& class_name,
                                  const std::string& caption_prefix = "");
// The first such window, waiting for it; nullptr when none appears in time.
HWND WaitForTopLevel(DWORD process_id, const std::string& class_name, const std::string& caption_prefix = "",
                     DWORD timeout_ms = 5000);

// A system dialog of a process (a message box, a file dialog) and its labels' texts.
struct SystemDialog {
  HWND window = nullptr;
  std::string text;  // the non-empty static texts, joined by "\n"
};
// The first system dialog ("#32770") the process shows, waiting for it; no window when
// none appears in time.
SystemDialog WaitForSystemDialog(DWORD process_id, DWORD timeout_ms = 5000);

// Child windows (all levels) of `parent` with the class `class_name`, in Z order.
std::vector<HWND> Children(HWND parent, const std::string& class_name);
// The `index`th such child; nullptr when there are fewer.
HWND Child(HWND parent, const std::string& class_name, size_t index = 0);
// The first such child whose text is `text`; nullptr when there is none.
HWND ChildWithText(HWND parent, const std::string& class_name, const std::string& text);

// The window's rectangle in screen coordinates.
RECT WindowRect(HWND window);
POINT CentreOf(const RECT& r);

}  // namespace guidriver
