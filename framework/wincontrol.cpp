#include "wincontrol.h"

#include <windowsx.h>

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>

#include "application.h"
#include "form.h"
#include "hint.h"
#include "menus.h"
#include "strings.h"
#include "handles.h"

const wchar_t* const kControlWindowClass = L"ParloxControl";

namespace {
const wchar_t kObjectProperty[] = L"ParloxControl.Object";

// The control of each attached window, looked up for every message. A window property
// would do, but under Wine each GetProp is a round trip to the wineserver.
class TControlMap {
 public:
  void Set(HWND hwnd, TWinControl* control) {
    ::AcquireSRWLockExclusive(&lock_);
    if (control)
      map_[hwnd] = control;
    else
      map_.erase(hwnd);
    ::ReleaseSRWLockExclusive(&lock_);
  }
  TWinControl* Get(HWND hwnd) {
    ::AcquireSRWLockShared(&lock_);
    auto it = map_.find(hwnd);
    TWinControl* control = it == map_.end() ? nullptr : it->second;
    ::ReleaseSRWLockShared(&lock_);
    return control;
  }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
  std::unordered_map<HWND, TWinControl*> map_;
};

TControlMap& AttachedControls() {
  static TControlMap* controls = new TControlMap;  // never freed: windows outlive statics
  return *controls;
}

std::set<std::wstring>& FrameworkClasses() {
  static std::set<std::wstring> classes;
  return classes;
}

UINT_PTR NextControlId() {
  static UINT_PTR next = 100;
  if (++next > 0x7FFF) next = 101;
  return next;
}

// Right-to-left reading order, alignment and scroll bar as the mode asks for them (the
// system shows them where its language supports it).
DWORD BiDiExStyle(TBiDiMode mode) {
  switch (mode) {
    case TBiDiMode::bdRightToLeft:
      return WS_EX_RTLREADING | WS_EX_RIGHT | WS_EX_LEFTSCROLLBAR;
    case TBiDiMode::bdRightToLeftNoAlign:
      return WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR;
    case TBiDiMode::bdRightToLeftReadingOnly:
      return WS_EX_RTLREADING;
    default:
      return 0;
  }
}
}  // namespace

bool IsFrameworkWindowClass(const std::wstring& name) { return FrameworkClasses().count(name) != 0; }

// ---- creation and destruction --------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  Destroying();
  // The windows go while the children are still whole (their owner frees them later), so
  // each child's own teardown (DestroyWnd) runs. Inside a destructor a failing teardown
  // goes to the application's handler, and the windows go anyway.
  ExceptionBarrier(this, [&] { DestroyHandle(); });
  if (hwnd_) {
    HWND hwnd = hwnd_;
    Detach();
    ::DestroyWindow(hwnd);
  }
  for (TControl* child : controls_) child->parent_ = nullptr;
  controls_.clear();
}

TWinControl* TWinControl::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  return AttachedControls().Get(hwnd);
}

HWND TWinControl::Handle() {
  if (!hwnd_) CreateWnd();
  return hwnd_;
}

void TWinControl::CreateParams(TCreateParams& params) {
  params.style = WS_CHILD | WS_CLIPSIBLINGS;
  if (Visible()) params.style |= WS_VISIBLE;
  if (!Enabled()) params.style |= WS_DISABLED;
  if (tab_stop_) params.style |= WS_TABSTOP;
  params.x = left_;
  params.y = top_;
  params.width = width_;
  params.height = height_;
  params.caption = ToWide(text_);
  params.id = NextControlId();
}

