/*
 * Runs the drop-down window of an edit control: a system list box registered under a class of its
 * own and created as a popup. Items are filled before the window exists; a WM_SETTEXT then selects
 * the matching item and sets the height. Dispatch catches the mouse and keys, moves the selection
 * and reports the end through CloseOwner to Host. The chosen text travels back by WM_GETTEXT.
 */
#include "controls/dc_popup_list.h"

#include <windowsx.h>

#include <algorithm>

#include "controls/dc_window_text.h"
#include "framework/strings.h"

namespace {
constexpr int kMaxVisibleItems = 7;

// A class of its own over the system's list box whose windows save the screen they cover
// (CS_SAVEBITS): the form under a closing drop-down need not repaint.
const wchar_t kPopupListClass[] = L"ParloxPopupListBox";

// Copies the system list box's class data, window procedure included, and registers it under the
// private name. The flag is set last, so a call that raised is tried again next time.
void RegisterPopupListClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  if (!::GetClassInfoExW(nullptr, L"LISTBOX", &wc)) RaiseLastOSError("GetClassInfoEx(LISTBOX)");
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = kPopupListClass;
  wc.style = (wc.style & ~static_cast<UINT>(CS_GLOBALCLASS)) | CS_SAVEBITS;
  if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    RaiseLastOSError("RegisterClassEx(ParloxPopupListBox)");
  }
  registered = true;
}

}  // namespace

TPopupListBox::TPopupListBox(TComponent* owner) : TDCListBox(owner) {
  SetVisible(false);
  SetTabStop(false);
  width_ = 121;
  height_ = 93;
}

void TPopupListBox::SetDisplayNames(bool value) {
  if (value == display_names_) return;
  display_names_ = value;
  Invalidate();
}

void TPopupListBox::SetParent(TWinControl* parent) {
  // An edit control takes the list over through AdoptPopup, and the ordinary parenting below is
  // skipped.
  if (auto* edit = dynamic_cast<TCustomDCEdit*>(parent)) {
    edit->AdoptPopup(this);
    return;
  }
  TDCListBox::SetParent(parent);
}

void TPopupListBox::CreateParams(TCreateParams& params) {
  TDCListBox::CreateParams(params);
  RegisterPopupListClass();
  params.class_name = kPopupListClass;
  // WS_CHILD and WS_POPUP exclude each other, so the child style must go before the popup style is
  // added.
  params.style &= ~static_cast<DWORD>(WS_CHILD | WS_TABSTOP | WS_VISIBLE);
  params.style |= WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_HASSTRINGS | LBS_NOTIFY;
  params.ex_style &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
  params.ex_style |= WS_EX_TOOLWINDOW;
  // Owned by the edit's window, so that it stays above the form and leaves with it.
  if (Host && Host->HandleAllocated()) params.parent = ::GetAncestor(Host->Handle(), GA_ROOT);
}

void TPopupListBox::CreateWnd() {
  // Filled before the window exists: the window then takes each item once.
  if (Items().Count() == 0) FillItems();
  TDCListBox::CreateWnd();
}

void TPopupListBox::InitializeWnd() {
  TDCListBox::InitializeWnd();
  ::SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, ItemHeight());
}

void TPopupListBox::FontChanged() {
  TDCListBox::FontChanged();
  TEXTMETRICW metrics{};
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, Font().Handle());
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  // One pixel above the font's height, and at least 9: a height of 13 gives 14, a height of 6
  // gives 9.
  SetItemHeight(std::max(static_cast<int>(metrics.tmHeight) + 1, 9));
  if (HandleAllocated()) {
    DestroyWnd();
    RecreateWnd();
  }
}

// An empty list still counts as one row: 0 items give 1, 3 give 3, 20 give 7.
int TPopupListBox::VisibleItemCount() { return std::clamp(Items().Count(), 1, kMaxVisibleItems); }

std::string TPopupListBox::SelectedText() {
  int index = ItemIndex();
  return index >= 0 && index < Items().Count() ? Items()[index] : std::string();
}

void TPopupListBox::SelectText(const std::string& text) {
  std::wstring wide = ToWide(text);
  // LB_FINDSTRING matches the start of an item without regard to case, and -1 makes it search from
  // the first item. No match clears the selection.
  LRESULT found = ::SendMessageW(Handle(), LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wide.c_str()));
  SetItemIndex(found == LB_ERR ? -1 : static_cast<int>(found));
}

void TPopupListBox::CloseOwner(bool accept) {
  if (Host) Host->CloseUp(accept);
}

void TPopupListBox::CNCommand(WORD code) {
  TDCListBox::CNCommand(code);
  if (code == LBN_SELCHANGE && Host) Host->Change();
}

// Over an item, selects it; above or below the client area, each call moves one item that way and
// stops at the end. With nothing selected (-1), a point below the list selects item 0.
void TPopupListBox::TrackMouse(POINT p) {
  int item = ItemAtPos(p, true);
  if (item >= 0) {
    SetItemIndex(item);
    return;
  }
  int current = ItemIndex();
  if (p.y >= ClientHeight()) {
    if (current + 1 < Items().Count()) SetItemIndex(current + 1);
  } else if (p.y < 0) {
    if (current > 0) SetItemIndex(current - 1);
  }
}

void TPopupListBox::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_SETTEXT: {
      auto* text = reinterpret_cast<const wchar_t*>(message.LParam);
      SelectText(text ? FromWide(text) : std::string());
      int item_height = static_cast<int>(::SendMessageW(Handle(), LB_GETITEMHEIGHT, 0, 0));
      SetClientSize(ClientWidth(), item_height * VisibleItemCount());
      message.Result = TRUE;
      return;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      AnswerTextMessage(message, SelectedText());
      return;
    // Not passed on, so the system list box does not start its own mouse tracking beside
    // TrackMouse.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      int item = ItemAtPos(POINT{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)}, true);
      if (item >= 0) SetItemIndex(item);
      message.Result = 0;
      return;
    }
    case WM_MOUSEMOVE:
      if (::GetAsyncKeyState(VK_LBUTTON) < 0) TrackMouse(POINT{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)});
      message.Result = 0;
      return;
    case WM_LBUTTONUP: {
      POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      RECT client = ClientRect();
      if (::GetCapture() == hwnd_) ::ReleaseCapture();
      // A release inside the client area accepts, one outside it cancels.
      CloseOwner(::PtInRect(&client, p) != FALSE);
      message.Result = 0;
      return;
    }
    case WM_KEYDOWN:
      if ((message.WParam == VK_RETURN || message.WParam == VK_ESCAPE) && (KeyboardShiftState() & (ssShift | ssCtrl | ssAlt)) == 0) {
        CloseOwner(message.WParam == VK_RETURN);
        message.Result = 0;
        return;
      }
      break;
    case WM_CHAR:
      if (message.WParam == VK_RETURN || message.WParam == VK_ESCAPE) {
        message.Result = 0;
        return;
      }
      break;
    case WM_GETDLGCODE:
      TDCListBox::Dispatch(message);
      // Keeps dialog navigation from taking Enter and Escape before the list sees them.
      message.Result |= DLGC_WANTALLKEYS;
      return;
    case WM_MOUSEACTIVATE:
      // The click still arrives, but activation stays where it was.
      message.Result = MA_NOACTIVATE;
      return;
    case WM_ACTIVATEAPP:
      // A zero WParam means the application is losing activation; the base still gets the message
      // afterwards.
      if (!message.WParam) CloseOwner(false);
      break;
    default:
      break;
  }
  TDCListBox::Dispatch(message);
}
