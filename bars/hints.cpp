#include "bars/hints.h"

#include <memory>

#include "bars/bar_control.h"
#include "bars/item_control.h"
#include "bars/manager.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/hint.h"
#include "framework/menus.h"
#include "framework/strings.h"

namespace {

constexpr UINT kShowDelay = 1000;
constexpr UINT kVisibleTime = 10000;
constexpr UINT kGracePeriod = 400;

struct HintState {
  UINT_PTR show_hide_timer = 0;  // the show timer, then the hide timer
  UINT_PTR grace_timer = 0;
  bool grace = false;
  bool shown = false;
  TdxBarManager* owner = nullptr;
  std::string text;  // the explicit text
  std::unique_ptr<THintWindow> window;
  int window_class_version = -1;
  std::string window_text;
};

HintState& State() {
  static HintState state;
  return state;
}

// The shared window, made again when the application's hint window class changed.
THintWindow& Window() {
  HintState& s = State();
  if (!s.window || s.window_class_version != HintWindowClassVersion()) {
    s.window = CreateHintWindow();
    s.window_class_version = HintWindowClassVersion();
  }
  return *s.window;
}

bool WindowVisible() {
  HintState& s = State();
  return s.window && s.window->HandleAllocated() && ::IsWindowVisible(s.window->Handle());
}

void HideWindow() {
  HintState& s = State();
  if (WindowVisible()) ::ShowWindow(s.window->Handle(), SW_HIDE);
  s.window_text.clear();
}

void StopShowHideTimer() {
  HintState& s = State();
  if (s.show_hide_timer) ::KillTimer(nullptr, s.show_hide_timer);
  s.show_hide_timer = 0;
}

void StopGraceTimer() {
  HintState& s = State();
  if (s.grace_timer) ::KillTimer(nullptr, s.grace_timer);
  s.grace_timer = 0;
}

void CALLBACK ShowTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  ExceptionBarrier(nullptr, [] {
    StopShowHideTimer();
    TdxBarManager* owner = State().owner;
    if (owner && !owner->IsDestroying()) ShowHintNow(owner);
  });
}

void CALLBACK HideTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  ExceptionBarrier(nullptr, [] {
    StopShowHideTimer();
    RequestHint(State().owner, false, "");
  });
}

void CALLBACK GraceTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  ExceptionBarrier(nullptr, [] {
    StopGraceTimer();
    State().grace = false;
  });
}

// The manager's selected item control, when its bar window is not in menu mode.
TdxBarItemControl* HintControl(TdxBarManager* manager) {
  TdxBarItemControl* control = manager ? manager->SelectedItem() : nullptr;
  if (!control || !control->BarControl()) return nullptr;
  return control->BarControl()->InActiveChain() ? nullptr : control;
}

TFont& HintFont(TdxBarManager* manager, TFont& font) {
  if (manager->UseSystemFont()) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
      font.SetName(FromWide(metrics.lfStatusFont.lfFaceName));
      font.SetHeight(metrics.lfStatusFont.lfHeight);
    } else {
      font.SetSize(8);
    }
  } else {
    font.Assign(manager->Font());
  }
  font.SetColor(clInfoText);
  return font;
}

// Shows the text at the point: below it, kept on the work area of its monitor.
void ActivateHint(POINT point, const std::string& text, TdxBarManager* manager) {
  THintWindow& window = Window();
  HintFont(manager, window.Font());
  RECT area = dxBarGetWorkArea(point);
  RECT size = window.CalcHintRect(area.right - area.left, text);
  int width = size.right - size.left, height = size.bottom - size.top;
  RECT r{point.x, point.y, point.x + width, point.y + height};
  if (r.right > area.right) {
    r.left = area.right - width;
    r.right = area.right;
  }
  if (r.bottom > area.bottom) {
    r.top = point.y - 50;
    r.bottom = r.top + height;
  }
  if (r.left < area.left) ::OffsetRect(&r, area.left - r.left, 0);
  if (r.top < area.top) ::OffsetRect(&r, 0, area.top - r.top);
  window.ActivateHint(r, text);
  State().window_text = text;
}

}  // namespace

std::string dxBarHintTextOf(TdxBarManager* manager, TdxBarItemControl* control) {
  if (!manager || !control) return "";
  std::string text = GetShortHint(control->GetHint());
  if (text.empty()) return text;
  if (manager->ShowShortCutInHint()) {
    std::string shortcut = ShortCutToText(control->ShortCut());
    if (!shortcut.empty()) text += " (" + shortcut + ")";
  }
  return text;
}

void RequestHint(TdxBarManager* manager, bool show, const std::string& text) {
  if (!manager || manager->IsCustomizingOrDesigning() || !manager->ShowHint()) return;
  HintState& s = State();
  s.text = text;
  s.shown = false;
  bool wanted = show && (HintControl(manager) || !text.empty());
  StopShowHideTimer();
  if (wanted) {
    if (!WindowVisible() && !s.grace) {
      s.owner = manager;
      s.show_hide_timer = ::SetTimer(nullptr, 0, kShowDelay, &ShowTimerProc);
    } else {
      ShowHintNow(manager);
    }
    return;
  }
  if (WindowVisible()) HideWindow();
  if (show) {
    StopGraceTimer();
    s.grace = true;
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
    POINT client = cursor;
    ::ScreenToClient(bar->Handle(), &client);
    if (bar->ControlAt(client) != control) return;
  }
  POINT point{cursor.x, cursor.y + 20};
  std::string text = explicit_text ? s.text : GetShortHint(control->GetHint());
  if (text.empty() || (!explicit_text && !control->Enabled() && !manager->ShowHintForDisabledItems)) {
    HideWindow();
    return;
  }
  if (!explicit_text) text = dxBarHintTextOf(manager, control);
  ActivateHint(point, text, manager);
  s.shown = true;
  s.owner = manager;
  StopShowHideTimer();
  s.show_hide_timer = ::SetTimer(nullptr, 0, kVisibleTime, &HideTimerProc);
}

void CancelHint(TdxBarManager* manager) {
  HintState& s = State();
  if (manager && s.owner && s.owner != manager) return;
  StopShowHideTimer();
  HideWindow();
  s.shown = false;
}

void RestartHint(TdxBarManager* manager) { RequestHint(manager, true, ""); }

bool dxBarHintShowing() { return WindowVisible(); }
std::string dxBarHintText() { return WindowVisible() ? State().window_text : std::string(); }

void dxBarHintManagerGone(TdxBarManager* manager) {
  HintState& s = State();
  if (s.owner != manager) return;
  StopShowHideTimer();
  HideWindow();
  s.owner = nullptr;
}

void dxBarCreateHintWindow() { Window(); }

void dxBarFreeHintWindow() {
  HintState& s = State();
  StopShowHideTimer();
  StopGraceTimer();
  s.grace = false;
  s.owner = nullptr;
  s.window.reset();
  s.window_text.clear();
}
