/*
 * Runs the timing of the one hint window that all managers share. RequestHint starts the show
 * timer, or calls ShowHintNow directly while a hint is up or the grace period runs; ShowHintNow
 * checks the cursor again, shows the window and starts the hide timer. Moving off a shown hint
 * hides it and opens the grace period. The state is one static record without a lock, and the
 * timers belong to no window, so they fire through the message loop of the calling thread; calls
 * belong on that one thread.
 */
#include "bars/hints.h"

#include <memory>

#include "bars/bar_control.h"
#include "bars/hint_window.h"
#include "bars/item_control.h"
#include "bars/items.h"
#include "bars/manager.h"
#include "framework/actions.h"
#include "framework/application.h"
#include "framework/hint.h"
#include "framework/menus.h"

namespace {

constexpr UINT kShowDelay = 1000;
constexpr UINT kVisibleTime = 10000;
constexpr UINT kGracePeriod = 400;

struct HintState {
  UINT_PTR show_hide_timer = 0;  // the show timer, then the hide timer
  UINT_PTR grace_timer = 0;
  // True while grace_timer runs; RequestHint then skips the show delay.
  bool grace = false;
  TdxBarManager* grace_owner = nullptr;  // the manager whose hint ended the last sweep
  bool shown = false;
  TdxBarManager* owner = nullptr;
  std::string text;  // the explicit text
  std::unique_ptr<TdxBarHintWindow> window;
};

HintState& State() {
  static HintState state;
  return state;
}

TdxBarHintWindow& Window() {
  HintState& s = State();
  if (!s.window) s.window = std::make_unique<TdxBarHintWindow>();
  return *s.window;
}

bool WindowVisible() {
  HintState& s = State();
  // The handle is asked for only once it exists, so the query also works before the first hint.
  return s.window && s.window->HandleAllocated() && ::IsWindowVisible(s.window->Handle());
}

void HideWindow() {
  if (WindowVisible()) ::ShowWindow(State().window->Handle(), SW_HIDE);
}

void StopShowHideTimer() {
  HintState& s = State();
  if (s.show_hide_timer) ::KillTimer(nullptr, s.show_hide_timer);
  // Show and hide share this slot, so the id is cleared with the timer; a stale one could later
  // kill another timer that was given the same id.
  s.show_hide_timer = 0;
}

void StopGraceTimer() {
  HintState& s = State();
  if (s.grace_timer) ::KillTimer(nullptr, s.grace_timer);
  s.grace_timer = 0;
}

void CALLBACK ShowTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  ExceptionBarrier(nullptr, [] {
    // Windows timers repeat until killed; stopping first makes this one fire once.
    StopShowHideTimer();
    TdxBarManager* owner = State().owner;
    if (owner && !owner->IsDestroying()) ShowHintNow(owner);
  });
}

void CALLBACK HideTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  ExceptionBarrier(nullptr, [] {
    StopShowHideTimer();
    // With show false no grace period starts: after a hint has timed out, the next one waits the
    // whole delay.
    RequestHint(State().owner, false, "");
  });
}

void CALLBACK GraceTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  ExceptionBarrier(nullptr, [] {
    StopGraceTimer();
    State().grace = false;
    State().grace_owner = nullptr;
  });
}

// The manager's selected item control, when its bar window is not in menu mode.
TdxBarItemControl* HintControl(TdxBarManager* manager) {
  TdxBarItemControl* control = manager ? manager->SelectedItem() : nullptr;
  if (!control || !control->BarControl()) return nullptr;
  return control->BarControl()->InActiveChain() ? nullptr : control;
}

// Whether the shortcut goes into the hint: the manager's setting or the application's.
bool ShortCutWanted(TdxBarManager* manager) {
  return manager->ShowShortCutInHint() || (Application && Application->HintShortCuts);
}

std::string WithShortCut(TdxBarManager* manager, TdxBarItemControl* control, std::string text) {
  if (!ShortCutWanted(manager)) return text;
  std::string shortcut = ShortCutToText(control->ShortCut());
  if (!shortcut.empty()) text += " (" + shortcut + ")";
  return text;
}

// The item's action may change the text or decline it (false).
bool ActionAllowsHint(TdxBarItemControl* control, std::string& text) {
  TdxBarItem* item = control->Item();
  auto* action = item ? dynamic_cast<TCustomAction*>(item->Action()) : nullptr;
  return !action || action->DoHint(text);
}

}  // namespace

std::string dxBarHintTextOf(TdxBarManager* manager, TdxBarItemControl* control) {
  if (!manager || !control) return "";
  std::string text = GetShortHint(control->GetHint());
  // An empty hint stays empty, so a shortcut alone never makes a tip.
  if (text.empty()) return text;
  return WithShortCut(manager, control, text);
}