void TWinControl::CreateWnd() {
  if (hwnd_) return;
  if (Parent() && !Parent()->HandleAllocated()) {
    Parent()->HandleNeeded();  // creates this window too
    if (hwnd_) return;
  }
  TCreateParams params;
  CreateParams(params);
  if (params.style & WS_CHILD) params.ex_style |= BiDiExStyle(BiDiMode());
  if (Parent()) params.parent = Parent()->Handle();
  if ((params.style & WS_CHILD) && !params.parent) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  bool own = params.class_name.empty() || IsFrameworkWindowClass(params.class_name);
  if (params.class_name.empty()) {
    RegisterFrameworkWindowClass(kControlWindowClass, CS_DBLCLKS);
    params.class_name = kControlWindowClass;
  }
  HMENU id = (params.style & WS_CHILD) ? reinterpret_cast<HMENU>(params.id) : nullptr;
  // A child is made hidden and shown once its font and contents are in: a system control
  // that is visible lays itself out and repaints its frame at each of them.
  // An MDI child keeps its own showing: the MDI client activates it.
  const bool show_when_made = (params.style & (WS_CHILD | WS_VISIBLE)) == (WS_CHILD | WS_VISIBLE) &&
                              (params.ex_style & WS_EX_MDICHILD) == 0;
  if (show_when_made) params.style &= ~WS_VISIBLE;
  HWND hwnd = ::CreateWindowExW(params.ex_style, params.class_name.c_str(), params.caption.c_str(), params.style,
                                params.x, params.y, params.width, params.height, params.parent, id,
                                ::GetModuleHandleW(nullptr), own ? this : nullptr);
  if (!hwnd) RaiseLastOSError("CreateWindowEx(" + FromWide(params.class_name) + ")");
  if (!own) {
    Attach(hwnd);
    original_proc_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWinControl::WindowProc)));
  }
  own_class_ = own;
  ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), FALSE);
  UpdateBoundsFromWindow();
  InitializeWnd();
  for (TControl* child : std::vector<TControl*>(controls_)) {
    if (auto* win = dynamic_cast<TWinControl*>(child)) win->CreateWnd();
  }
  if (show_when_made && hwnd_ == hwnd && Visible()) ::ShowWindow(hwnd, SW_SHOWNA);
  Realign();
}

void TWinControl::Attach(HWND hwnd) {
  hwnd_ = hwnd;
  ::SetPropW(hwnd, kObjectProperty, this);
  AttachedControls().Set(hwnd, this);
}

void TWinControl::Detach() {
  if (!hwnd_) return;
  ::RemovePropW(hwnd_, kObjectProperty);
  AttachedControls().Set(hwnd_, nullptr);
  if (!own_class_ && original_proc_) {
    ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_proc_));
  }
  hwnd_ = nullptr;
}

void TWinControl::DestroyHandle() {
  if (!hwnd_) return;
  for (TControl* child : std::vector<TControl*>(controls_)) {
    if (auto* win = dynamic_cast<TWinControl*>(child)) win->DestroyHandle();
  }
  if (!IsDestroying()) DestroyWnd();
  HWND hwnd = hwnd_;
  Detach();
  CancelHintFor(this);
  ::DestroyWindow(hwnd);
}

HWND TWinControl::DetachWindowHandle() {
  HWND hwnd = hwnd_;
  if (!hwnd) return nullptr;
  CancelHintFor(this);
  Detach();
  return hwnd;
}

void TWinControl::AttachWindowHandle(HWND hwnd) {
  if (hwnd_ || !hwnd) return;
  own_class_ = true;
  original_proc_ = ::DefWindowProcW;
  Attach(hwnd);
  UpdateBoundsFromWindow();
}

void TWinControl::RecreateWnd() {
  if (!hwnd_) return;
  bool had_focus = Focused();
  DestroyHandle();
  CreateWnd();
  if (had_focus && CanFocus()) SetFocus();
}

void TWinControl::UpdateBoundsFromWindow() {
  if (!hwnd_) return;
  RECT r;
  ::GetWindowRect(hwnd_, &r);
  if (HWND parent = ::GetParent(hwnd_); parent && (::GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD)) {
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  }
  int width = r.right - r.left, height = r.bottom - r.top;
  bool resized = width != width_ || height != height_;
  if (r.left == left_ && r.top == top_ && !resized) return;
  left_ = r.left;
  top_ = r.top;
  width_ = width;
  height_ = height;
  if (Parent() && Align() != TAlign::alNone) Parent()->Realign();
  if (resized) {
    Realign();
    Resize();
  }
}

