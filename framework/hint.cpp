/*
 * Decides which control's hint is due, waits, shows it in a popup and takes it away again. Mouse
 * moves reach the single HintManager, which starts a show timer; when that fires, ShowNow lets the
 * control and then the application adjust or refuse the hint before the window appears and the
 * hide timer starts. Its control_ is a plain pointer, so CancelHintFor has to be called before a
 * control goes away. The window comes from a replaceable factory and is reused until hints are
 * switched off.
 */
#include "hint.h"

#include "application.h"
#include "canvas.h"
#include "strings.h"

namespace {
const wchar_t kHintWindowClass[] = L"ParloxHint";
constexpr UINT_PTR kShowTimer = 1, kHideTimer = 2;

// A function-local static, so a factory can be set during static initialisation of other files.
// Replacing it affects only windows made later, not one HintManager already holds.
THintWindowFactory& Factory() {
  static THintWindowFactory factory = [] { return std::make_unique<THintWindow>(nullptr); };
  return factory;
}

// The pending or showing hint, driven by a hidden timer window.
class HintManager {
 public:
  static HintManager& Get() {
    static HintManager manager;
    return manager;
  }

  void MouseMove(TControl* control) {
    // A control without a hint of its own shows its parent's.
    TControl* target = control;
    while (target && !target->HasHint()) target = target->Parent();
    // Only the control that supplies the text is asked for ShowHint; the search does not go on to
    // its parents when it says no.
    if (target && !target->ShowHint()) target = nullptr;
    if (!HintSettings().ShowHint) target = nullptr;
    // Further moves over the same target do not restart the wait.
    if (target == control_) {
      // Moving out of the part the hint belongs to (a status panel) shows the next one.
      POINT cursor;
      if (showing_ && ::GetCursorPos(&cursor) && !::PtInRect(&cursor_rect_, cursor)) {
        Cancel();
        // Cancel has cleared control_, and ShowNow does nothing without it.
        control_ = target;
        ShowNow();
      }
      return;
    }
    Cancel();
    control_ = target;
    if (!control_) return;
    ::SetTimer(Timer(), kShowTimer, static_cast<UINT>(Application ? Application->HintPause : 500), &HintManager::TimerProc);
  }

  // Returns to the idle state from any other; the hint window is hidden but kept for the next
  // hint.
  void Cancel() {
    ::KillTimer(Timer(), kShowTimer);
    ::KillTimer(Timer(), kHideTimer);
    if (window_) window_->ReleaseHint();
    showing_ = false;
    control_ = nullptr;
  }

  void Forget(TControl* control) {
    if (control_ == control) Cancel();
  }

  void DropWindow() {
    Cancel();
    window_.reset();
  }

  TControl* Control() const { return control_; }
  bool Showing() const { return showing_; }

 private:
  HWND Timer() {
    if (!timer_) {
      // A message-only window: it is never visible and exists just to own the timers.
      timer_ = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    }
    return timer_;
  }

  // Win32 timers repeat, so each is killed as it fires to act once. The barrier keeps exceptions
  // from passing through the system's callback.
  static void CALLBACK TimerProc(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(hwnd, id);
    ExceptionBarrier(nullptr, [&] {
      if (id == kShowTimer) Get().ShowNow();
      if (id == kHideTimer) Get().Cancel();
    });
  }

