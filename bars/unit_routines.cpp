/*
 * Holds the state the bar windows, items and managers share, and the free routines that work on
 * it. The state is one function-local object, so the registry and the lists can be filled before
 * the start-up routine runs; start-up adds the optional system functions and the checker brush,
 * and shut-down takes these down in a fixed order. Where a system function is absent, its callers
 * fall back: the work area comes from the desktop, and mouse leaving is found by a timer that
 * compares the window under the cursor with the polled one. The lists hold plain pointers, so
 * objects must remove themselves before they go.
 */
#include "bars/unit_routines.h"

#include <mmsystem.h>

#include <algorithm>

#include "bars/drawing.h"
#include "bars/items.h"
#include "bars/manager.h"
#include "framework/application.h"
#include "framework/form.h"
#include "framework/form_reader_registry.h"
#include "framework/handles.h"
#include "framework/wincontrol.h"

void RegisterBarItemClassForStreaming(const std::string& name);

namespace {

using TrackMouseEventProc = BOOL(WINAPI*)(LPTRACKMOUSEEVENT);
using MonitorFromPointProc = HMONITOR(WINAPI*)(POINT, DWORD);
using GetMonitorInfoProc = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);

// The function pointers are valid only while user32 is held. At most one window is polled at a
// time, and polled_window and poll_timer are set and cleared together.
struct UnitState {
  bool initialized = false;
  std::vector<TdxBarItemControlEntry> registry;
  std::vector<TCustomdxBarControl*> bar_controls;
  TCustomdxBarControl* active_bar_control = nullptr;
  std::vector<TdxBarItem*> temporary_items;
  ModuleHandle user32;
  TrackMouseEventProc track_mouse_event = nullptr;
  MonitorFromPointProc monitor_from_point = nullptr;
  GetMonitorInfoProc get_monitor_info = nullptr;
  bool force_polling = false;
  HWND polled_window = nullptr;
  UINT_PTR poll_timer = 0;
  std::function<RECT(POINT)> work_area_source;
  std::function<void(const char*)> sound_observer;
};

// Constructed on the first call, so a registration made during static initialization finds it
// ready.
UnitState& State() {
  static UnitState state;
  return state;
}

// Indexed by the value of TdxBarMenuSound, so the order must match that enum.
const char* const kMenuSounds[] = {"MenuPopup", "MenuCommand"};

// The one place that chooses between the system's tracking and the poll: nullptr means poll. Every
// tracking routine asks here, so forcing the poll switches them all together.
TrackMouseEventProc TrackMouseEventFunction() {
  UnitState& s = State();
  return s.force_polling ? nullptr : s.track_mouse_event;
}

// Runs from the message loop, as the timer has no window. Once the cursor is over another window,
// a child of the polled one included, the stop routine kills the timer and sends WM_MOUSELEAVE.
void CALLBACK MouseLeavePollTick(HWND, UINT, UINT_PTR, DWORD) {
  ExceptionBarrier(nullptr, [] {
    UnitState& s = State();
    if (!s.polled_window) return;
    POINT cursor;
    ::GetCursorPos(&cursor);
    if (dxBarWindowFromPoint(cursor) != s.polled_window) dxBarStopTrackMouseLeave(s.polled_window);
  });
}

// Dispatches the waiting messages of a range; false when WM_QUIT ended the pump.
void DispatchPending(UINT first, UINT last) {
  // A WM_PAINT stays pending until its window validates the update region, so paint handlers must
  // do that for the loop to end.
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, first, last, PM_REMOVE)) {
    // PeekMessage hands out WM_QUIT whatever the range asked for. Posting it again with the same
    // exit code lets the outer loop see it and end too.
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    ::DispatchMessageW(&msg);
  }
}

}  // namespace

// ---- unit state ----------------------------------------------------------------------