// ---- children ------------------------------------------------------------------------

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return controls_[static_cast<size_t>(index)];
}

bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c; c = c->Parent()) {
    if (c == this) return true;
  }
  return false;
}

void TWinControl::InsertControl(TControl* control) {
  controls_.push_back(control);
  control->parent_ = this;
  control->ParentFontChanged();
  control->ParentColorChanged();
  control->ParentBiDiModeChanged();
  if (auto* win = dynamic_cast<TWinControl*>(control)) {
    if (hwnd_) {
      if (win->hwnd_) {
        ::SetParent(win->hwnd_, hwnd_);
      } else {
        win->CreateWnd();
      }
    }
  } else {
    control->Invalidate();
  }
  if (control->Align() != TAlign::alNone) Realign();
}

void TWinControl::RemoveControl(TControl* control) {
  auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it == controls_.end()) return;
  control->Invalidate();
  controls_.erase(it);
  if (auto* win = dynamic_cast<TWinControl*>(control)) win->DestroyHandle();
  control->parent_ = nullptr;
  if (control->Align() != TAlign::alNone) Realign();
}

int TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  int order = 0;
  for (TControl* c : Parent()->controls_) {
    if (c == this) return order;
    if (dynamic_cast<TWinControl*>(c)) ++order;
  }
  return -1;
}

void TWinControl::SetTabOrder(int order) {
  TWinControl* parent = Parent();
  if (!parent) return;
  auto& list = parent->controls_;
  list.erase(std::find(list.begin(), list.end(), this));
  // Insert before the windowed sibling that has the given order now.
  auto pos = list.end();
  int seen = 0;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!dynamic_cast<TWinControl*>(*it)) continue;
    if (seen == order) {
      pos = it;
      break;
    }
    ++seen;
  }
  list.insert(pos, this);
  // Windows navigates by z-order: put the windows in list order.
  if (!parent->hwnd_) return;
  HWND after = HWND_TOP;
  for (TControl* c : list) {
    auto* win = dynamic_cast<TWinControl*>(c);
    if (!win || !win->hwnd_) continue;
    ::SetWindowPos(win->hwnd_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = win->hwnd_;
  }
}

void TWinControl::SetTabStop(bool value) {
  if (value == tab_stop_) return;
  tab_stop_ = value;
  if (!hwnd_) return;
  LONG style = ::GetWindowLongW(hwnd_, GWL_STYLE);
  ::SetWindowLongW(hwnd_, GWL_STYLE, value ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
}

bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->Parent()) {
    if (!c->Visible() || !c->Enabled()) return false;
  }
  return true;
}

bool TWinControl::Focused() const { return hwnd_ && ::GetFocus() == hwnd_; }

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  ::SetFocus(Handle());
}

// ---- properties ----------------------------------------------------------------------

std::string TWinControl::Text() const {
  if (!hwnd_) return text_;
  int length = ::GetWindowTextLengthW(hwnd_);
  std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
  int got = ::GetWindowTextW(hwnd_, buffer.data(), length + 1);
  buffer.resize(static_cast<size_t>(std::max(got, 0)));
  return FromWide(buffer);
}

void TWinControl::TextChanged() {
  if (hwnd_) ::SetWindowTextW(hwnd_, ToWide(text_).c_str());
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  int old_width = width_, old_height = height_;
  TControl::SetBounds(left, top, width, height);
  // The window's message finds the new size already stored: the children follow here.
  if (hwnd_ && (width_ != old_width || height_ != old_height)) Realign();
}

