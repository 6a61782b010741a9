/*
 * Shows the drop-down list of a bar combo as a pop-up window around a native list box, without
 * taking the focus from the combo's editor. Mouse messages of the list are answered by its
 * replaced window procedure, and key messages reaching the pop-up are passed on to the list.
 * Moving the selection by key reports through OnSelect, choosing a row through OnChoose. The
 * strings are also kept in this object, so they outlive the window and fill the list again when it
 * is recreated. The owner window has to be set before the handle is created, as a later change
 * destroys it.
 */
#include "bars/dropdown_list_box.h"

#include <windowsx.h>

#include "bars/button_items.h"
#include "bars/manager.h"
#include "framework/application.h"
#include "framework/strings.h"

namespace {

const wchar_t kDropDownClass[] = L"ParloxBarDropDown";
// The property under which a list window carries its object, so that ListProc can find it.
const wchar_t kListProperty[] = L"ParloxBarDropDownList";
// It matches what PaintBorder draws: two one-pixel frames, or a raised edge two pixels thick.
constexpr int kBorder = 2;  // the frame on every side

}  // namespace

TdxBarDropDownListBox::TdxBarDropDownListBox(TdxBarCustomCombo* combo) : TCustomControl(nullptr), combo_(combo) {
  SetVisible(false);
  TakeFont(nullptr);
}

TdxBarDropDownListBox::~TdxBarDropDownListBox() {
  // Done here and not left to the base destructor, by which time this class's DestroyWnd could no
  // longer be called.
  if (HandleAllocated()) DestroyWindowHandle();
}

void TdxBarDropDownListBox::CreateParams(TCreateParams& params) {
  RegisterFrameworkWindowClass(kDropDownClass, CS_DBLCLKS | CS_SAVEBITS);
  TCustomControl::CreateParams(params);
  params.class_name = kDropDownClass;
  params.style = WS_POPUP | WS_CLIPCHILDREN;
  params.ex_style = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
  // For a WS_POPUP window the parent given is its owner: the list stays above it and is destroyed
  // with it.
  params.parent = owner_;
  params.width = 100;
  params.height = 100;
}

void TdxBarDropDownListBox::SetOwnerWindow(HWND owner) {
  if (owner == owner_) return;
  owner_ = owner;
  // The owner is passed when the window is created, so the old handle goes and the next creation
  // uses the new owner.
  if (HandleAllocated()) DestroyWindowHandle();
}

void TdxBarDropDownListBox::InitializeWnd() {
  RECT client;
  ::GetClientRect(hwnd_, &client);
  list_ = ::CreateWindowExW(0, L"LISTBOX", L"",
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOTIFY |
                                LBS_NOINTEGRALHEIGHT,
                            0, 0, client.right, client.bottom, hwnd_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  // Without a list box the object still works as a store of strings; the other methods test list_
  // for null.
  if (!list_) return;
  ::SetPropW(list_, kListProperty, this);
  // The property is set before this, as ListProc looks it up on every message. Until the old
  // procedure is stored, ListProc falls back to DefWindowProc.
  list_proc_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(list_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TdxBarDropDownListBox::ListProc)));
  ::SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), FALSE);
  std::vector<std::string> items;
  // SetItems assigns to items_, so the strings are moved to a local first and come back through
  // its argument.
  items.swap(items_);
  SetItems(items);
  // Drawn as focused while the combo's editor keeps the real focus.
  ::CallWindowProcW(list_proc_, list_, WM_SETFOCUS, 0, 0);
}

void TdxBarDropDownListBox::DestroyWnd() {
  if (list_) {
    // The list's own procedure returns before the property is removed, so no message reaches
    // ListProc without its object. The strings in items_ stay for the next window.
    if (list_proc_) ::SetWindowLongPtrW(list_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(list_proc_));
    ::RemovePropW(list_, kListProperty);
  }
  list_ = nullptr;
  list_proc_ = nullptr;
}

void TdxBarDropDownListBox::SetItems(const std::vector<std::string>& items) {
  items_ = items;
  if (!list_) return;
  ::SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(list_, LB_RESETCONTENT, 0, 0);
  // The list box has no sorting style, so row numbers equal the positions in items_.
  for (const std::string& item : items_) {
    std::wstring wide = ToWide(item);
    ::SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }
  ::SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list_, nullptr, TRUE);
}