void dxBarUnitInitialize() {
  UnitState& s = State();
  if (s.initialized) return;
  // Looked up at run time so that a system without these functions still loads the program; a name
  // not found leaves nullptr, which selects the fallback.
  s.user32.reset(::LoadLibraryA("USER32"));
  if (s.user32) {
    s.track_mouse_event = reinterpret_cast<TrackMouseEventProc>(
        reinterpret_cast<void*>(::GetProcAddress(s.user32.get(), "TrackMouseEvent")));
    s.monitor_from_point = reinterpret_cast<MonitorFromPointProc>(
        reinterpret_cast<void*>(::GetProcAddress(s.user32.get(), "MonitorFromPoint")));
    s.get_monitor_info = reinterpret_cast<GetMonitorInfoProc>(
        reinterpret_cast<void*>(::GetProcAddress(s.user32.get(), "GetMonitorInfoA")));
  }
  CreateCheckerBrush();
  s.initialized = true;
}

// Managers go first, while the registry and the lists their objects use on the way out are still
// filled. The function pointers are cleared before the module that backs them is released. The
// work-area source, the sound observer and the forced poll are kept. A second call does nothing,
// and the unit can be initialized again afterwards.
void dxBarUnitFinalize() {
  UnitState& s = State();
  if (!s.initialized) return;
  TdxBarManagerList::FreeAll();
  // Unregisters in reverse order of registration, reading the names from the entries, so the
  // registry is cleared only after the loop.
  for (auto it = s.registry.rbegin(); it != s.registry.rend(); ++it) {
    TClassRegistry::Get().Unregister(it->item_class_name);
  }
  s.registry.clear();
  s.bar_controls.clear();
  s.active_bar_control = nullptr;
  if (s.poll_timer) ::KillTimer(nullptr, s.poll_timer);
  s.poll_timer = 0;
  s.polled_window = nullptr;
  DeleteCheckerBrush();
  // Only forgets the pointers; no item is deleted here.
  s.temporary_items.clear();
  s.track_mouse_event = nullptr;
  s.monitor_from_point = nullptr;
  s.get_monitor_info = nullptr;
  s.user32.reset();
  s.initialized = false;
}

bool dxBarUnitInitialized() { return State().initialized; }

// ---- registry ------------------------------------------------------------------------

void dxBarRegisterItemControl(std::type_index item_class, const std::string& item_class_name,
                              TdxBarItemControlFactory create_control, bool is_public) {
  State().registry.push_back({item_class, item_class_name, create_control, is_public});
  RegisterBarItemClassForStreaming(item_class_name);
}

void dxBarUnregisterItemControl(std::type_index item_class) {
  auto& registry = State().registry;
  auto it = std::find_if(registry.begin(), registry.end(),
                         [&](const TdxBarItemControlEntry& e) { return e.item_class == item_class; });
  if (it == registry.end()) return;
  TClassRegistry::Get().Unregister(it->item_class_name);
  registry.erase(it);
}

// The index counts public entries alone. With entries private, public, public, index 1 skips the
// first, drops to 0 at the second and returns the third. The pointer leads into the registry's
// vector, so a later registration or removal can invalidate it.
const TdxBarItemControlEntry* dxBarGetItemClass(int index) {
  if (index < 0) return nullptr;
  for (const TdxBarItemControlEntry& entry : State().registry) {
    if (!entry.is_public) continue;
    if (index-- == 0) return &entry;
  }
  return nullptr;
}

int dxBarItemClassCount() {
  const auto& registry = State().registry;
  return static_cast<int>(std::count_if(registry.begin(), registry.end(),
                                        [](const TdxBarItemControlEntry& e) { return e.is_public; }));
}

const std::vector<TdxBarItemControlEntry>& dxBarItemControlEntries() { return State().registry; }

// typeid on the reference gives the object's run-time class, which is compared for equality; when
// a class is registered twice, the earlier entry wins.
const TdxBarItemControlEntry* dxBarItemControlEntryOf(const TdxBarItem& item) {
  std::type_index type(typeid(item));
  for (const TdxBarItemControlEntry& entry : State().registry) {
    if (entry.item_class == type) return &entry;
  }
  return nullptr;
}