void TWinControl::BoundsChanged() {
  // The window takes its new bounds before Resize, which lays out for the new client area.
  if (hwnd_) ::SetWindowPos(hwnd_, nullptr, left_, top_, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
  if (Parent() && Align() != TAlign::alNone) Parent()->Realign();
  if (!hwnd_) Realign();
}

RECT TWinControl::ClientRect() const {
  RECT r{0, 0, 0, 0};
  if (hwnd_) {
    ::GetClientRect(hwnd_, &r);
    return r;
  }
  TCreateParams params;
  const_cast<TWinControl*>(this)->CreateParams(params);
  ::AdjustWindowRectEx(&r, params.style & ~WS_VISIBLE, FALSE, params.ex_style);
  return RECT{0, 0, std::max(0L, width_ - (r.right - r.left)), std::max(0L, height_ - (r.bottom - r.top))};
}

void TWinControl::SetClientSize(int width, int height) {
  RECT client = ClientRect();
  SetBounds(left_, top_, width_ - client.right + width, height_ - client.bottom + height);
}

void TWinControl::Invalidate() {
  if (hwnd_) ::InvalidateRect(hwnd_, nullptr, TRUE);
}

void TWinControl::Update() {
  if (hwnd_) ::UpdateWindow(hwnd_);
}

bool TWinControl::Showing() const {
  if (!hwnd_) return false;
  return ::IsWindowVisible(hwnd_) != FALSE;
}

void TWinControl::FontChanged() {
  if (hwnd_) {
    ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), TRUE);
    Invalidate();
  }
  for (TControl* child : controls_) child->ParentFontChanged();
}

void TWinControl::BiDiModeChanged() {
  for (TControl* child : std::vector<TControl*>(controls_)) child->ParentBiDiModeChanged();
  if (hwnd_ && (::GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD)) RecreateWnd();
}

void TWinControl::ColorChanged() {
  Invalidate();
  for (TControl* child : controls_) child->ParentColorChanged();
}

void TWinControl::EnabledChanged() {
  if (hwnd_) ::EnableWindow(hwnd_, Enabled());
  Invalidate();
}

void TWinControl::VisibleChanged() {
  if (hwnd_) ::ShowWindow(hwnd_, Visible() ? SW_SHOWNA : SW_HIDE);
  TControl::VisibleChanged();
}

HBRUSH TWinControl::ColorBrush() {
  if (color_brush_.Color() != color_ || color_brush_.Style() != TBrushStyle::bsSolid) color_brush_.SetColor(color_);
  return color_brush_.Handle();
}

bool TWinControl::EraseBackground(HDC dc) {
  if (!own_class_) return false;
  RECT r;
  ::GetClientRect(hwnd_, &r);
  ::FillRect(dc, &r, ColorBrush());
  return true;
}

HBRUSH TWinControl::CNCtlColor(HDC dc) {
  ::SetTextColor(dc, ColorToRGB(Font().Color()));
  ::SetBkColor(dc, ColorToRGB(color_));
  return ColorBrush();
}

// ---- alignment -----------------------------------------------------------------------

void TWinControl::EnableAlign() {
  if (align_disabled_ > 0 && --align_disabled_ == 0) Realign();
}

void TWinControl::Realign() {
  if (align_disabled_ > 0 || aligning_) return;
  RECT r = ClientRect();
  AdjustClientRect(r);
  aligning_ = true;
  try {
    AlignControls(r);
  } catch (...) {
    aligning_ = false;
    throw;
  }
  aligning_ = false;
}

