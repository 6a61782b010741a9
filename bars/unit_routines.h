// The command bars' unit-wide state and free routines: the item-control registry, the
// list of live bar windows and the active one, the temporary items of the framework's
// own popups, look-ups from windows to bar objects, text and metric helpers, the menu
// font, the menu sounds, two message pumps and the tracking of the mouse leaving a
// window. Start-up (startup.h) creates the state and shut-down frees it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "bars/bar_types.h"

class TWinControl;
class TCustomForm;

// ---- item-control registry ---------------------------------------------------------

using TdxBarItemControlFactory = TdxBarItemControl* (*)(TdxBarItemLink* link);

struct TdxBarItemControlEntry {
  std::type_index item_class;
  std::string item_class_name;
  TdxBarItemControlFactory create_control;
  bool is_public;
};

// Appends an entry and registers the item class for form resources.
void dxBarRegisterItemControl(std::type_index item_class, const std::string& item_class_name,
                              TdxBarItemControlFactory create_control, bool is_public);
template <class Item>
void dxBarRegisterItemControl(const std::string& name, TdxBarItemControlFactory create_control, bool is_public) {
  dxBarRegisterItemControl(std::type_index(typeid(Item)), name, create_control, is_public);
}
// Removes the first entry of the class (nothing when there is none) and unregisters the
// class from the form resources.
void dxBarUnregisterItemControl(std::type_index item_class);
// The Index-th public entry (from 0), nullptr outside.
const TdxBarItemControlEntry* dxBarGetItemClass(int index);
int dxBarItemClassCount();
// Every entry, in registration order.
const std::vector<TdxBarItemControlEntry>& dxBarItemControlEntries();
// The entry of the item's exact class (a derived class has none), nullptr when none.
const TdxBarItemControlEntry* dxBarItemControlEntryOf(const TdxBarItem& item);

// ---- bar windows and managers ------------------------------------------------------

void dxBarAddBarControl(TCustomdxBarControl* control);
void dxBarRemoveBarControl(TCustomdxBarControl* control);
// Whether the window is in the list of live bar windows.
bool dxBarIsBarControl(const TCustomdxBarControl* control);
int dxBarBarControlCount();
TCustomdxBarControl* dxBarActiveBarControl();
void dxBarSetActiveBarControl(TCustomdxBarControl* control);
// The manager whose owner form is `form`; nullptr when none.
TdxBarManager* dxBarManagerOfForm(const TComponent* form);
void dxBarDesignerModified(TdxBarManager* manager);
// False gives ivNever, true ivAlways.
TdxBarItemVisible dxBarVisibleFromBoolean(bool value);

// ---- temporary items ---------------------------------------------------------------

void dxBarAddTemporaryItem(TdxBarItem* item);
// Called by an item that is freed.
void dxBarRemoveTemporaryItem(TdxBarItem* item);
bool dxBarIsTemporaryItem(const TdxBarItem* item);
// Frees, last first, every temporary item none of whose links has an item control.
void dxBarFreeTemporaryItems();

// ---- windows -----------------------------------------------------------------------

// The framework control of the window or of its nearest ancestor that has one.
TWinControl* dxBarFindControl(HWND wnd);
// Whether `parent` is reached by walking GetParent from `child` (child not counted).
bool dxBarIsParentWindow(HWND parent, HWND child);
// The deepest visible window under a screen point; nullptr when none.
HWND dxBarWindowFromPoint(POINT screen_point);
// The work area of the monitor nearest the point (the desktop's without multi-monitor
// functions).
RECT dxBarGetWorkArea(POINT screen_point);
// Tests replace the work-area source (nullptr restores the system's).
void dxBarSetWorkAreaSource(std::function<RECT(POINT)> source);

// ---- texts, sizes, metrics ---------------------------------------------------------

// Each "&" before the last character removed; of "&&" one remains; a last "&" stays.
std::string dxBarStripAmpersands(const std::string& source);
// Limits an editor width to 20..600.
void ClampItemWidth(int& width);
int dxBarSmallCaptionHeight();
// The physical primary (left) and secondary mouse buttons, swapped buttons considered.
bool dxBarLeftButtonPressed();
bool dxBarRightButtonPressed();

// ---- fonts -------------------------------------------------------------------------

// Replaces `handle` with a new font: the logical font of `font`, with the icon-title
// font's height (never above -11) when `use_system_font`.
void dxBarCreateMenuFont(TFont& font, HFONT& handle, bool use_system_font);
HFONT dxBarCopyFont(HFONT font);

// ---- sounds and pumps --------------------------------------------------------------

enum class TdxBarMenuSound { msMenuPopup = 0, msMenuCommand = 1 };
void PlayMenuSound(TdxBarMenuSound sound);
// Tests watch the sound requests (nullptr stops watching).
void dxBarSetMenuSoundObserver(std::function<void(const char* alias)> observer);
// Fetches and dispatches every waiting mouse message (WM_MOUSEFIRST..WM_MOUSELAST); a
// WM_QUIT met on the way is posted again and ends the pump.
void DispatchPendingMouseMessages();
// The same for WM_PAINT.
void DispatchPendingPaintMessages();
// Tells a form to cancel its modes (a system menu it tracks, its mouse capture) before a
// menu of the bars opens; nothing for none or a form without a window.
void dxBarCancelFormModes(TCustomForm* form);

// ---- mouse leave -------------------------------------------------------------------

bool dxBarIsTrackingMouse(HWND wnd);
void TrackMouseLeave(HWND wnd);
void dxBarStopTrackMouseLeave(HWND wnd);
// Ends the tracking without the WM_MOUSELEAVE (the window goes).
void dxBarCancelTrackMouseLeave(HWND wnd);
// Tests force the 50 ms poll that stands in where TrackMouseEvent is missing.
void dxBarForceMouseLeavePolling(bool force);
bool dxBarHasTrackMouseEvent();

// ---- unit state (start-up and shut-down, startup.h) ----------------------------------

void dxBarUnitInitialize();
void dxBarUnitFinalize();
bool dxBarUnitInitialized();
