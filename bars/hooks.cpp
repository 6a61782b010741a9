/*
 * Hooks the keyboard, mouse and sent messages of the calling thread and turns them into menu
 * behaviour. Keys go to the open menu, or else are tried as popup-menu key, lone Alt or F10,
 * shortcut and accelerator; clicks outside an open menu close it; messages of an owner form go to
 * dxBarFormMessage, which keeps floating bars, colours and the Customize dialog in step with the
 * form. A nonzero result of the keyboard or mouse procedure swallows the event. The procedures
 * share one static HookState, whose flags stop re-entry and carry a key from its press to its
 * release.
 */
#include "bars/hooks.h"

#include <algorithm>
#include <vector>

#include "bars/bar.h"
#include "bars/bar_help.h"
#include "bars/bar_control.h"
#include "bars/button_items.h"
#include "bars/combo_control.h"
#include "bars/customizing_hooks.h"
#include "bars/dock_control.h"
#include "bars/hints.h"
#include "bars/item_control.h"
#include "bars/item_drag.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/mdi_menus.h"
#include "bars/menu_animation.h"
#include "bars/popup_menu_links.h"
#include "bars/quick_customizing.h"
#include "bars/subitem_control.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/form.h"
#include "framework/menus.h"

namespace {

struct HookState {
  HHOOK keyboard = nullptr;
  HHOOK mouse = nullptr;
  HHOOK window = nullptr;
  // While set, KeyboardProcedure swallows the keys it gets, before any other check.
  bool bar_button_held = false;
  // The press of pending_key went to a menu that may close on it; the release must then be
  // swallowed too.
  bool key_up_pending = false;
  WPARAM pending_key = 0;
  // Alt went down and no later key has cleared this, the condition for its release to open the
  // main menu.
  bool alt_pressed = false;
  bool direct_call = false;
  // Set while MouseProcedure works: closing a menu can bring further mouse messages through the
  // hook, and these are let pass.
  bool mouse_reentry = false;
  // Set while FollowActivation shows, hides and sends, which can cause another WM_ACTIVATE.
  bool in_activation = false;
  HWND context_window = nullptr;  // a context-menu key waits for its menu
};

HookState& State() {
  static HookState state;
  return state;
}

// The key state as the thread's messages have it: keys sent in one batch (a paste, a
// program's input) are seen in their order, which the asynchronous state is ahead of.
bool KeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

TShiftState CurrentShift() {
  TShiftState shift = 0;
  if (KeyDown(VK_SHIFT)) shift |= ssShift;
  if (KeyDown(VK_MENU)) shift |= ssAlt;
  if (KeyDown(VK_CONTROL)) shift |= ssCtrl;
  return shift;
}

TShortCut ShortCutOfKey(WPARAM key) {
  // The low byte is the virtual key and the modifiers are added as high bits: Ctrl+S is 0x53 with
  // 0x4000, that is 0x4053.
  TShortCut code = static_cast<TShortCut>(key & 0xFF);
  if (KeyDown(VK_SHIFT)) code |= 0x2000;
  if (KeyDown(VK_CONTROL)) code |= 0x4000;
  if (KeyDown(VK_MENU)) code |= 0x8000;
  return code;
}

// The form whose window this is (not one of its children's).
TCustomForm* FormOf(HWND window) { return dynamic_cast<TCustomForm*>(TWinControl::FromHandle(window)); }

TdxBarControl* BarWindowOf(TdxBar* bar) { return bar ? bar->Control() : nullptr; }

// The visible bars of the manager, the main menu first.
std::vector<TdxBar*> KeyBars(TdxBarManager* manager) {
  std::vector<TdxBar*> bars;
  // The main menu bar is taken whatever its Visible says, and the loop skips it so that it is not
  // listed twice.
  if (TdxBar* main = manager->MainMenuBar()) bars.push_back(main);
  for (int i = 0; i < manager->Bars().Count(); ++i) {
    TdxBar* bar = manager->Bars().Items(i);
    if (bar != manager->MainMenuBar() && bar->Visible()) bars.push_back(bar);
  }
  return bars;
}

// Algorithm 2 of the keys: a shortcut, else an accelerator letter with Alt.
bool ShortCutOrAccelerator(TdxBarManager* manager, WPARAM key) {
  TShortCut code = ShortCutOfKey(key);
  // All bars are asked for a shortcut before an accelerator is tried, so a shortcut on the last
  // bar wins over a letter on the first.
  for (TdxBar* bar : KeyBars(manager)) {
    if (bar->ProcessShortCut(code)) return true;
  }
  if (!KeyDown(VK_MENU)) return false;
  // Alt is what makes the letter an accelerator, so it is taken out; Shift and Ctrl stay in and
  // reach FindAccelerator.
  TShiftState shift = CurrentShift() & ~static_cast<TShiftState>(ssAlt);
  for (TdxBar* bar : KeyBars(manager)) {
    TdxBarControl* window = BarWindowOf(bar);
    if (!window || !window->ItemLinks()) continue;
    TdxBarItemLinks* links = window->ItemLinks();
    TdxBarItemLink* link = links->FindAccelerator(static_cast<uint16_t>(key), shift, nullptr);
    if (!link) continue;
    // A disabled item still uses up the key, which keeps the letter from going on to another bar
    // or to the application.
    if (!link->Item() || !link->Item()->Enabled()) return true;
    // The second search starts from the link just found; coming back to the same link means no
    // other on this bar has the letter.
    bool unique = links->FindAccelerator(static_cast<uint16_t>(key), shift, link) == link;
    TdxBarItemControl* control = link->Control();
    if (!control) return true;
    // With several candidates, or a control that cannot be selected, the key only enters menu mode
    // there and clicks nothing.
    if (!unique || !control->CanSelect()) {
      window->EnterMenuMode(control);
      return true;
    }
    if (auto* sub = dynamic_cast<TdxBarSubItemControl*>(control)) {
      // A menu opens from its bar's menu mode, so that closing the menu ends it too.
      if (!window->InActiveChain()) window->EnterMenuMode(control);
      sub->HandOver = true;
    }
    control->Click(false);
    return true;
  }
  return false;
}

// The manager of the control's form.
TdxBarManager* ContextManager(TWinControl* control) {
  TCustomForm* form = control->ParentForm();
  // A control without a parent form may be the form itself.
  if (!form) form = dynamic_cast<TCustomForm*>(control);
  return dxBarManagerOfForm(form);
}

void CALLBACK ContextMenuTimer(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  ExceptionBarrier(nullptr, [] {
    HWND window = State().context_window;
    // Taken out of the state before the menu runs, so that a key pressed meanwhile can store its
    // own window. The window may also have gone since the key, hence the IsWindow test and the
    // lookup.
    State().context_window = nullptr;
    TWinControl* control = window && ::IsWindow(window) ? TWinControl::FromHandle(window) : nullptr;
    TdxBarManager* manager = control ? ContextManager(control) : nullptr;
    // (-1, -1) is the position WM_CONTEXTMENU carries when a menu is asked for with the keyboard.
    if (manager) manager->PopupMenuLinks().RightClick(control, window, POINT{-1, -1});
  });
}

// True when the focus is in the selected control's own window or a child of it. Such keys belong
// to the editor, and KeyboardProcedure does not send them to the menu.
bool IsInputOfActiveEditor(TCustomdxBarControl* active) {
  TdxBarItemControl* selected = active->SelectedControl();
  if (!selected || !selected->HasOwnWindow()) return false;
  HWND own = selected->OwnWindow();
  HWND focus = ::GetFocus();
  return own && (focus == own || ::IsChild(own, focus));
}

// Returns 1 to swallow the key and 0 to let it pass. The checks come in order of precedence: a
// held bar button, a release still owed, the open menu, a mouse capture, the popup-menu keys, then
// the main menu and the shortcuts. The lambda lets each step leave with a plain return while the
// result is kept outside.
LRESULT KeyboardProcedure(int code, WPARAM key, LPARAM key_data) {
  HookState& s = State();
  LRESULT result = 0;
  // Bit 31 of the key data is set for a release and clear for a press or an auto-repeat.
  bool release = (key_data & 0x80000000) != 0;
  [&] {
    if (s.bar_button_held) {
      result = 1;
      return;
    }
    // A key only looked at (PM_NOREMOVE) comes again when it is taken: it acts once, then.
    if (key == VK_PROCESSKEY || code != HC_ACTION) return;
    // The menu acted on the press, so the release must not reach the window that has the focus
    // now. When Enter chooses an entry and the menu closes, the form would otherwise get a release
    // without its press.
    if (s.key_up_pending && key == s.pending_key && release) {
      s.key_up_pending = false;
      result = 1;
      return;
    }
    TCustomdxBarControl* active = dxBarActiveBarControl();
    TdxBarManager* active_manager = active ? active->BarManager() : nullptr;
    if (active && active_manager && !active_manager->MenuFloatDragging) {
      if (!active->IsCustomizing() && !IsInputOfActiveEditor(active)) {
        HWND focus = ::GetFocus();
        MSG pending;
        // Drops context-menu requests already waiting for the focused window, because the keyboard
        // now belongs to the open menu.
        while (focus && ::PeekMessageW(&pending, focus, WM_CONTEXTMENU, WM_CONTEXTMENU, PM_REMOVE)) {
        }
        // Recorded before the key is sent: the menu may close, or its command may run a message
        // loop of its own, before SendMessageW returns, and the release can arrive in that time.
        if (!release) {
          s.key_up_pending = true;
          s.pending_key = key;
        }
        HWND target = active->Handle();
        ::SendMessageW(target, release ? WM_KEYUP : WM_KEYDOWN, key, key_data);
        // The release stays owed only when no menu is left and the key is still down. With a menu
        // open, the release takes the path above to that menu.
        if (dxBarActiveBarControl() || !KeyDown(static_cast<int>(key))) s.key_up_pending = false;
        result = 1;
        return;
      }
      // Escape while customizing gives up the mouse capture of the active bar and goes no further.
      if (active_manager->IsCustomizingOrDesigning() && key == VK_ESCAPE && active->HandleAllocated() &&
          ::GetCapture() == active->Handle()) {
        ::ReleaseCapture();
        result = 1;
        return;
      }
    }
    // While a window of this thread holds the mouse, as during a drag, keys are left to it.
    if (::GetCapture()) return;
    // The Apps key or Shift+F10: the focused control's linked popup menu.
    bool apps = key == VK_APPS && release;
    bool shift_f10 = key == VK_F10 && !release && KeyDown(VK_SHIFT) && !KeyDown(VK_CONTROL) && !KeyDown(VK_MENU);
    // Both keys end here. Without a linked menu the result stays 0 and the key goes on to the
    // application, but it is not tried as a shortcut.
    if (apps || shift_f10) {
      HWND focus = ::GetFocus();
      TWinControl* control = dxBarFindControl(focus);
      TdxBarManager* manager = control ? ContextManager(control) : nullptr;
      if (manager && manager->PopupMenuLinks().MayShowFor(control)) {
        // The menu's own loop runs after this hook has returned: inside it the key would
        // come through the hook once more and close the menu at once.
        s.context_window = control->Handle();
        ::SetTimer(nullptr, 0, 0, &ContextMenuTimer);
        result = 1;
      }
      return;
    }
    TdxBarManager* manager = dxBarKeyManager();
    // Keys start nothing while the manager is customized or designed, or while it already has a
    // keyboard menu bar.
    if (!manager || manager->IsCustomizingOrDesigning() || manager->KeyboardMenuBar()) return;
    if (release) {
      TdxBarControl* main_window = BarWindowOf(manager->MainMenuBar());
      bool alt_alone = false;
      // Alt opens the main menu only when pressed and released alone. alt_pressed tells that no
      // key came between; the state table also finds what is still held, such as Ctrl, or a mouse
      // button, which has a virtual key in the same table.
      if (key == VK_MENU && s.alt_pressed) {
        BYTE keys[256];
        alt_alone = ::GetKeyboardState(keys) != FALSE;
        // The Alt key itself may still read as down while its release passes the hook.
        for (int k = 0; k < 256 && alt_alone; ++k) {
          if (k == VK_MENU || k == VK_LMENU || k == VK_RMENU) continue;
          // 0x80 is the down bit. The lowest bit is the toggle state, so Caps Lock being on does
          // not count.
          if (keys[k] & 0x80) alt_alone = false;
        }
      }
      bool f10 = manager->UseF10ForMenu && key == VK_F10 && !KeyDown(VK_SHIFT) && !KeyDown(VK_CONTROL) &&
                 !KeyDown(VK_MENU);
      if (main_window && (alt_alone || f10)) {
        s.alt_pressed = false;
        main_window->EnterMenuMode(nullptr);
        result = 1;
        return;
      }
      s.alt_pressed = false;
      return;
    }
    if (key == VK_MENU) {
      // The press itself passes on with result 0; whether it opens the menu is decided at the
      // release.
      s.alt_pressed = true;
      return;
    }
    // Another key makes it a combination: after Alt+F the release of Alt must not open the main
    // menu as well.
    s.alt_pressed = false;
    if (ShortCutOrAccelerator(manager, key)) result = 1;
  }();
  return result;
}

// A key whose command runs a message loop of its own (a dialog, a popup menu) is still at
// the head of the queue while that loop runs: the loop fetches it once more and the hook
// sees it again. That second sight is the same key event: it is swallowed, so that the
// key neither runs the command twice nor reaches the dialog.
struct KeyInProgress {
  bool active = false;
  // One second sight is swallowed per key; a further event with the same data counts as a new key.
  bool repeat_seen = false;
  WPARAM key = 0;
  LPARAM data = 0;
};

KeyInProgress& Current() {
  static KeyInProgress current;
  return current;
}

LRESULT CALLBACK KeyboardHook(int code, WPARAM key, LPARAM key_data) {
  KeyInProgress& current = Current();
  if (code == HC_ACTION && current.active && !current.repeat_seen && key == current.key && key_data == current.data) {
    current.repeat_seen = true;
    return 1;
  }
  // Kept on the stack, so a key handled inside another's message loop has its own record, and the
  // outer key's record, repeat_seen included, comes back when it ends.
  KeyInProgress outer = current;
  if (code == HC_ACTION) current = KeyInProgress{true, false, key, key_data};
  // A key that comes through the hook while an editor's direct call runs (a dialog its
  // command opened) is a hook call of its own.
  bool direct = State().direct_call;
  State().direct_call = false;
  LRESULT own = ExceptionBarrier(nullptr, LRESULT{0}, [&] { return KeyboardProcedure(code, key, key_data); });
  State().direct_call = direct;
  if (code == HC_ACTION) current = outer;
  // The next hook is told of the key even when it was used here, but this hook's nonzero result
  // wins.
  LRESULT next = ::CallNextHookEx(State().keyboard, code, key, key_data);
  return own ? own : next;
}

// Whether the window belongs to the active chain: one of its windows, their children,
// or the drop-down list of an open combo item.
bool InActiveChainWindows(HWND window) {
  // Walks from the active window up through its parents, then below from the active window down
  // through its children, because the active window may stand in the middle of the chain.
  for (TCustomdxBarControl* bar = dxBarActiveBarControl(); bar; bar = bar->ParentBar()) {
    if (!bar->HandleAllocated()) continue;
    HWND own = bar->Handle();
    if (window == own || ::IsChild(own, window)) return true;
    TdxBarItemControl* selected = bar->SelectedControl();
    if (selected && selected->HasOwnWindow()) {
      HWND editor = selected->OwnWindow();
      if (editor && (window == editor || ::IsChild(editor, window))) return true;
    }
    // The list is a top-level window, not a child of the bar, so IsChild on the bar misses it;
    // without this test a click on an entry would count as outside and close the menu. With
    // nothing selected the cast gives nullptr.
    auto* combo = dynamic_cast<TCustomdxBarComboControl*>(selected);
    if (combo && combo->DroppedDown() && combo->Combo()) {
      HWND list = combo->Combo()->GetDropDownWindow();
      if (list && (window == list || ::IsChild(list, window))) return true;
    }
  }
  // A chain also runs from the active window down its children.
  for (TCustomdxBarControl* bar = dxBarActiveBarControl(); bar; bar = bar->ChildBar()) {
    if (bar->HandleAllocated() && (window == bar->Handle() || ::IsChild(bar->Handle(), window))) return true;
  }
  return false;
}

bool IsBarWindow(HWND window) {
  auto* control = dynamic_cast<TCustomdxBarControl*>(TWinControl::FromHandle(window));
  return control && dxBarIsBarControl(control);
}

// Presses and double clicks, in the client area and the frame. Releases are left out because
// MouseProcedure judges them by further conditions.
bool IsButtonMessage(WPARAM message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

LRESULT MouseProcedure(int code, WPARAM message, MOUSEHOOKSTRUCT* record) {
  HookState& s = State();
  if (s.mouse_reentry || code < 0 || !record || !dxBarActiveBarControl()) return 0;
  HWND target = record->hwnd;
  bool up_other = message == WM_RBUTTONUP || message == WM_NCRBUTTONUP || message == WM_MBUTTONUP ||
                  message == WM_NCMBUTTONUP;
  // With a menu open, the release of the right or middle button elsewhere is swallowed, so the
  // window under the cursor does not act on it.
  if (up_other && !IsBarWindow(target) && !InActiveChainWindows(target)) return 1;
  s.mouse_reentry = true;
  // Clears the flag on each way out, also when closing a chain throws; left set, it would turn off
  // the closing of menus by a click.
  struct Reset {
    ~Reset() { State().mouse_reentry = false; }
  } reset;
  // An item drag keeps the menus it opened for its drop.
  bool dragging = dxBarItemDragging() && dxBarDraggingManager() == dxBarActiveBarControl()->BarManager();
  // Each turn closes one chain and looks again, since another bar may be active afterwards. The
  // loop ends when the event is no click, when the target lies in the chain, or when the chain
  // stays open. During a drag the variable is nullptr and the body does not run.
  while (TCustomdxBarControl* active = dragging ? nullptr : dxBarActiveBarControl()) {
    TdxBarManager* manager = active->BarManager();
    bool click = IsButtonMessage(message);
    // The release of the press that opened an animating menu is no click outside it.
    if ((message == WM_LBUTTONUP || message == WM_NCLBUTTONUP) && !IsBarWindow(target) &&
        !dxBarMenuAnimationThreadExists()) {
      auto* tool_bar = dynamic_cast<TdxBarControl*>(active);
      // A left release outside counts as a click for a tool bar or for a menu with a parent bar,
      // unless customizing. A popup menu standing alone stays open on it.
      bool counts = manager && !manager->IsCustomizing() && (tool_bar || active->ParentBar());
      click = click || counts;
    }
    if (!click) break;
    if (InActiveChainWindows(target)) break;
    active->CloseChain();
    if (dxBarActiveBarControl() == active) break;  // it did not close
  }
  // Closing the chain may have hidden the window the event was meant for; a hidden window must not
  // get it.
  if (target && !::IsWindowVisible(target)) return 1;
  return 0;
}

LRESULT CALLBACK MouseHook(int code, WPARAM message, LPARAM data) {
  LRESULT own = ExceptionBarrier(nullptr, LRESULT{0}, [&] {
    // Goes through the public procedure, which adds quick customizing and linked popup menus to
    // the closing of menus.
    return dxBarMouseProcedure(code, message, reinterpret_cast<MOUSEHOOKSTRUCT*>(data));
  });
  LRESULT next = ::CallNextHookEx(State().mouse, code, message, data);
  return own ? own : next;
}

// The messages of an MDI child that count for its frame.
bool IsMDIChildMessage(const CWPSTRUCT& message) {
  // The message is tested first because the hook sees each message sent in the thread, and the
  // parent and class lookups would slow them all.
  if (message.message != WM_CHILDACTIVATE && message.message != WM_DESTROY && message.message != WM_MDIACTIVATE) {
    return false;
  }
  HWND parent = ::GetParent(message.hwnd);
  wchar_t name[256] = {};
  return parent && ::GetClassNameW(parent, name, 256) > 0 && ::lstrcmpiW(name, L"MDICLIENT") == 0;
}

// A WH_CALLWNDPROC hook runs before the window's own procedure, sees sent messages but not posted
// ones, and cannot change or stop them. The manager therefore acts on a form's message before the
// form does.
LRESULT CALLBACK WindowHook(int code, WPARAM flag, LPARAM data) {
  TdxBarManager* mdi_frame_manager = nullptr;
  HWND mdi_child = nullptr;
  UINT mdi_message = 0;
  ExceptionBarrier(nullptr, [&] {
    if (code < 0) return;
    auto* message = reinterpret_cast<CWPSTRUCT*>(data);
    if (!message) return;
    HWND window = message->hwnd;
    bool mdi = IsMDIChildMessage(*message);
    if (mdi) {
      mdi_child = window;
      mdi_message = message->message;
      // The parent of an MDI child is the MDICLIENT window, and the parent of that is the frame.
      window = ::GetParent(::GetParent(window));
      if (TCustomForm* frame = FormOf(window)) mdi_frame_manager = dxBarManagerOfForm(frame);
      if (message->message != WM_DESTROY) return;
    }
    if (message->message == WM_HELP && dxBarActiveBarControl()) {
      // Help asked outside the active menu's form (in the menu itself) is that form's.
      TdxBarManager* manager = dxBarActiveBarControl()->BarManager();
      TCustomForm* owner = manager ? manager->OwnerForm() : nullptr;
      if (owner && owner->HandleAllocated()) {
        HWND form_window = owner->Handle();
        if (window != form_window && !::IsChild(form_window, window)) window = form_window;
      }
    }
    TCustomForm* form = FormOf(window);
    if (!form) return;
    if (TdxBarManager* manager = dxBarManagerOfForm(form)) {
      dxBarFormMessage(manager, message->message, message->wParam, message->lParam);
    }
  });
  LRESULT result = ::CallNextHookEx(State().window, code, flag, data);
  // Done after the rest of the hook chain. A child in WM_DESTROY still exists at this point, so
  // its handle is passed along to tell it from the children that stay; for the other messages
  // nullptr is passed.
  if (mdi_frame_manager) {
    ExceptionBarrier(nullptr, [&] {
      dxBarUpdateMDIState(mdi_frame_manager, mdi_message == WM_DESTROY ? mdi_child : nullptr);
    });
  }
  return result;
}

// Gives a separate list of the floating windows that have a handle, so callers can hide, show and
// raise them without walking the manager's bars meanwhile.
std::vector<TdxBarControl*> FloatingWindows(TdxBarManager* manager) {
  std::vector<TdxBarControl*> windows;
  for (int i = 0; i < manager->Bars().Count(); ++i) {
    TdxBarControl* window = manager->Bars().Items(i)->Control();
    if (window && window->IsFloating() && window->HandleAllocated()) windows.push_back(window);
  }
  return windows;
}

HWND ActiveMDIChildOf(TCustomForm* form) {
  return form && form->HandleAllocated() ? dxBarActiveMDIChildOf(form->Handle()) : nullptr;
}

HWND CustomizingDialogWindow() {
  const auto& dialog = dxBarCustomizingHooks().customizing_dialog;
  return dialog ? dialog() : nullptr;
}

// Floating bars follow the activation of their form.
void FollowActivation(TdxBarManager* manager, bool active, HWND other) {
  HookState& s = State();
  if (s.in_activation) return;
  s.in_activation = true;
  struct Reset {
    ~Reset() { State().in_activation = false; }
  } reset;
  TCustomForm* form = manager->OwnerForm();
  if (!active) {
    TCustomdxBarControl* chain = dxBarActiveBarControl();
    // Only a menu of this manager is closed; one that belongs to another form's manager stays.
    if (chain && chain->BarManager() == manager) CloseActiveChain();
    // Focus going to a window of this thread that is no form (a bar's menu, an editor),
    // or to the Customize dialog while customizing, keeps the floating bars.
    bool own_thread = other && ::GetWindowThreadProcessId(other, nullptr) == ::GetCurrentThreadId();
    if (own_thread && (!FormOf(other) || (manager->IsCustomizing() && other == CustomizingDialogWindow()))) return;
    for (TdxBarControl* window : FloatingWindows(manager)) {
      ::SetWindowPos(window->Handle(), nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
    // WM_NCACTIVATE with FALSE draws the form's title bar as inactive. It is reached only when the
    // bars were hidden, not when the focus stayed with a menu or editor of this thread.
    if (form && form->HandleAllocated()) ::SendMessageW(form->Handle(), WM_NCACTIVATE, FALSE, 0);
    return;
  }
  // A minimized form can be active too, but its floating bars must not appear without it.
  if (form && form->HandleAllocated() && ::IsIconic(form->Handle())) return;
  for (TdxBarControl* window : FloatingWindows(manager)) {
    // Every visible bar, also one made visible while its form was not in use.
    if (!window->Bar() || !window->Bar()->Visible()) continue;
    window->SetVisible(true);
    // Shown again above the form: the floating bars belong over their form.
    ::SetWindowPos(window->Handle(), HWND_TOP, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::UpdateWindow(window->Handle());
  }
}

}  // namespace

// ---- installation --------------------------------------------------------------------

void dxBarInstallHooks() {
  HookState& s = State();
  DWORD thread = ::GetCurrentThreadId();
  // The thread id limits the hooks to this thread. The test of each handle keeps a hook from being
  // installed twice and lets one that failed be tried again on the next call.
  if (!s.keyboard) s.keyboard = ::SetWindowsHookExW(WH_KEYBOARD, &KeyboardHook, nullptr, thread);
  if (!s.mouse) s.mouse = ::SetWindowsHookExW(WH_MOUSE, &MouseHook, nullptr, thread);
  if (!s.window) s.window = ::SetWindowsHookExW(WH_CALLWNDPROC, &WindowHook, nullptr, thread);
}

void dxBarRemoveHooks() {
  HookState& s = State();
  // Removed in the reverse of the order in which they were installed. Clearing the handles lets
  // dxBarInstallHooks set them again.
  for (HHOOK* hook : {&s.window, &s.mouse, &s.keyboard}) {
    if (*hook) ::UnhookWindowsHookEx(*hook);
    *hook = nullptr;
  }
  // The releases these flags wait for will not be seen any more; kept, they could swallow or
  // misread a key after the hooks are installed again.
  s.key_up_pending = false;
  s.alt_pressed = false;
}

int dxBarInstalledHookCount() {
  HookState& s = State();
  return (s.keyboard ? 1 : 0) + (s.mouse ? 1 : 0) + (s.window ? 1 : 0);
}

bool dxBarMouseHookHandling() { return State().mouse_reentry; }

void dxBarSetBarButtonHeld(bool value) { State().bar_button_held = value; }
void dxBarSetKeyboardDirectCall(bool value) { State().direct_call = value; }

LRESULT dxBarKeyboardProcedure(int code, WPARAM key, LPARAM key_data) {
  return KeyboardProcedure(code, key, key_data);
}

LRESULT dxBarMouseProcedure(int code, WPARAM message, MOUSEHOOKSTRUCT* record) {
  LRESULT result = MouseProcedure(code, message, record);
  // An event already swallowed for a menu must not open a popup menu as well, and a negative code
  // has to be passed on unprocessed by the rules of Windows hooks.
  if (result || code < 0 || !record) return result;
  dxBarQuickCustomizingMouse(static_cast<UINT>(message), record->pt);
  // A right click on a control with a linked popup menu shows that menu.
  if (message == WM_RBUTTONUP || message == WM_NCRBUTTONUP) {
    if (TWinControl* control = dxBarFindControl(record->hwnd)) {
      if (TdxBarManager* manager = ContextManager(control)) {
        // Once the linked menu has taken the click, the release is kept from the control, where
        // the default window procedure would turn it into WM_CONTEXTMENU.
        if (manager->PopupMenuLinks().RightClick(control, record->hwnd, record->pt)) return 1;
      }
    }
  }
  return 0;
}

// Takes a key straight from an editor through the same steps as the hook and tells whether it was
// used. It bypasses KeyboardHook and so its check for a repeated key.
bool dxBarEditorMenuKey(WPARAM key, LPARAM key_data) {
  HookState& s = State();
  // Marked here so that a release of Alt handed in by the editor can open the main menu even if
  // its press never set the flag.
  if (key == VK_MENU) s.alt_pressed = true;
  bool saved = s.direct_call;
  s.direct_call = true;
  // Puts back the earlier value instead of false, so nested calls unwind correctly.
  struct Reset {
    bool saved;
    ~Reset() { State().direct_call = saved; }
  } reset{saved};
  return KeyboardProcedure(HC_ACTION, key, key_data) != 0;
}

TdxBarManager* dxBarKeyManager() {
  TCustomForm* form = FormOf(::GetActiveWindow());
  TCustomForm* main = MainForm();
  TdxBarManager* main_manager = main ? dxBarManagerOfForm(main) : nullptr;
  // An MDI frame with an active child stands for that child; a child without a manager of
  // its own, or whose main-menu bar has no window (merged into the frame's), takes the
  // main form's.
  if (HWND active_child = ActiveMDIChildOf(form)) {
    if (TCustomForm* child = FormOf(active_child)) {
      TdxBarManager* child_manager = dxBarManagerOfForm(child);
      if (child_manager && child_manager->MainMenuBar() && child_manager->MainMenuBar()->Control()) {
        return child_manager;
      }
      return main_manager ? main_manager : dxBarManagerOfForm(form);
    }
  }
  TdxBarManager* manager = form ? dxBarManagerOfForm(form) : nullptr;
  if (manager) return manager;
  // The fallback is for a form other than the main one that has no manager; without an active form
  // there is none.
  if (!form || !main_manager || form == main) return nullptr;
  // A modal dialog normally disables the main window, so from inside it the main form's shortcuts
  // stay out of reach even when calls from other forms are allowed.
  if (main_manager->AllowCallFromAnotherForm && main->HandleAllocated() && ::IsWindowEnabled(main->Handle())) {
    return main_manager;
  }
  return nullptr;
}

void dxBarKeepFloatingBarsOnScreen(TdxBarManager* manager) {
  TCustomForm* form = manager->OwnerForm();
  // Without a form window the work area is looked up for the point (0, 0).
  POINT centre{0, 0};
  if (form && form->HandleAllocated()) {
    RECT r;
    ::GetWindowRect(form->Handle(), &r);
    centre = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  RECT area = dxBarGetWorkArea(centre);
  for (int i = 0; i < manager->Bars().Count(); ++i) {
    TdxBar* bar = manager->Bars().Items(i);
    if (bar->DockingStyle() != TdxBarDockingStyle::dsNone) continue;
    TdxBarControl* window = bar->Control();
    RECT r;
    if (window && window->HandleAllocated()) {
      ::GetWindowRect(window->Handle(), &r);
    } else {
      // A bar without a window is judged by its stored place and client size, and the corrected
      // place is stored back below.
      r = RECT{bar->FloatLeft(), bar->FloatTop(), bar->FloatLeft() + bar->FloatClientWidth(),
               bar->FloatTop() + bar->FloatClientHeight()};
    }
    // Bottom and right come before top and left, so a bar larger than the area keeps its upper
    // left corner in view. With an area from 0 to 1040, a bar from 1000 to 1100 moves up by 60, to
    // 940 and 1040.
    if (r.bottom > area.bottom) ::OffsetRect(&r, 0, area.bottom - r.bottom);
    if (r.top < area.top) ::OffsetRect(&r, 0, area.top - r.top);
    if (r.right > area.right) ::OffsetRect(&r, area.right - r.right, 0);
    if (r.left < area.left) ::OffsetRect(&r, area.left - r.left, 0);
    if (window && window->HandleAllocated()) {
      ::SetWindowPos(window->Handle(), nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      bar->SetFloatLeft(r.left);
      bar->SetFloatTop(r.top);
    }
  }
}

namespace {

// Managers waiting for the raise timer. An entry does not keep its manager alive.
std::vector<TdxBarManager*>& ManagersToRaise() {
  static std::vector<TdxBarManager*> managers;
  return managers;
}

void CALLBACK RaiseFloatingBarsTimer(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  ExceptionBarrier(nullptr, [] {
    std::vector<TdxBarManager*> managers;
    // Emptied before the work starts: a request made while raising then finds an empty list and
    // starts a new timer.
    managers.swap(ManagersToRaise());
    for (TdxBarManager* manager : managers) {
      bool alive = false;
      // The manager may have been freed since the request, so the pointer is only compared with
      // the living ones until it is found among them.
      for (int i = 0; i < TdxBarManagerList::Count(); ++i) alive = alive || TdxBarManagerList::Items(i) == manager;
      if (!alive || manager->IsDestroying()) continue;
      for (TdxBarControl* window : FloatingWindows(manager)) {
        if (!::IsWindowVisible(window->Handle())) continue;
        ::SetWindowPos(window->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
      }
    }
  });
}

}  // namespace

void dxBarRaiseFloatingBarsLater(TdxBarManager* manager) {
  auto& managers = ManagersToRaise();
  if (std::find(managers.begin(), managers.end(), manager) != managers.end()) return;
  // One timer serves all waiting managers, started by the first. It fires from the message loop,
  // so the raising happens after the message now being handled.
  if (managers.empty()) ::SetTimer(nullptr, 0, 0, &RaiseFloatingBarsTimer);
  managers.push_back(manager);
}

// ---- the owner form's messages -------------------------------------------------------

void dxBarFormMessage(TdxBarManager* manager, UINT message, WPARAM wparam, LPARAM lparam) {
  TCustomForm* form = manager->OwnerForm();
  if (!form || form->IsDestroying() || manager->IsDestroying()) return;
  switch (message) {
    case WM_CREATE: {
      auto& pending = manager->PendingVisibleBars();
      if (pending.empty()) break;
      // The dock controls get their windows first, so that they exist when the bars are shown.
      for (TdxDockControl* site : manager->DockControls()) site->HandleNeeded();
      // The waiting bars are copied, last one first, and the list is cleared before any is shown,
      // so a change to the list by SetVisible cannot disturb the loop.
      std::vector<TdxBar*> bars(pending.rbegin(), pending.rend());
      pending.clear();
      for (TdxBar* bar : bars) bar->SetVisible(true);
      break;
    }
    case WM_ACTIVATE: {
      // lparam names the window on the other side of the change and may be null.
      HWND other = reinterpret_cast<HWND>(lparam);
      bool active = LOWORD(wparam) != WA_INACTIVE;
      // Activation going to one of the manager's own bar windows is no loss for the form: its
      // menus and floating bars stay.
      if (!active && IsBarWindow(other)) {
        auto* bar = dynamic_cast<TCustomdxBarControl*>(TWinControl::FromHandle(other));
        if (bar && bar->BarManager() == manager) break;
      }
      if (State().in_activation) break;
      FollowActivation(manager, active, other);
      // The frame's active MDI child follows with its own floating bars.
      if (HWND child = ActiveMDIChildOf(form); child && !(active && manager->IsCustomizing())) {
        ::SendMessageW(child, WM_ACTIVATE, wparam, lparam);
      }
      // The form disabled by customizing hands its activation to the Customize dialog.
      if (active && manager->IsCustomizing() && form->HandleAllocated() && !::IsWindowEnabled(form->Handle())) {
        if (HWND dialog = CustomizingDialogWindow()) {
          ::SendMessageW(dialog, WM_ACTIVATE, wparam, reinterpret_cast<LPARAM>(form->Handle()));
        }
      }
      break;
    }
    case WM_WINDOWPOSCHANGED: {
      // The Customize dialog is shown and hidden with the form it customizes.
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
      HWND dialog = CustomizingDialogWindow();
      if (!pos || !dialog || !manager->IsCustomizing()) break;
      if (pos->flags & SWP_SHOWWINDOW) ::ShowWindow(dialog, SW_SHOW);
      if (pos->flags & SWP_HIDEWINDOW) ::ShowWindow(dialog, SW_HIDE);
      break;
    }
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lparam);
      // A structure shorter than HELPINFO is ignored, since its later fields could not be read.
      if (info && info->cbSize >= sizeof(HELPINFO)) dxBarFormHelp(manager, *info);
      break;
    }
    case WM_SYSCOLORCHANGE:
      manager->RefreshColors();
      // The system sends this message to top-level windows, so the frame hands it on to its MDI
      // children's managers. Its own manager is left out, as it was refreshed just before.
      if (HWND client = form->HandleAllocated() ? dxBarMDIClientOf(form->Handle()) : nullptr) {
        for (HWND child = ::GetWindow(client, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
          TCustomForm* child_form = FormOf(child);
          TdxBarManager* child_manager = child_form ? dxBarManagerOfForm(child_form) : nullptr;
          if (child_manager && child_manager != manager) child_manager->RefreshColors();
        }
      }
      break;
    case WM_SETTINGCHANGE:
      if (wparam == SPI_SETNONCLIENTMETRICS) manager->ApplySystemFont();
      if (wparam == SPI_SETWORKAREA) dxBarKeepFloatingBarsOnScreen(manager);
      break;
    case WM_ACTIVATEAPP:
      // A zero wparam means that another application is becoming active.
      if (!wparam) {
        for (TdxBarControl* window : FloatingWindows(manager)) {
          ::SetWindowPos(window->Handle(), nullptr, 0, 0, 0, 0,
                         SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        }
        if (TdxBarItemControl* selected = manager->SelectedItem()) {
          TCustomdxBarControl* bar = selected->BarControl();
          // Sent before the selection is cleared, because the bar is reached through the selected
          // item.
          if (bar && bar->HandleAllocated()) ::SendMessageW(bar->Handle(), WM_MOUSELEAVE, 0, 0);
        }
        manager->SetSelectedItem(nullptr);
      }
      break;
    case WM_WINDOWPOSCHANGING: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
      // The bars go while the form is only about to be hidden, so they are not left alone on the
      // screen.
      if (pos && (pos->flags & SWP_HIDEWINDOW)) {
        for (TdxBarControl* window : FloatingWindows(manager)) {
          ::SetWindowPos(window->Handle(), nullptr, 0, 0, 0, 0,
                         SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        }
      }
      break;
    }
    case WM_DISPLAYCHANGE:
      dxBarKeepFloatingBarsOnScreen(manager);
      break;
    case WM_SYSCOMMAND: {
      // Windows uses the low four bits of the command itself: 0xF032, from a double click on the
      // title bar, becomes 0xF030, SC_MAXIMIZE.
      WPARAM command = wparam & 0xFFF0;
      if (command == SC_MINIMIZE || command == SC_CLOSE) {
        for (TdxBarControl* window : FloatingWindows(manager)) {
          // Hides the window directly, without SetVisible on the bar or its window.
          if (::IsWindowVisible(window->Handle())) ::ShowWindow(window->Handle(), SW_HIDE);
        }
      } else if (command == SC_MAXIMIZE || command == SC_RESTORE) {
        for (TdxBarControl* window : FloatingWindows(manager)) {
          // Only windows whose Visible is set come back, and SW_SHOWNA shows them without taking
          // the activation from the form.
          if (!window->Visible()) continue;
          ::ShowWindow(window->Handle(), SW_SHOWNA);
          ::UpdateWindow(window->Handle());
        }
      }
      break;
    }
    default:
      break;
  }
}
