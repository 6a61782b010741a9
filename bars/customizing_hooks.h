// Where the customizing part of the command bars plugs in: the tool-bars popup, the
// Customize dialog and the quick-customizing window of a bar's more-buttons mark. Until
// that part installs its functions here, these commands do nothing.
#pragma once

#include <windows.h>

#include <functional>

class TdxBarControl;
class TdxBarManager;

struct TdxBarCustomizingHooks {
  // The popup listing the manager's tool bars, at a screen point.
  std::function<void(TdxBarManager* manager, POINT screen_point)> show_toolbars_popup;
  // The Customize dialog of the manager.
  std::function<void(TdxBarManager* manager)> customize;
  // Opens the quick-customizing window of a bar at the mark's screen rectangle; false
  // when none opened.
  std::function<bool(TdxBarControl* bar_window, RECT mark_screen_rect)> open_quick_customizing;
  // Closes it again.
  std::function<void(TdxBarControl* bar_window)> close_quick_customizing;
};

TdxBarCustomizingHooks& dxBarCustomizingHooks();