  void ShowNow() {
    if (!control_) return;
    POINT cursor;
    ::GetCursorPos(&cursor);
    THintInfo info;
    info.HintControl = control_;
    // Places the hint below the pointer: with a cursor height of 32 it starts 32 / 2 + 4 = 20
    // pixels under the hot spot.
    info.HintPos = POINT{cursor.x, cursor.y + ::GetSystemMetrics(SM_CYCURSOR) / 2 + 4};
    info.HintMaxWidth = ::GetSystemMetrics(SM_CXSCREEN);
    info.HintColor = HintSettings().HintColor;
    info.CursorRect = control_->ClientRect();
    info.CursorPos = control_->ScreenToClient(cursor);
    info.HideTimeout = HintSettings().HintHidePause;
    info.HintStr = GetShortHint(control_->Hint());
    // Dispatch is synchronous, so the handler can safely be given a pointer to the local `info`
    // and its changes are seen below.
    TMessage ask{CM_HINTSHOW, 0, reinterpret_cast<intptr_t>(&info), 0};
    control_->Dispatch(ask);
    bool can_show = ask.Result == 0;
    if (can_show && Application && Application->OnShowHint) Application->OnShowHint(info.HintStr, can_show, info);
    // The part of the control the hint belongs to, in screen coordinates.
    POINT origin = control_->ClientToScreen(POINT{0, 0});
    cursor_rect_ = info.CursorRect;
    ::OffsetRect(&cursor_rect_, origin.x, origin.y);
    // control_ stays set after a refusal, so moving on within the same control does not ask again.
    if (!can_show || info.HintStr.empty()) return;
    if (!window_) window_ = Factory()();
    RECT r = window_->CalcHintRect(info.HintMaxWidth, info.HintStr);
    ::OffsetRect(&r, info.HintPos.x, info.HintPos.y);
    window_->ActivateHint(r, info.HintStr);
    showing_ = true;
    ::SetTimer(Timer(), kHideTimer, static_cast<UINT>(HintSettings().HintHidePause), &HintManager::TimerProc);
  }

  HWND timer_ = nullptr;
  TControl* control_ = nullptr;
  std::unique_ptr<THintWindow> window_;
  bool showing_ = false;
  RECT cursor_rect_{0, 0, 0, 0};
};
}  // namespace

THintSettings& HintSettings() {
  static THintSettings settings;
  return settings;
}

void SetHintWindowClass(THintWindowFactory factory) { Factory() = std::move(factory); }

// "Save|Saves the file" gives "Saves the file" here and "Save" from GetShortHint. With "|Saves the
// file" the short hint is empty, so no window appears unless a handler fills in the text.
std::string GetLongHint(const std::string& hint) {
  size_t bar = hint.find('|');
  return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

void SetApplicationShowHint(bool show) {
  HintSettings().ShowHint = show;
  if (!show) HintManager::Get().DropWindow();
}

std::string GetShortHint(const std::string& hint) {
  size_t bar = hint.find('|');
  return bar == std::string::npos ? hint : hint.substr(0, bar);
}

void ApplicationHintMouseMove(TControl* control) { HintManager::Get().MouseMove(control); }
void CancelApplicationHint() { HintManager::Get().Cancel(); }
void CancelHintFor(TControl* control) { HintManager::Get().Forget(control); }
TControl* CurrentHintControl() { return HintManager::Get().Control(); }
bool HintShowing() { return HintManager::Get().Showing(); }

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  color_ = HintSettings().HintColor;
  Font().SetColor(clInfoText);
  SetVisible(false);
}

// The base class fills params first; the class name and styles set afterwards replace its choices,
// making a topmost popup.
void THintWindow::CreateParams(TCreateParams& params) {
  RegisterFrameworkWindowClass(kHintWindowClass, CS_SAVEBITS);
  TCustomControl::CreateParams(params);
  params.class_name = kHintWindowClass;
  params.style = WS_POPUP | WS_BORDER;
  params.ex_style = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
}

RECT THintWindow::CalcHintRect(int max_width, const std::string& hint) {
  RECT r = MeasureWrappedText(Font(), hint, max_width);
  // Makes room for what Paint leaves free: a 1-pixel border and a 2-pixel inset on both sides give
  // 6 across, and a border and a 1-pixel inset give 4 down.
  r.right += 6;
  r.bottom += 4;
  return r;
}

void THintWindow::ActivateHint(RECT rect, const std::string& hint) {
  SetText(hint);
  HWND hwnd = Handle();
  ::SetWindowPos(hwnd, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
  // A window already showing at this place would not otherwise repaint with the new text.
  Invalidate();
}

void THintWindow::ReleaseHint() {
  if (HandleAllocated()) ::ShowWindow(Handle(), SW_HIDE);
}

void THintWindow::Paint() {
  TCanvas& canvas = Canvas();
  RECT r = ClientRect();
  canvas.Brush.SetColor(Color());
  canvas.FillRect(r);
  // The next Paint's SetColor makes the brush solid again, so the background fill still works.
  canvas.Brush.SetStyle(TBrushStyle::bsClear);
  ::InflateRect(&r, -2, -1);
  canvas.DrawText(Text(), r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}