// ---- bar windows and managers --------------------------------------------------------

void dxBarAddBarControl(TCustomdxBarControl* control) { State().bar_controls.push_back(control); }

// Also clears the active bar when it is the one removed, so the active pointer does not outlive
// its entry. A control that is not listed is no error.
void dxBarRemoveBarControl(TCustomdxBarControl* control) {
  auto& list = State().bar_controls;
  list.erase(std::remove(list.begin(), list.end(), control), list.end());
  if (State().active_bar_control == control) State().active_bar_control = nullptr;
}

// Compares addresses without touching the object, so it may be asked about a control that might
// already be freed.
bool dxBarIsBarControl(const TCustomdxBarControl* control) {
  if (!control) return false;
  const auto& list = State().bar_controls;
  return std::find(list.begin(), list.end(), control) != list.end();
}

int dxBarBarControlCount() { return static_cast<int>(State().bar_controls.size()); }

TCustomdxBarControl* dxBarActiveBarControl() { return State().active_bar_control; }
void dxBarSetActiveBarControl(TCustomdxBarControl* control) { State().active_bar_control = control; }

// The null test comes first because a manager may have no owner form, and it would otherwise match
// a null argument.
TdxBarManager* dxBarManagerOfForm(const TComponent* form) {
  if (!form) return nullptr;
  for (int i = 0; i < TdxBarManagerList::Count(); ++i) {
    TdxBarManager* manager = TdxBarManagerList::Items(i);
    if (manager->OwnerForm() == form) return manager;
  }
  return nullptr;
}

void dxBarDesignerModified(TdxBarManager* manager) {
  if (manager) manager->DesignerModified();
}

TdxBarItemVisible dxBarVisibleFromBoolean(bool value) {
  return value ? TdxBarItemVisible::ivAlways : TdxBarItemVisible::ivNever;
}

// ---- temporary items -----------------------------------------------------------------

void dxBarAddTemporaryItem(TdxBarItem* item) { State().temporary_items.push_back(item); }

