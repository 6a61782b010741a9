// The edit control's message handling: the outer window's messages, and EditWndProc,
// which sees every message of the inner editor before the editor does.
#include <windowsx.h>

#include "controls/dc_edit.h"
#include "framework/form.h"
#include "framework/menus.h"
#include "framework/strings.h"

namespace {

constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT_PTR kScrollTimer = 2;

// WM_SYSCHAR is not in the list, so it skips the key handlers and goes straight to the editor.
bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP || message == WM_SYSKEYUP ||
         message == WM_CHAR;
}

// Messages that may change the editor's text.
bool MayChangeText(const TMessage& message) {
  switch (message.Msg) {
    case WM_CHAR:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case EM_REPLACESEL:
      return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
      // Any key held with Shift, Ctrl or Alt counts, which covers shortcuts such as Ctrl+V. A
      // needless yes is harmless, because EditWndProc compares the text before it calls Change.
      return message.WParam == VK_DELETE || (KeyboardShiftState() & (ssShift | ssCtrl | ssAlt)) != 0;
    default:
      return false;
  }
}

char CharOf(WPARAM code) {
  std::string text = FromWide(std::wstring(1, static_cast<wchar_t>(code)));
  return text.empty() ? '\0' : text[0];
}

// The form's key preview, switched off while the editor handles a key the form has seen.
class KeyPreviewOff {
 public:
  // A null form is allowed and makes the object do nothing; EditWndProc passes null for messages
  // that are not keys.
  explicit KeyPreviewOff(TCustomForm* form) : form_(form), was_(form && form->KeyPreview) {
    if (form_) form_->KeyPreview = false;
  }
  KeyPreviewOff(const KeyPreviewOff&) = delete;
  KeyPreviewOff& operator=(const KeyPreviewOff&) = delete;
  ~KeyPreviewOff() {
    if (form_) form_->KeyPreview = was_;
  }

 private:
  TCustomForm* form_;
  bool was_;
};

}  // namespace

void TCustomDCEdit::ForwardToPopup(TMessage& message) {
  if (popup_ && popup_->HandleAllocated()) {
    message.Result = ::SendMessageW(popup_->Handle(), message.Msg, message.WParam, message.LParam);
  } else {
    message.Result = 0;
  }
}

void TCustomDCEdit::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_SETFOCUS: {
      DefaultHandler(message);
      HWND previous = reinterpret_cast<HWND>(message.WParam);
      if (editor_ && editor_->HandleAllocated() && editor_->Enabled()) {
        // True just while the nested SetFocus passes the focus on to the inner editor.
        enter_guard_ = true;
        ::SetFocus(editor_->Handle());
        enter_guard_ = false;
      }
      // Focus moving between the control's own windows is no arrival, so FocusArrived runs only
      // when it comes from elsewhere.
      if (!IsOwnWindow(previous)) FocusArrived();
      return;
    }
    case WM_KILLFOCUS:
      DefaultHandler(message);
      if (!IsOwnWindow(reinterpret_cast<HWND>(message.WParam))) FocusLeft();
      return;
    case WM_GETDLGCODE:
      message.Result = DialogCode();
      return;
    case WM_SETTEXT:
      caption_ = message.LParam ? FromWide(reinterpret_cast<const wchar_t*>(message.LParam)) : std::string();
      DefaultHandler(message);
      return;
    case WM_SETCURSOR: {
      DWORD position = ::GetMessagePos();
      // The signed macros matter here: screen coordinates are negative on a monitor to the left of
      // or above the primary one.
      POINT p{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
      ::ScreenToClient(hwnd_, &p);
      TCursor cursor = crDefault;
      // Button 2 is tested first because each test checks only a left edge, and a point over
      // button 2 can also lie to the right of button 1's edge.
      if (button2_ && button2_->Visible() && p.x >= button2_->Left()) {
        cursor = button2_params_->Cursor;
      } else if (button1_ && button1_->Visible() && p.x > button1_->Left()) {
        cursor = button1_params_->Cursor;
      }
      if (cursor != crDefault && LOWORD(message.LParam) == HTCLIENT) {
        ::SetCursor(CursorHandle(cursor));
        message.Result = TRUE;
        return;
      }
      break;
    }
    case WM_TIMER:
      if (message.WParam == kHoverTimer) {
        HoverTimerTick();
        return;
      }
      if (message.WParam == kScrollTimer) {
        ScrollTimerTick();
        return;
      }
      break;
    case WM_MOUSEMOVE:
      NoteMouseMove(hwnd_);
      break;
    case WM_MOUSELEAVE:
      NoteMouseLeave();
      break;
    case WM_CANCELMODE:
      // Closes without accepting the popup's text; the message then continues to the inherited
      // handling.
      CloseUp(false);
      break;
    default:
      if (IsKeyMessage(message.Msg) && dropped_down_) {
        ForwardToPopup(message);
        return;
      }
      break;
  }
  TCustomControl::Dispatch(message);
}