void TWinControl::AlignControls(RECT& r) {
  // Controls that are not aligned keep their distances to the edges they are anchored to.
  std::optional<RECT> client;
  for (TControl* c : controls_) {
    if (c->Align() != TAlign::alNone || c->anchors_ == (akLeft | akTop) || c->anchor_parent_.cx < 0) continue;
    if (!client) client = ClientRect();
    RECT b = c->AnchoredBounds(SIZE{client->right, client->bottom});
    c->anchoring_ = true;
    try {
      c->SetBounds(b.left, b.top, b.right - b.left, b.bottom - b.top);
    } catch (...) {
      c->anchoring_ = false;
      throw;
    }
    c->anchoring_ = false;
  }
  auto pass = [&](TAlign align, auto less) {
    std::vector<TControl*> list;
    for (TControl* c : controls_) {
      if (c->Align() == align && c->Visible()) list.push_back(c);
    }
    std::stable_sort(list.begin(), list.end(), less);
    for (TControl* c : list) {
      int w = c->Width(), h = c->Height();
      switch (align) {
        case TAlign::alTop:
          c->SetBounds(r.left, r.top, r.right - r.left, h);
          r.top += c->Height();
          break;
        case TAlign::alBottom:
          c->SetBounds(r.left, r.bottom - h, r.right - r.left, h);
          r.bottom -= c->Height();
          break;
        case TAlign::alLeft:
          c->SetBounds(r.left, r.top, w, r.bottom - r.top);
          r.left += c->Width();
          break;
        case TAlign::alRight:
          c->SetBounds(r.right - w, r.top, w, r.bottom - r.top);
          r.right -= c->Width();
          break;
        case TAlign::alClient:
          c->SetBounds(r.left, r.top, std::max(0L, r.right - r.left), std::max(0L, r.bottom - r.top));
          break;
        case TAlign::alNone:
          break;
      }
    }
  };
  pass(TAlign::alTop, [](TControl* a, TControl* b) { return a->Top() < b->Top(); });
  pass(TAlign::alBottom, [](TControl* a, TControl* b) { return a->Top() + a->Height() > b->Top() + b->Height(); });
  pass(TAlign::alLeft, [](TControl* a, TControl* b) { return a->Left() < b->Left(); });
  pass(TAlign::alRight, [](TControl* a, TControl* b) { return a->Left() + a->Width() > b->Left() + b->Width(); });
  pass(TAlign::alClient, [](TControl*, TControl*) { return false; });
}

// ---- painting of windowless children -------------------------------------------------

void TWinControl::PaintControls(HDC dc) {
  for (TControl* child : controls_) {
    auto* graphic = dynamic_cast<TGraphicControl*>(child);
    if (!graphic || !graphic->Visible()) continue;
    int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, child->Left(), child->Top(), child->Left() + child->Width(), child->Top() + child->Height());
    ::SetViewportOrgEx(dc, child->Left(), child->Top(), nullptr);
    graphic->PaintTo(dc);
    ::RestoreDC(dc, saved);
  }
}

TControl* TWinControl::ControlAtPos(POINT p) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (dynamic_cast<TWinControl*>(c) || !c->Visible()) continue;
    RECT r = c->BoundsRect();
    if (::PtInRect(&r, p)) return c;
  }
  return nullptr;
}

// ---- messages ------------------------------------------------------------------------

LRESULT TWinControl::Perform(UINT msg, WPARAM wparam, LPARAM lparam) {
  TMessage message{msg, wparam, lparam, 0};
  Dispatch(message);
  return message.Result;
}

void TWinControl::DefaultHandler(TMessage& message) {
  if (!hwnd_) {
    message.Result = 0;
    return;
  }
  WNDPROC proc = original_proc_ ? original_proc_ : ::DefWindowProcW;
  message.Result = ::CallWindowProcW(proc, hwnd_, message.Msg, message.WParam, message.LParam);
}

LRESULT CALLBACK TWinControl::WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* control = AttachedControls().Get(hwnd);
  if (!control && msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    control = static_cast<TWinControl*>(create->lpCreateParams);
    if (control) {
      control->own_class_ = true;
      control->original_proc_ = ::DefWindowProcW;
      control->Attach(hwnd);
    }
  }
  if (!control) return ::DefWindowProcW(hwnd, msg, wparam, lparam);
  TMessage message{msg, wparam, lparam, 0};
  bool failed = true;
  ExceptionBarrier(control, [&] {
    control->Dispatch(message);
    failed = false;
  });
  if (failed && msg == WM_PAINT) ::ValidateRect(hwnd, nullptr);
  if (msg == WM_NCDESTROY && AttachedControls().Get(hwnd) == control) control->Detach();
  return message.Result;
}