// Takes out every occurrence of the pointer and does nothing when there is none, so a freed item
// may call it whether or not it was temporary.
void dxBarRemoveTemporaryItem(TdxBarItem* item) {
  auto& list = State().temporary_items;
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

bool dxBarIsTemporaryItem(const TdxBarItem* item) {
  const auto& list = State().temporary_items;
  return std::find(list.begin(), list.end(), item) != list.end();
}

void dxBarFreeTemporaryItems() {
  auto& list = State().temporary_items;
  // Deleting an item shrinks this list during the loop, possibly by more than one entry. Going
  // from the end keeps the lower indexes valid, and the bounds test skips positions that have
  // vanished. Items still shown by a control stay listed for a later call.
  for (size_t i = list.size(); i-- > 0;) {
    if (i >= list.size()) continue;
    TdxBarItem* item = list[i];
    if (!item->HasControls()) delete item;  // leaves the list itself
  }
}

// ---- windows -------------------------------------------------------------------------

TWinControl* dxBarFindControl(HWND wnd) {
  for (HWND w = wnd; w; w = ::GetParent(w)) {
    if (TWinControl* control = TWinControl::FromHandle(w)) return control;
  }
  return nullptr;
}

// As GetParent gives a popup's owner, an owned popup counts as a child of its owner here. A window
// is not its own parent.
bool dxBarIsParentWindow(HWND parent, HWND child) {
  if (!parent || !child) return false;
  for (HWND w = ::GetParent(child); w; w = ::GetParent(w)) {
    if (w == parent) return true;
  }
  return false;
}

// WindowFromPoint passes over disabled windows; the descent from its result skips only invisible
// ones, so a disabled child is found as well.
HWND dxBarWindowFromPoint(POINT screen_point) {
  HWND window = ::WindowFromPoint(screen_point);
  if (!window) return nullptr;
  for (;;) {
    // Converted afresh from screen coordinates on each level, since ChildWindowFromPointEx expects
    // the client coordinates of the window it searches. It returns that same window when no child
    // is hit and null when the point lies outside the client area; both end the descent.
    POINT p = screen_point;
    ::MapWindowPoints(nullptr, window, &p, 1);
    HWND child = ::ChildWindowFromPointEx(window, p, CWP_SKIPINVISIBLE);
    if (!child || child == window) return window;
    window = child;
  }
}

RECT dxBarGetWorkArea(POINT screen_point) {
  UnitState& s = State();
  // A source that has been set replaces the system's answer completely.
  if (s.work_area_source) return s.work_area_source(screen_point);
  RECT area{};
  if (s.monitor_from_point && s.get_monitor_info) {
    // The nearest-monitor flag yields a monitor even for a point off every screen. If the query
    // fails, the primary monitor's work area below is used.
    HMONITOR monitor = s.monitor_from_point(screen_point, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    // GetMonitorInfo rejects a structure whose size is not filled in.
    info.cbSize = sizeof(info);
    if (monitor && s.get_monitor_info(monitor, &info)) return info.rcWork;
  }
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

void dxBarSetWorkAreaSource(std::function<RECT(POINT)> source) { State().work_area_source = std::move(source); }

// ---- texts, sizes, metrics -----------------------------------------------------------

std::string dxBarStripAmpersands(const std::string& source) {
  std::string dest = source;
  size_t i = 0;
  // Traced on "a&&b": at index 1 the first "&" is erased, the second moves to index 1 and is
  // passed, giving "a&b". "&File" becomes "File". The bound i + 1 also keeps an empty string from
  // being read.
  while (i + 1 < dest.size()) {
    if (dest[i] == '&') dest.erase(i, 1);  // the next character moves into place and is passed
    ++i;
  }
  return dest;
}

void ClampItemWidth(int& width) { width = std::clamp(width, 20, 600); }

int dxBarSmallCaptionHeight() { return ::GetSystemMetrics(SM_CYSMCAPTION); }

bool dxBarLeftButtonPressed() {
  // GetAsyncKeyState reports physical buttons, so with swapped buttons the primary one is
  // VK_RBUTTON. The high bit, seen as a negative value, means the button is down now.
  int key = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return ::GetAsyncKeyState(key) < 0;
}

bool dxBarRightButtonPressed() {
  int key = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_LBUTTON : VK_RBUTTON;
  return ::GetAsyncKeyState(key) < 0;
}

// ---- fonts ---------------------------------------------------------------------------

void dxBarCreateMenuFont(TFont& font, HFONT& handle, bool use_system_font) {
  if (handle) ::DeleteObject(handle);
  handle = nullptr;
  LOGFONTW logical{};
  ::GetObjectW(font.Handle(), sizeof(logical), &logical);
  if (use_system_font) {
    LOGFONTW title{};
    if (::SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(title), &title, 0)) {
      // Negative heights are character heights, so the smaller number is the larger font: -9
      // becomes -11, while -16 stays. Only the height is taken from the icon-title font.
      logical.lfHeight = std::min<LONG>(title.lfHeight, -11);
    }
  }
  handle = ::CreateFontIndirectW(&logical);
}

// The caller owns the copy and must delete it. Null comes back for a null font or a handle that
// GetObject cannot read as a font.
HFONT dxBarCopyFont(HFONT font) {
  LOGFONTW logical{};
  if (!font || !::GetObjectW(font, sizeof(logical), &logical)) return nullptr;
  return ::CreateFontIndirectW(&logical);
}

// ---- sounds and pumps ----------------------------------------------------------------

void PlayMenuSound(TdxBarMenuSound sound) {
  const char* alias = kMenuSounds[static_cast<int>(sound)];
  if (State().sound_observer) State().sound_observer(alias);
  ::PlaySoundA(alias, nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT | SND_NOSTOP | SND_NOWAIT);
}

void dxBarSetMenuSoundObserver(std::function<void(const char*)> observer) {
  State().sound_observer = std::move(observer);
}

// From the first mouse message to the wheel: the later mouse messages wait.
void DispatchPendingMouseMessages() { DispatchPending(WM_MOUSEFIRST, WM_MOUSEWHEEL); }
void DispatchPendingPaintMessages() { DispatchPending(WM_PAINT, WM_PAINT); }

// SendMessage returns only after the form has handled the message, so its modes have ended before
// the caller goes on.
void dxBarCancelFormModes(TCustomForm* form) {
  if (form && form->HandleAllocated()) ::SendMessageW(form->Handle(), WM_CANCELMODE, 0, 0);
}

// ---- mouse leave ---------------------------------------------------------------------

bool dxBarHasTrackMouseEvent() { return TrackMouseEventFunction() != nullptr; }

void dxBarForceMouseLeavePolling(bool force) { State().force_polling = force; }

// With TME_QUERY the system fills the structure with the tracking in force, which may belong to
// another window or be for hover only; hence both tests on the result.
bool dxBarIsTrackingMouse(HWND wnd) {
  if (!wnd) return false;
  if (TrackMouseEventProc track = TrackMouseEventFunction()) {
    TRACKMOUSEEVENT query{};
    query.cbSize = sizeof(query);
    query.dwFlags = TME_QUERY;
    query.hwndTrack = wnd;
    if (!track(&query)) return false;
    return (query.dwFlags & TME_LEAVE) != 0 && query.hwndTrack == wnd;
  }
  return State().polled_window == wnd;
}

// A window already tracked is left alone, so this may be called on every mouse move. The system's
// tracking is used up by one WM_MOUSELEAVE, and the poll ends the same way, so tracking must be
// requested anew after each leave.
void TrackMouseLeave(HWND wnd) {
  if (!wnd || dxBarIsTrackingMouse(wnd)) return;
  if (TrackMouseEventProc track = TrackMouseEventFunction()) {
    TRACKMOUSEEVENT request{};
    request.cbSize = sizeof(request);
    request.dwFlags = TME_LEAVE;
    request.hwndTrack = wnd;
    track(&request);
    return;
  }
  UnitState& s = State();
  // There is a single poll slot, so the window polled until now gets its WM_MOUSELEAVE before the
  // new one takes over.
  if (s.polled_window) dxBarStopTrackMouseLeave(s.polled_window);
  s.polled_window = wnd;
  // Without a window, SetTimer picks the identifier itself; it must be kept, because KillTimer
  // needs it.
  s.poll_timer = ::SetTimer(nullptr, 0, 50, &MouseLeavePollTick);
}

namespace {

// Ends the leave tracking of a window: through the system, or by stopping the poll.
void EndMouseLeaveTracking(HWND wnd) {
  if (TrackMouseEventProc track = TrackMouseEventFunction()) {
    TRACKMOUSEEVENT request{};
    request.cbSize = sizeof(request);
    request.dwFlags = TME_CANCEL | TME_LEAVE;
    request.hwndTrack = wnd;
    track(&request);
    return;
  }
  UnitState& s = State();
  if (s.poll_timer) ::KillTimer(nullptr, s.poll_timer);
  s.poll_timer = 0;
  s.polled_window = nullptr;
}

}  // namespace

// Tracking ends before the message is sent, so a handler that starts tracking again does not have
// its new request cancelled. An untracked window gets no message.
void dxBarStopTrackMouseLeave(HWND wnd) {
  if (!dxBarIsTrackingMouse(wnd)) return;
  EndMouseLeaveTracking(wnd);
  ::SendMessageW(wnd, WM_MOUSELEAVE, 0, 0);
}

void dxBarCancelTrackMouseLeave(HWND wnd) {
  if (!dxBarIsTrackingMouse(wnd)) return;
  EndMouseLeaveTracking(wnd);
}
