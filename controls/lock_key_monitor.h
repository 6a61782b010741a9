// Lock-key monitoring for the status bar's lock panels (Caps Lock, Num Lock, Scroll Lock):
// a keyboard hook on the GUI thread that repaints them when a lock key goes down, and the
// optional keyboard-monitor library, which tells a window about lock keys by message.
#pragma once

#include <windows.h>

#include <string>

class TdfsStatusPanel;

// Posted to a status bar to repaint its lock panels (after the application was switched).
constexpr UINT WM_REFRESHLOCKPANELS = WM_APP + 230;

// The hook is installed with the first panel and removed with the last.
void RegisterLockPanelWithHook(TdfsStatusPanel* panel);
void DeregisterLockPanelFromHook(TdfsStatusPanel* panel);
bool LockKeyboardHookInstalled();
int LockPanelsOnHook();
// The next key event repaints every panel on the hook.
void RequestLockPanelRefresh();

// The keyboard-monitor library: its file name (initially "DFSKbMon.dll"), loaded on
// demand. A library without the entry points loads, but registers nothing.
extern std::string MonitorDLLName;
bool LoadMonitorDLL();
void UnloadMonitorDLL();
bool MonitorDLLLoaded();
// The number of the message the library will send the window; 0 when it cannot register.
UINT RegisterMonitorWindow(HWND window);
void DeregisterMonitorWindow(HWND window);