bool TWinControl::ReflectToChild(TMessage& message) {
  switch (message.Msg) {
    case WM_COMMAND: {
      auto* child = FromHandle(reinterpret_cast<HWND>(message.LParam));
      if (!child || child == this) return false;
      child->CNCommand(HIWORD(message.WParam));
      message.Result = 0;
      return true;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(message.LParam);
      auto* child = FromHandle(header->hwndFrom);
      if (!child || child == this) return false;
      message.Result = child->CNNotify(*header);
      return true;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
      if (item->CtlType == ODT_MENU) return false;
      auto* child = FromHandle(item->hwndItem);
      if (!child || child == this) return false;
      child->CNDrawItem(*item);
      message.Result = TRUE;
      return true;
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
      if (item->CtlType == ODT_MENU || !hwnd_) return false;
      auto* child = FromHandle(::GetDlgItem(hwnd_, static_cast<int>(item->CtlID)));
      if (!child || child == this) return false;
      child->CNMeasureItem(*item);
      message.Result = TRUE;
      return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN: {
      auto* child = FromHandle(reinterpret_cast<HWND>(message.LParam));
      if (!child || child == this) return false;
      message.Result = reinterpret_cast<LRESULT>(child->CNCtlColor(reinterpret_cast<HDC>(message.WParam)));
      return true;
    }
    default:
      return false;
  }
}

bool TWinControl::HandleKeyMessage(TMessage& message) {
  TCustomForm* form = ParentForm();
  switch (message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      auto key = static_cast<uint16_t>(message.WParam);
      TShiftState shift = KeyboardShiftState();
      if (form && form->IsShortCut(key, shift)) {
        // The character of a consumed Alt combination must not reach the menu loop.
        MSG pending;
        ::PeekMessageW(&pending, hwnd_, WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE);
        ::PeekMessageW(&pending, hwnd_, WM_CHAR, WM_CHAR, PM_REMOVE);
        message.Result = 0;
        return true;
      }
      if (form && form != this && form->KeyPreview) {
        form->KeyDown(key, shift);
        if (key == 0) return true;
      }
      KeyDown(key, shift);
      if (key == 0) return true;
      message.WParam = key;
      return false;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      auto key = static_cast<uint16_t>(message.WParam);
      TShiftState shift = KeyboardShiftState();
      if (form && form != this && form->KeyPreview) {
        form->KeyUp(key, shift);
        if (key == 0) return true;
      }
      KeyUp(key, shift);
      if (key == 0) return true;
      message.WParam = key;
      return false;
    }
    case WM_CHAR: {
      std::string text = FromWide(std::wstring(1, static_cast<wchar_t>(message.WParam)));
      char ch = text.empty() ? '\0' : text[0];
      if (form && form != this && form->KeyPreview) {
        form->KeyPress(ch);
        if (ch == 0) return true;
      }
      KeyPress(ch);
      if (ch == 0) return true;
      message.WParam = ToWide(std::string(1, ch))[0];
      return false;
    }
    default:
      return false;
  }
}