void TdxBarDropDownListBox::TakeFont(HFONT bar_font) {
  // The bar's font has precedence; without one the manager's is taken. The colour is set after
  // either, since both replace the font.
  if (bar_font) {
    font_.SetHandle(bar_font);
  } else if (combo_ && combo_->BarManager()) {
    font_.Assign(combo_->BarManager()->Font());
  }
  font_.SetColor(clWindowText);
  if (list_) ::SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), FALSE);
}

int TdxBarDropDownListBox::Count() const { return static_cast<int>(items_.size()); }

// Gives -1 without a selection, as LB_ERR has that value, and also while there is no list.
int TdxBarDropDownListBox::ItemIndex() const {
  return list_ ? static_cast<int>(::SendMessageW(list_, LB_GETCURSEL, 0, 0)) : -1;
}

// An index of -1 clears the selection. LB_SETCURSEL sends no LBN_SELCHANGE, so a selection made
// here, also by hovering, does not call OnSelect.
void TdxBarDropDownListBox::SetItemIndex(int index) {
  if (list_) ::SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int TdxBarDropDownListBox::TopIndex() const {
  return list_ ? static_cast<int>(::SendMessageW(list_, LB_GETTOPINDEX, 0, 0)) : 0;
}

void TdxBarDropDownListBox::SetTopIndex(int index) {
  if (list_) ::SendMessageW(list_, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
}

void TdxBarDropDownListBox::CaptureMouse() {
  if (!HandleAllocated()) return;
  ::SetCapture(Handle());
  // The flags are set after SetCapture, because a WM_CAPTURECHANGED reaching this window clears
  // both.
  CapturedAfterDropDown = true;
  pressed_in_combo_ = true;
}

// Takes a point in the list's client coordinates. LB_ITEMFROMPOINT answers with the nearest row
// even for a point outside, hence the test of the client area first; the comparison with Count
// covers an empty list.
int TdxBarDropDownListBox::EntryAt(POINT list_point) const {
  if (!list_) return -1;
  RECT client;
  ::GetClientRect(list_, &client);
  if (!::PtInRect(&client, list_point)) return -1;
  LRESULT hit = ::SendMessageW(list_, LB_ITEMFROMPOINT, 0, MAKELPARAM(list_point.x, list_point.y));
  if (HIWORD(hit)) return -1;
  int index = LOWORD(hit);
  return index < Count() ? index : -1;
}

// A release where no row lies comes in as -1 and chooses nothing. The selection is set first, so
// the handler already finds the chosen row selected.
void TdxBarDropDownListBox::Choose(int index) {
  if (index < 0) return;
  SetItemIndex(index);
  if (OnChoose) OnChoose(index);
}

void TdxBarDropDownListBox::PaintBorder() {
  // The window context includes the frame outside the client area, and its coordinates start at
  // the window's corner, so the screen rectangle is shifted to (0,0).
  HDC dc = ::GetWindowDC(hwnd_);
  if (!dc) return;
  RECT r;
  ::GetWindowRect(hwnd_, &r);
  ::OffsetRect(&r, -r.left, -r.top);
  TdxBarManager* manager = combo_ ? combo_->BarManager() : nullptr;
  if (manager && manager->IsFlat()) {
    ::FrameRect(dc, &r, ::GetSysColorBrush(COLOR_BTNSHADOW));
    ::InflateRect(&r, -1, -1);
    ::FrameRect(dc, &r, ::GetSysColorBrush(COLOR_WINDOW));
  } else {
    ::DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  }
  ::ReleaseDC(hwnd_, dc);
}

LRESULT CALLBACK TdxBarDropDownListBox::ListProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* self = static_cast<TdxBarDropDownListBox*>(::GetPropW(hwnd, kListProperty));
  if (!self || !self->list_proc_) return ::DefWindowProcW(hwnd, msg, wparam, lparam);
  return ExceptionBarrier(self, LRESULT{0}, [&] { return self->ListMessage(msg, wparam, lparam); });
}

LRESULT TdxBarDropDownListBox::ListMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  switch (msg) {
    // The list never takes the focus: the combo's editor keeps it.
    case WM_LBUTTONDOWN:
    // A double click is treated as another press: it selects, and the release that follows
    // chooses.
    case WM_LBUTTONDBLCLK:
      if (int index = EntryAt(p); index >= 0) SetItemIndex(index);
      return 0;
    case WM_LBUTTONUP:
      Choose(EntryAt(p));
      return 0;
    case WM_MOUSEMOVE:
      // The selection follows the mouse; the comparison saves a repaint for every move within one
      // row.
      if (int index = EntryAt(p); index >= 0 && index != ItemIndex()) SetItemIndex(index);
      return 0;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    default:
      return ::CallWindowProcW(list_proc_, list_, msg, wparam, lparam);
  }
}