// Runs the control's mouse events for messages aimed at the inner editor. Setting handled makes
// EditWndProc stop, so the editor does not see the message.
void TCustomDCEdit::EditorMouse(TMessage& message, bool& handled) {
  UINT msg = message.Msg;
  if (msg != WM_LBUTTONDOWN && msg != WM_LBUTTONDBLCLK && msg != WM_RBUTTONUP && msg != WM_LBUTTONUP &&
      msg != WM_MOUSEMOVE && msg != WM_MOUSELEAVE) {
    return;
  }
  HWND editor = editor_->Handle();
  if (msg == WM_MOUSEMOVE) {
    NoteMouseMove(editor);
    return;
  }
  if (msg == WM_MOUSELEAVE) {
    NoteMouseLeave();
    return;
  }
  // Mapped below from the editor's to the outer window's coordinates, which the mouse events then
  // receive.
  POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  ::MapWindowPoints(editor, hwnd_, &p, 1);
  TShiftState shift = MouseKeysToShiftState(message.WParam);
  switch (msg) {
    case WM_LBUTTONDOWN:
      // Cleared before MouseDown and set by the WM_KILLFOCUS case of EditWndProc. It thus reveals
      // a handler that moved the focus away, even if the focus came back, and the click is then
      // withheld from the editor.
      editor_lost_focus_ = false;
      MouseDown(TMouseButton::mbLeft, shift, p.x, p.y);
      if (!Focused() || editor_lost_focus_) {
        message.Result = 0;
        handled = true;
      }
      return;
    case WM_LBUTTONDBLCLK:
      if (!dropped_down_) {
        MouseDown(TMouseButton::mbLeft, shift | ssDouble, p.x, p.y);
        DblClick();
      }
      message.Result = 0;
      handled = true;
      return;
    case WM_RBUTTONUP:
      MouseUp(TMouseButton::mbRight, shift, p.x, p.y);
      if (TPopupMenu* menu = PopupMenu(); menu && menu->AutoPopup) {
        POINT screen{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
        ::ClientToScreen(editor, &screen);
        menu->PopupComponent = this;
        menu->Popup(screen.x, screen.y);
        // Swallowing the button release keeps the editor from bringing up its own context menu
        // after this one.
        message.Result = 0;
        handled = true;
      }
      return;
    case WM_LBUTTONUP: {
      MouseUp(TMouseButton::mbLeft, shift, p.x, p.y);
      // Only noted here: EditWndProc opens the drop-down once the editor has processed the
      // release. editor_clicked_ requires that the press went to the editor too.
      if (drop_down_on_click_ && !dropped_down_ && editor_clicked_) pending_drop_down_ = true;
      RECT client;
      ::GetClientRect(editor, &client);
      POINT q{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      // A release outside the editor, after dragging off it, is not a click.
      if (::PtInRect(&client, q)) Click();
      return;
    }
    default:
      return;
  }
}

// Order matters: mouse events come first, then key events, then the editor itself, then the edit
// source and the focus bookkeeping, and last a pending drop-down and Change. An event that
// swallows the message ends the chain early.
void TCustomDCEdit::EditWndProc(TMessage& message) {
  auto* editor = dynamic_cast<IDCEditor*>(editor_);
  if (!editor) return;
  // During destruction, or while the editor is not subclassed, messages pass through without
  // raising events.
  if (IsDestroying() || !editor_subclassed_) {
    editor->EditorDispatch(message);
    return;
  }
  const UINT msg = message.Msg;

  bool handled = false;
  EditorMouse(message, handled);
  if (handled) return;

  if (msg == WM_KEYDOWN && message.WParam == VK_RETURN && !dropped_down_) CheckChange();

  if (IsKeyMessage(msg)) {
    if (dropped_down_) {
      // Alt+Up goes to KeyDown instead of the popup; other keys go to the popup while it is open.
      if (msg == WM_SYSKEYDOWN && message.WParam == VK_UP) {
        uint16_t key = VK_UP;
        KeyDown(key, KeyboardShiftState());
      } else {
        ForwardToPopup(message);
      }
      return;
    }
    TCustomForm* form = ParentForm();
    if (msg != WM_CHAR) {
      bool up = msg == WM_KEYUP || msg == WM_SYSKEYUP;
      auto key = static_cast<uint16_t>(message.WParam);
      TShiftState shift = KeyboardShiftState();
      // The form sees the key before the control does. Both get it by reference: setting it to 0
      // swallows the message, and another value is what the editor receives.
      if (form && form->KeyPreview) up ? form->KeyUp(key, shift) : form->KeyDown(key, shift);
      if (key != 0) up ? KeyUp(key, shift) : KeyDown(key, shift);
      if (key == 0) {
        message.Result = 0;
        return;
      }
      message.WParam = key;
    } else {
      char ch = CharOf(message.WParam);
      if (form && form->KeyPreview) form->KeyPress(ch);
      if (ch != 0) KeyPress(ch);
      if (ch == 0) {
        message.Result = 0;
        return;
      }
      message.WParam = ToWide(std::string(1, ch))[0];
    }
  }

  bool text_may_change = MayChangeText(message);
  std::string noted = text_may_change ? GetText() : std::string();

  {
    KeyPreviewOff preview_off(IsKeyMessage(msg) ? ParentForm() : nullptr);
    editor->EditorDispatch(message);
  }

  // The edit source follows each edit at once, not only at the change check.
  if (text_may_change) UpdateEditSource();
  switch (msg) {
    case WM_GETDLGCODE:
      // Added to the editor's own answer, so the keys it asks for stay included.
      message.Result |= DialogCode();
      break;
    case WM_LBUTTONDOWN:
      editor_clicked_ = true;
      break;
    case WM_LBUTTONUP:
      editor_clicked_ = false;
      break;
    case WM_SETFOCUS:
      // Comes after the dispatch because a standard edit creates and shows its caret while
      // handling WM_SETFOCUS.
      if (source_read_only_ && editor_) ::HideCaret(editor_->Handle());
      if (!IsOwnWindow(reinterpret_cast<HWND>(message.WParam))) FocusArrived();
      break;
    case WM_KILLFOCUS: {
      editor_lost_focus_ = true;
      HWND next = reinterpret_cast<HWND>(message.WParam);
      if (!IsOwnWindow(next)) FocusLeft();
      if (repaint_editor_on_focus_ && !flat_) Invalidate();
      break;
    }
    default:
      break;
  }
  if (!dropped_down_) {
    if (pending_drop_down_) {
      pending_drop_down_ = false;
      DropDown();
    }
    // Change needs a real difference in the text and is not raised while the drop-down is open.
    if (text_may_change && GetText() != noted) Change();
  }
}