void TWinControl::KeyDown(uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}
void TWinControl::KeyUp(uint16_t& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}
void TWinControl::KeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}
void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::ContextMenu(TMessage& message) {
  POINT at{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  bool by_keyboard = at.x == -1 && at.y == -1;
  if (DoContextPopup(by_keyboard ? at : ScreenToClient(at))) {
    message.Result = 0;
    return;
  }
  TPopupMenu* menu = PopupMenu();
  if (!menu || !menu->AutoPopup) {
    DefaultHandler(message);
    return;
  }
  POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  if (message.LParam == -1) p = ClientToScreen(POINT{0, 0});
  menu->PopupComponent = this;
  menu->Popup(p.x, p.y);
  message.Result = 0;
}

void TWinControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_COMMAND:
      if (ReflectToChild(message)) return;
      if (message.LParam == 0 && HIWORD(message.WParam) == 0 && TMenuItem::DispatchCommand(LOWORD(message.WParam))) {
        message.Result = 0;
        return;
      }
      break;
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      if (ReflectToChild(message)) return;
      break;
    case WM_ERASEBKGND:
      if (EraseBackground(reinterpret_cast<HDC>(message.WParam))) {
        message.Result = 1;
        return;
      }
      break;
    case WM_PAINT: {
      DefaultHandler(message);
      bool has_graphic = std::any_of(controls_.begin(), controls_.end(),
                                     [](TControl* c) { return dynamic_cast<TGraphicControl*>(c) != nullptr; });
      if (has_graphic && hwnd_) {
        HDC dc = ::GetDC(hwnd_);
        PaintControls(dc);
        ::ReleaseDC(hwnd_, dc);
      }
      return;
    }
    case WM_WINDOWPOSCHANGED:
      DefaultHandler(message);
      UpdateBoundsFromWindow();
      return;
    case WM_SETFOCUS:
      DefaultHandler(message);
      DoEnter();
      return;
    case WM_KILLFOCUS:
      DefaultHandler(message);
      DoExit();
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
      if (HandleKeyMessage(message)) return;
      break;
    case WM_CONTEXTMENU:
      ContextMenu(message);
      return;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      TControl* target = ControlAtPos(p);
      int x = p.x, y = p.y;
      if (target) {
        x -= target->Left();
        y -= target->Top();
      } else {
        target = this;
      }
      TShiftState shift = MouseKeysToShiftState(message.WParam);
      switch (message.Msg) {
        case WM_MOUSEMOVE:
          ApplicationHintMouseMove(target);
          target->MouseMove(shift, x, y);
          break;
        case WM_LBUTTONDOWN:
          CancelApplicationHint();
          target->MouseDown(TMouseButton::mbLeft, shift, x, y);
          break;
        case WM_RBUTTONDOWN:
          CancelApplicationHint();
          target->MouseDown(TMouseButton::mbRight, shift, x, y);
          break;
        case WM_MBUTTONDOWN:
          target->MouseDown(TMouseButton::mbMiddle, shift, x, y);
          break;
        case WM_LBUTTONUP:
          target->MouseUp(TMouseButton::mbLeft, shift, x, y);
          if (target != this) target->Click();
          break;
        case WM_RBUTTONUP:
          target->MouseUp(TMouseButton::mbRight, shift, x, y);
          break;
        case WM_MBUTTONUP:
          target->MouseUp(TMouseButton::mbMiddle, shift, x, y);
          break;
        case WM_LBUTTONDBLCLK:
          target->MouseDown(TMouseButton::mbLeft, shift | ssDouble, x, y);
          target->DblClick();
          break;
        default:
          break;
      }
      break;
    }
    case WM_MOUSELEAVE:
      CancelHintFor(this);
      break;
    default:
      break;
  }
  TControl::Dispatch(message);
}

// ---- TCustomControl ------------------------------------------------------------------

void TCustomControl::Dispatch(TMessage& message) {
  // The control and its graphic controls painted into a device context, the canvas over it
  // for the while.
  auto paint_into = [this](HDC dc) {
    canvas_.SetHandle(dc);
    canvas_.Font.Assign(Font());
    try {
      Paint();
      PaintControls(dc);
    } catch (...) {
      canvas_.SetHandle(nullptr);
      throw;
    }
    canvas_.SetHandle(nullptr);
  };
  switch (message.Msg) {
    case WM_PRINTCLIENT:
      // The client area painted into the given device context (off-screen pictures).
      paint_into(reinterpret_cast<HDC>(message.WParam));
      message.Result = 0;
      return;
    case WM_PAINT: {
      PaintScope paint(hwnd_);
      paint_into(paint.dc());
      message.Result = 0;
      return;
    }
    case WM_LBUTTONUP: {
      TWinControl::Dispatch(message);
      POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      RECT r = ClientRect();
      if (::PtInRect(&r, p) && !ControlAtPos(p)) Click();
      return;
    }
    default:
      TWinControl::Dispatch(message);
  }
}

// ---- window classes ------------------------------------------------------------------

void RegisterFrameworkWindowClass(const wchar_t* name, UINT class_style, HBRUSH background) {
  if (IsFrameworkWindowClass(name)) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = class_style;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  wc.hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), L"MAINICON");
  wc.lpfnWndProc = &TWinControl::WindowProc;
  if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    RaiseLastOSError("RegisterClassEx(" + FromWide(name) + ")");
  }
  FrameworkClasses().insert(name);
}
