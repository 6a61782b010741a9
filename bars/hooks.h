// The thread's keyboard, mouse and window-procedure hooks of the command bars: menu keys
// (Alt, F10, Esc, the Apps key, Shift+F10), item shortcuts and accelerator letters,
// clicks outside an open menu, and the owner forms' own messages reach the bars through
// them. The first manager installs them, the last removes them.
#pragma once

#include <windows.h>

#include "bars/bar_types.h"

class TCustomForm;

// Installs each hook that is not installed yet / removes the window, mouse and keyboard
// hooks in that order.
void dxBarInstallHooks();
void dxBarRemoveHooks();
// How many of the three hooks are installed (tests).
int dxBarInstalledHookCount();

// The mouse hook is handling a message (closing the active chain on an outside press):
// the message's button is not in the queue's key state yet.
bool dxBarMouseHookHandling();

// Key flags kept for the keyboard hook.
// A bar window holds one of its window buttons pressed with the mouse: keys are dropped.
void dxBarSetBarButtonHeld(bool value);
// Keeps that flag set while it lives, or until End.
class TdxBarButtonHeldScope {
 public:
  TdxBarButtonHeldScope() { dxBarSetBarButtonHeld(true); }
  ~TdxBarButtonHeldScope() { End(); }
  TdxBarButtonHeldScope(const TdxBarButtonHeldScope&) = delete;
  TdxBarButtonHeldScope& operator=(const TdxBarButtonHeldScope&) = delete;
  void End() {
    if (held_) dxBarSetBarButtonHeld(false);
    held_ = false;
  }

 private:
  bool held_ = true;
};
// An in-place editor calls the keyboard procedure itself: the next hook is not called.
void dxBarSetKeyboardDirectCall(bool value);

// The keyboard and mouse procedures, also for an in-place editor's direct call; a
// non-zero result swallows the key or the mouse message.
LRESULT dxBarKeyboardProcedure(int code, WPARAM key, LPARAM key_data);
LRESULT dxBarMouseProcedure(int code, WPARAM message, MOUSEHOOKSTRUCT* record);
// A system key an in-place editor did not keep (its menu chain is closed already): the
// manager's menu keys and shortcuts, called directly; Alt counts as pressed. True when
// the key was used.
bool dxBarEditorMenuKey(WPARAM key, LPARAM key_data);

// The owner form's handler, driven by the window hook.
void dxBarFormMessage(TdxBarManager* manager, UINT message, WPARAM wparam, LPARAM lparam);
// The manager whose keys a key press reaches (the active form's, or the main form's).
TdxBarManager* dxBarKeyManager();
// Keeps every floating bar of the manager on the work area of the form's monitor.
void dxBarKeepFloatingBarsOnScreen(TdxBarManager* manager);
// The manager's visible floating bars are put in front again (above their form), once the
// messages pending now have been handled.
void dxBarRaiseFloatingBarsLater(TdxBarManager* manager);
