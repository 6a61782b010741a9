// Real input for another process's windows, through the system's input queue (as a
// user's keys and clicks arrive; hooks and key states see them).
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace guidriver {

// Makes `window` the foreground window; false when it does not become so in time.
bool BringToFront(HWND window, DWORD timeout_ms = 2000);

// Presses and releases `key` while the `modifiers` (VK_MENU, VK_CONTROL, VK_SHIFT) are held.
void PressKey(WORD key, std::initializer_list<WORD> modifiers = {});
// A key going down (again: an auto-repeat while it is held) or coming up.
void KeyDown(WORD key);
void KeyUp(WORD key);
// Presses and releases each key in turn.
void PressKeys(std::initializer_list<WORD> keys);

enum class MouseButton { Left, Right };
// Moves the mouse to a point of `window`'s client area and clicks there.
void ClickClient(HWND window, POINT client_point, MouseButton button = MouseButton::Left);
// Clicks at a point of the screen.
void ClickAt(POINT screen_point, MouseButton button = MouseButton::Left);
// Double-clicks the left button at a point of the screen.
void DoubleClickAt(POINT screen_point);
// Presses the left button at `from`, moves in `steps` even steps to `to` and releases it
// there, as a user dragging something; `before_release` runs (if given) while the button
// is still down at `to`.
void DragMouse(POINT from, POINT to, int steps = 10, const std::function<void()>& before_release = nullptr);
// Moves the mouse (as the user would) to a point of the screen, or of `window`'s client area.
void MoveMouseTo(POINT screen_point);
void MoveMouseToClient(HWND window, POINT client_point);
// Moves the display's own pointer to a point of the screen (through xdotool) and waits
// until the cursor stands there; false when it does not in time. While another program
// holds the pointer (its open menu), Wine moves the system's cursor for a move sent as
// input but refuses to move the display's pointer, and the cursor position read back a
// moment later is the display's again: such a move goes through the display.
bool MovePointerOfDisplayTo(POINT screen_point, DWORD timeout_ms = 10000);
// Double-clicks a point of `window`'s client area.
void DoubleClickClient(HWND window, POINT client_point);

// Types text (cp1252) into the focused window, character by character as typed keys.
void TypeText(const std::string& text);

}  // namespace guidriver
