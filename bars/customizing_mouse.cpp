#include "bars/customizing_mouse.h"

#include <windows.h>

#include "bars/bar.h"
#include "bars/bar_control.h"
#include "bars/toolbar_control.h"
#include "bars/customizing_form.h"
#include "bars/manager.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/form.h"

namespace {

HHOOK g_hook = nullptr;
bool g_inside = false;

bool IsMouseButtonOrMove(WPARAM message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

TCustomdxBarControl* BarWindowAt(TdxBarManager* manager, POINT screen) {
  TCustomdxBarControl* found = nullptr;
  for (int i = 0; i < manager->Bars().Count(); ++i) {
    TCustomdxBarControl* window = manager->Bars().Items(i)->Control();
    if (!window || !window->HandleAllocated() || !::IsWindowVisible(window->Handle())) continue;
    RECT r;
    ::GetWindowRect(window->Handle(), &r);
    if (::PtInRect(&r, screen)) found = window;
  }
  return found;
}

WPARAM KeyFlags() {
  WPARAM flags = 0;
  if (::GetKeyState(VK_LBUTTON) < 0) flags |= MK_LBUTTON;
  if (::GetKeyState(VK_RBUTTON) < 0) flags |= MK_RBUTTON;
  if (::GetKeyState(VK_MBUTTON) < 0) flags |= MK_MBUTTON;
  if (::GetKeyState(VK_SHIFT) < 0) flags |= MK_SHIFT;
  if (::GetKeyState(VK_CONTROL) < 0) flags |= MK_CONTROL;
  return flags;
}

// The Customize dialog is the program's active form: the active window, or the last one
// while another program is in front (the dialog then takes no modal box's place).
bool DialogIsActiveForm(TdxBarCustomizingForm* dialog) {
  if (!dialog->HandleAllocated() || !::IsWindowEnabled(dialog->Handle())) return false;
  HWND active = ::GetActiveWindow();
  return active == dialog->Handle() || active == nullptr;
}

// A press the system refused on a form disabled by customizing belongs to the bars of the
// form's manager (or the Customize dialog's), but only while the dialog is the active
// window: a modal box opened over it (the name of a new tool bar) owns the input until
// it closes. The customizing manager, or nullptr when the press is not the bars'.
TdxBarManager* RefusedOnCustomizedForm(const MOUSEHOOKSTRUCT& record, TdxBarCustomizingForm* dialog) {
  if (record.wHitTestCode != static_cast<UINT>(HTERROR)) return nullptr;
  auto* target = dynamic_cast<TCustomForm*>(TWinControl::FromHandle(record.hwnd));
  if (!target || !DialogIsActiveForm(dialog)) return nullptr;
  TdxBarManager* manager = dxBarManagerOfForm(target);
  if (!manager) manager = dialog->BarManager();
  return manager && manager->IsCustomizing() ? manager : nullptr;
}

LRESULT Forward(WPARAM message, MOUSEHOOKSTRUCT& record) {
  TdxBarCustomizingForm* form = CustomizingForm();
  if (!form || ::GetCapture() || !IsMouseButtonOrMove(message)) return 0;
  TdxBarManager* manager = RefusedOnCustomizedForm(record, form);
  if (!manager) return 0;
  TCustomdxBarControl* window = BarWindowAt(manager, record.pt);
  if (!window) return 0;
  UINT client_message = static_cast<UINT>(message);
  if (client_message >= WM_NCMOUSEMOVE && client_message <= WM_NCMBUTTONDBLCLK) client_message += WM_MOUSEMOVE - WM_NCMOUSEMOVE;
  POINT client = record.pt;
  ::ScreenToClient(window->Handle(), &client);
  if (client_message != WM_MOUSEMOVE && form->HandleAllocated()) ::SetForegroundWindow(form->Handle());
  // The record now names the bar window, so that the bars' own mouse handling sees a
  // press inside the open menu chain, not one outside it that closes the chain.
  record.hwnd = window->Handle();
  // The window learns where the mouse is, as from the system's own hit test.
  record.wHitTestCode = static_cast<UINT>(::SendMessageW(window->Handle(), WM_NCHITTEST, 0, MAKELPARAM(record.pt.x, record.pt.y)));
  ::SendMessageW(window->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(window->Handle()),
                 MAKELPARAM(HTCLIENT, client_message));
  // Posted: the window's handling may run a drag loop of its own, which must not run
  // inside this hook.
  ::PostMessageW(window->Handle(), client_message, KeyFlags(), MAKELPARAM(client.x, client.y));
  return 1;
}

LRESULT CALLBACK MouseHook(int code, WPARAM message, LPARAM data) {
  LRESULT own = 0;
  if (code == HC_ACTION && !g_inside && data) {
    g_inside = true;
    own = ExceptionBarrier(nullptr, LRESULT{0}, [&] { return Forward(message, *reinterpret_cast<MOUSEHOOKSTRUCT*>(data)); });
    g_inside = false;
  }
  LRESULT next = ::CallNextHookEx(g_hook, code, message, data);
  return own ? own : next;
}

}  // namespace

void InstallCustomizingMouse() {
  if (!g_hook) g_hook = ::SetWindowsHookExW(WH_MOUSE, MouseHook, nullptr, ::GetCurrentThreadId());
}

void RemoveCustomizingMouse() {
  if (g_hook) ::UnhookWindowsHookEx(g_hook);
  g_hook = nullptr;
}