void TdxBarDropDownListBox::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_MOUSEACTIVATE:
      message.Result = MA_NOACTIVATE;
      return;
    case WM_SIZE:
      if (list_) {
        RECT client;
        ::GetClientRect(hwnd_, &client);
        ::MoveWindow(list_, 0, 0, client.right, client.bottom, TRUE);
      }
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      // The first key of a list without a selection starts from its top visible row.
      if (list_ && message.Msg == WM_KEYDOWN && ItemIndex() < 0 && Count() > 0) SetItemIndex(TopIndex());
      // If the key moves the selection, the list answers with LBN_SELCHANGE, which arrives below
      // as WM_COMMAND and leads to OnSelect.
      if (list_) message.Result = ::SendMessageW(list_, message.Msg, message.WParam, message.LParam);
      return;
    case WM_NCCALCSIZE: {
      // Whichever form the message has, its data begins with the window rectangle. Shrinking it
      // leaves the strip that PaintBorder fills.
      auto* rect = reinterpret_cast<RECT*>(message.LParam);
      if (rect) ::InflateRect(rect, -kBorder, -kBorder);
      message.Result = 0;
      return;
    }
    case WM_NCPAINT:
      PaintBorder();
      message.Result = 0;
      return;
    case WM_ERASEBKGND:
      // The list covers the whole client area, so erasing behind it would just add flicker.
      message.Result = 1;
      return;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      // The mouse taken after the opening press: the list follows it, the release chooses.
      // While the press that opened the list is still on the combo, its release only lets
      // the mouse go; once the mouse was in the list, the release takes the selected row,
      // wherever it happens.
      if (CapturedAfterDropDown && list_) {
        POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
        ::MapWindowPoints(hwnd_, list_, &p, 1);
        int index = EntryAt(p);
        if (message.Msg == WM_MOUSEMOVE) {
          RECT client;
          ::GetClientRect(list_, &client);
          if (::PtInRect(&client, p)) pressed_in_combo_ = false;
          if (index >= 0 && index != ItemIndex()) SetItemIndex(index);
        } else {
          // Copied before ReleaseCapture, whose WM_CAPTURECHANGED comes back to this window at
          // once and clears the flag.
          bool pressed_in_combo = pressed_in_combo_;
          CapturedAfterDropDown = false;
          pressed_in_combo_ = false;
          if (::GetCapture() == hwnd_) ::ReleaseCapture();
          if (!pressed_in_combo) Choose(ItemIndex());
        }
        message.Result = 0;
        return;
      }
      break;
    case WM_CAPTURECHANGED:
      // If something else takes the capture, the tracking ends without a choice.
      CapturedAfterDropDown = false;
      pressed_in_combo_ = false;
      break;
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(message.LParam) == list_ && HIWORD(message.WParam) == LBN_SELCHANGE) {
        if (OnSelect) OnSelect(ItemIndex());
        message.Result = 0;
        return;
      }
      break;
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
      if (measure && combo_) {
        // The combo starts from the height the list box proposes; the result is kept at 1 or more.
        // With variable row heights this message comes as the rows are added.
        int height = static_cast<int>(measure->itemHeight);
        combo_->MeasureItem(static_cast<int>(measure->itemID), height);
        measure->itemHeight = static_cast<UINT>(std::max(height, 1));
      }
      message.Result = TRUE;
      return;
    }
    case WM_DRAWITEM: {
      auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
      if (draw && combo_ && draw->hwndItem == list_) {
        bool selected = (draw->itemState & ODS_SELECTED) != 0;
        // The device context belongs to the list box and is lent for this message, so the canvas
        // lets go of it on an exception as well.
        list_canvas_.SetHandle(draw->hDC);
        list_canvas_.Font.Assign(font_);
        list_canvas_.Font.SetColor(SystemColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        list_canvas_.Brush.SetColor(SystemColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        try {
          // An item number of -1 comes from an empty list, where there is no row to draw and just
          // the background is filled.
          if (draw->itemID != static_cast<UINT>(-1)) {
            combo_->DrawItem(static_cast<int>(draw->itemID), draw->rcItem, draw->itemState);
          } else {
            list_canvas_.FillRect(draw->rcItem);
          }
        } catch (...) {
          list_canvas_.SetHandle(nullptr);
          throw;
        }
        list_canvas_.SetHandle(nullptr);
      }
      message.Result = TRUE;
      return;
    }
    default:
      break;
  }
  TCustomControl::Dispatch(message);
}