void RequestHint(TdxBarManager* manager, bool show, const std::string& text) {
  if (!manager || manager->IsCustomizingOrDesigning() || !manager->ShowHint()) return;
  HintState& s = State();
  s.text = text;
  s.shown = false;
  // Show without a selected control or a text means the mouse is over a gap: nothing is wanted,
  // but show is still true and opens the grace period below.
  bool wanted = show && (HintControl(manager) || !text.empty());
  StopShowHideTimer();
  if (wanted) {
    if (!WindowVisible() && !s.grace) {
      // Set before the timer starts, because ShowTimerProc learns the manager from here.
      s.owner = manager;
      s.show_hide_timer = ::SetTimer(nullptr, 0, kShowDelay, &ShowTimerProc);
    } else {
      ShowHintNow(manager);
    }
    return;
  }
  if (!WindowVisible()) return;
  HideWindow();
  // A shown hint left by moving off its item: the next item's hint comes at once for a
  // while. Crossing a gap before any hint showed waits the whole delay again.
  if (show) {
    // Without a window SetTimer makes a new timer on each call; an old one left running would end
    // the new grace period early.
    StopGraceTimer();
    s.grace = true;
    s.grace_owner = manager;
    s.grace_timer = ::SetTimer(nullptr, 0, kGracePeriod, &GraceTimerProc);
  }
}

void ShowHintNow(TdxBarManager* manager) {
  HintState& s = State();
  TdxBarItemControl* control = HintControl(manager);
  bool explicit_text = !s.text.empty();
  if (!explicit_text && !control) return;
  POINT cursor;
  ::GetCursorPos(&cursor);
  if (!explicit_text) {
    TCustomdxBarControl* bar = control->BarControl();
    if (!bar->HandleAllocated()) return;
    // The control under the cursor as the mouse tracking finds it (the row's height counts).
    POINT client = cursor;
    ::ScreenToClient(bar->Handle(), &client);
    // The selection need not be where the mouse is, as the cursor may have moved during the delay;
    // then no hint appears.
    if (bar->ControlAtPos(client).control != control) return;
  }
  // 20 pixels below the cursor keeps the pointer off the text. When PlaceOnWorkArea moves the tip
  // up by 50, its top ends 30 above the cursor.
  POINT point{cursor.x, cursor.y + 20};
  std::string text = explicit_text ? s.text : GetShortHint(control->GetHint());
  // The action gets the bare hint; the shortcut is added afterwards, so a text changed by the
  // action carries it too.
  if (!explicit_text && !ActionAllowsHint(control, text)) {
    HideWindow();
    return;
  }
  if (text.empty() || (!explicit_text && !control->Enabled() && !manager->ShowHintForDisabledItems)) {
    HideWindow();
    return;
  }
  if (!explicit_text) text = WithShortCut(manager, control, text);
  Window().ActivateHint(point, text, manager);
  s.shown = true;
  s.owner = manager;
  // The hide timer takes over the slot of the show timer, and showing again starts the full time
  // anew.
  StopShowHideTimer();
  s.show_hide_timer = ::SetTimer(nullptr, 0, kVisibleTime, &HideTimerProc);
}

void CancelHint(TdxBarManager* manager) {
  HintState& s = State();
  // A manager cancels only its own hint; nullptr cancels whichever is pending or shown. A running
  // grace period goes on.
  if (manager && s.owner && s.owner != manager) return;
  StopShowHideTimer();
  HideWindow();
  s.shown = false;
}

void RestartHint(TdxBarManager* manager) { RequestHint(manager, true, ""); }

bool dxBarHintShowing() { return WindowVisible(); }
std::string dxBarHintText() { return WindowVisible() ? State().window->Text() : std::string(); }
HWND dxBarHintWindowHandle() {
  HintState& s = State();
  return s.window && s.window->HandleAllocated() ? s.window->Handle() : nullptr;
}

bool dxBarHintGracePending() { return State().grace_timer != 0; }

void dxBarHintManagerGone(TdxBarManager* manager) {
  HintState& s = State();
  // Tested apart from owner, since the grace period of one manager's hint can still run while
  // another's hint shows.
  if (s.grace_owner == manager) {
    StopGraceTimer();
    s.grace = false;
    s.grace_owner = nullptr;
  }
  if (s.owner != manager) return;
  StopShowHideTimer();
  HideWindow();
  s.owner = nullptr;
}

void dxBarCreateHintWindow() { Window(); }

void dxBarFreeHintWindow() {
  HintState& s = State();
  // Timers and owners are cleared along with the window, so no late callback works with a manager
  // that is gone. Window() makes a new window when one is needed again.
  StopShowHideTimer();
  StopGraceTimer();
  s.grace = false;
  s.grace_owner = nullptr;
  s.owner = nullptr;
  s.window.reset();
}
