// Where the customizing part of the command bars plugs in: the tool-bars popup, the
// Customize dialog and the quick-customizing window of a bar's more-buttons mark. Until
// that part installs its functions here, these commands do nothing.
#pragma once

#include <windows.h>

#include <functional>

class TdxBar;
class TdxBarControl;
class TdxBarItem;
class TCustomdxBarControl;
class TdxBarItemControl;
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
  // The Customize dialog's window (message boxes while customizing belong to it).
  std::function<HWND()> customizing_dialog;
  // A manager is being destroyed: customizing ends and the layout is stored.
  std::function<void(TdxBarManager* manager)> manager_destroying;
  // A bar's caption or visibility changed (the Customize dialog's row follows).
  std::function<void(TdxBar* bar)> refresh_bar;
  // An item left its manager (the Customize dialog's commands list forgets it).
  std::function<void(TdxBarItem* item)> item_removed;
  // An item changed how it shows (the commands list repaints), or was created or took
  // another category (its category and row are selected).
  std::function<void(TdxBarItem* item)> item_changed;
  std::function<void(TdxBarItem* item)> item_category_changed;
  // The manager's Help button settings changed.
  std::function<void(TdxBarManager* manager)> help_button_changed;
  // The manager's display options or its style changed (the Options page follows).
  std::function<void(TdxBarManager* manager)> options_changed;
  std::function<void(TdxBarManager* manager)> style_changed;
  // In customizing mode: a press in a bar window (selects the control under it, none
  // beside the controls, and arms a drag), and a right click on a control (the
  // customizing popup); true when handled.
  std::function<bool(TCustomdxBarControl* window, TdxBarItemControl* control, POINT client_point)> customizing_press;
  std::function<bool(TCustomdxBarControl* window, TdxBarItemControl* control, POINT screen_point)> customizing_right_click;
  // The frame of the customizing selection around a control that was just drawn.
  std::function<void(TCustomdxBarControl* window, TdxBarItemControl* control, HDC dc)> draw_customizing_frame;
};

TdxBarCustomizingHooks& dxBarCustomizingHooks();
