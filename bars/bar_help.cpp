/*
 * Finds the topic for a help request and shows it. With a menu chain open, the search starts at
 * the selected control and moves outward through the controls that opened each menu; otherwise the
 * control under the mouse position is used. Both paths read the topic number before closing the
 * chain and show it afterwards.
 */
#include "bars/bar_help.h"

#include "bars/bar_control.h"
#include "bars/item_control.h"
#include "bars/item_links.h"
#include "bars/items.h"
#include "bars/manager.h"
#include "bars/submenu_control.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/form.h"

namespace {

bool HasHelp(TdxBarItemControl* control) { return control && control->Item() && control->Item()->HelpContext != 0; }

// Shows a topic: nothing for 0; as a popup (at the point, when given) on a form with the
// help border icon, else through the application.
void ShowTopic(TdxBarManager* manager, int context, const POINT* at) {
  if (context == 0 || !Application) return;
  TCustomForm* form = manager->OwnerForm();
  if (form && (form->BorderIcons() & biHelp)) {
    Application->HelpPopup(form->HandleAllocated() ? form->Handle() : nullptr, context, at);
  } else {
    Application->HelpContext(context);
  }
}

}  // namespace

void dxBarFormHelp(TdxBarManager* manager, const HELPINFO& info) {
  if (!manager || manager->IsDesigning() || info.iContextType != HELPINFO_WINDOW) return;
  TdxBarItemControl* found = nullptr;
  if (TCustomdxBarControl* active = dxBarActiveBarControl()) {
    // From the selection outward: each menu's opener, up the chain.
    TCustomdxBarControl* window = active;
    TCustomdxBarControl* last = active;
    TdxBarItemControl* control = active->SelectedControl();
    // `last` stays one step behind `window`, so when the parents run out it is the outermost
    // window, whose own topic is the fallback. A window that is not a menu has no opener, so the
    // control becomes null there.
    while (window && !HasHelp(control)) {
      last = window;
      auto* menu = dynamic_cast<TdxBarSubMenuControl*>(window);
      control = menu ? menu->OwnerControl() : nullptr;
      window = window->ParentBar();
    }
    if (HasHelp(control)) {
      found = control;
    } else {
      int context = last->HelpContext;
      CloseActiveChain();
      ShowTopic(manager, context, nullptr);
      return;
    }
  } else {
    auto* bar = dynamic_cast<TCustomdxBarControl*>(TWinControl::FromHandle(static_cast<HWND>(info.hItemHandle)));
    if (bar && bar->HandleAllocated()) {
      POINT client = info.MousePos;
      ::ScreenToClient(bar->Handle(), &client);
      found = bar->ControlAt(client);
    }
  }
  if (!found || !found->Item() || !found->ItemLink()) return;
  // The point is the middle of the item's bottom edge: left 10, right 50, bottom 22 gives (30,
  // 22), turned into screen coordinates before the chain closes.
  RECT r = found->ItemLink()->ItemRect;
  POINT at{(r.left + r.right) / 2, r.bottom};
  if (TCustomdxBarControl* bar = found->BarControl(); bar && bar->HandleAllocated()) ::ClientToScreen(bar->Handle(), &at);
  int context = found->Item()->HelpContext;
  CloseActiveChain();
  ShowTopic(manager, context, &at);
}
