// Real input for another process's windows, through the system's input queue (as a
// user's keys and clicks arrive; hooks and key states see them).
#pragma once

#include <windows.h>

#include <initializer_list>

namespace guidriver {

// Makes `window` the foreground window; false when it does not become so in time.
bool BringToFront(HWND window, DWORD timeout_ms = 2000);

// Presses and releases `key` while the `modifiers` (VK_MENU, VK_CONTROL, VK_SHIFT) are held.
void PressKey(WORD key, std::initializer_list<WORD> modifiers = {});
// Presses and releases each key in turn.
void PressKeys(std::initializer_list<WORD> keys);

enum class MouseButton { Left, Right };
// Moves the mouse to a point of `window`'s client area and clicks there.
void ClickClient(HWND window, POINT client_point, MouseButton button = MouseButton::Left);
// Moves the mouse (as the user would) to a point of the screen, or of `window`'s client area.
void MoveMouseTo(POINT screen_point);
void MoveMouseToClient(HWND window, POINT client_point);

}  // namespace guidriver
