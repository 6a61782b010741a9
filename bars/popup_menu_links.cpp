/*
 * Ties controls to popup menus and decides who answers a context menu request. RightClick offers
 * it to the links of the control in order until one handles it; within a link the control's own
 * handling goes first, then OnAction, then the menu. Links hold plain pointers, so they register
 * the manager for free notification and drop the pointers in ComponentRemoved.
 */
#include "bars/popup_menu_links.h"

#include "bars/manager.h"
#include "bars/popup_menu.h"
#include "framework/form.h"

TdxBarPopupMenuLink::TdxBarPopupMenuLink(TCollection* collection) : TCollectionItem(collection) {}

TdxBarPopupMenuLink::~TdxBarPopupMenuLink() {
  TdxBarManager* manager = BarManager();
  // A manager that is being destroyed is not passed to the components any more.
  if (manager && !manager->IsDestroying()) {
    if (control_) control_->RemoveFreeNotification(manager);
    if (popup_menu_) popup_menu_->RemoveFreeNotification(manager);
  }
}

TdxBarManager* TdxBarPopupMenuLink::BarManager() const {
  auto* links = dynamic_cast<TdxBarPopupMenuLinks*>(Collection());
  return links ? links->BarManager() : nullptr;
}

void TdxBarPopupMenuLink::SetControl(TWinControl* control) {
  TdxBarManager* manager = BarManager();
  // A control on another form than the manager's is stored as none.
  if (control && manager && control->ParentForm() != manager->OwnerForm()) control = nullptr;
  control_ = control;
  if (control_ && manager) control_->FreeNotification(manager);
}

void TdxBarPopupMenuLink::SetPopupMenu(TdxBarPopupMenu* menu) {
  popup_menu_ = menu;
  TdxBarManager* manager = BarManager();
  if (popup_menu_ && manager) popup_menu_->FreeNotification(manager);
}

void TdxBarPopupMenuLink::Assign(const TPersistent& source) {
  if (auto* other = dynamic_cast<const TdxBarPopupMenuLink*>(&source)) {
    SetControl(other->control_);
    SetPopupMenu(other->popup_menu_);
    return;
  }
  TCollectionItem::Assign(source);
}

void TdxBarPopupMenuLink::ComponentRemoved(TComponent* component) {
  if (component == control_) control_ = nullptr;
  if (component == popup_menu_) popup_menu_ = nullptr;
}

bool TdxBarPopupMenuLink::Popup(HWND window, POINT screen_point) {
  MSG pending;
  // Requests still queued for this window are dropped, so that they do not open the menu once more
  // after it closes.
  while (::PeekMessageW(&pending, window, WM_CONTEXTMENU, WM_CONTEXTMENU, PM_REMOVE)) {
  }
  // Only (-1, -1) comes from the keyboard: a monitor left of the primary has negative x.
  bool by_mouse = !(screen_point.x == -1 && screen_point.y == -1);
  // Without a caret in this window a keyboard request keeps the client area's top-left corner.
  POINT client{0, 0};
  if (!by_mouse) {
    // HideCaret succeeds only when the window owns the caret, so it serves as the test; ShowCaret
    // undoes the hide.
    if (::HideCaret(window)) {
      ::ShowCaret(window);
      ::GetCaretPos(&client);
    }
  } else {
    client = screen_point;
    ::ScreenToClient(window, &client);
  }
  // The control's own context handling first, with the point in its coordinates.
  POINT at_control = client;
  if (control_ && control_->HandleAllocated() && control_->Handle() != window) {
    ::MapWindowPoints(window, control_->Handle(), &at_control, 1);
  }
  if (control_ && control_->DoContextPopup(at_control)) return true;
  // OnAction may change this: clearing it suppresses the menu, setting it claims the request even
  // when there is no menu.
  bool handled = popup_menu_ != nullptr;
  if (OnAction) OnAction(this, at_control, by_mouse, handled);
  if (!handled || !popup_menu_) return handled;
  if (::IsWindowEnabled(window)) ::SetFocus(window);
  POINT screen = client;
  ::ClientToScreen(window, &screen);
  popup_menu_->Popup(screen.x, screen.y);
  return true;
}

TdxBarPopupMenuLinks::TdxBarPopupMenuLinks(TdxBarManager* manager)
    : TCollection([](TCollection* c) -> TCollectionItem* { return new TdxBarPopupMenuLink(c); }), manager_(manager) {}

bool TdxBarPopupMenuLinks::RightClick(TWinControl* control, HWND window, POINT screen_point) {
  if (manager_ && manager_->IsDesigning()) return false;
  for (int i = 0; i < Count(); ++i) {
    TdxBarPopupMenuLink* link = Items(i);
    // A link that declines leaves the request to the next link of the same control.
    if (link->Control() == control && link->Popup(window, screen_point)) return true;
  }
  return false;
}

bool TdxBarPopupMenuLinks::MayShowFor(TWinControl* control) const {
  if (!control || (manager_ && manager_->IsDesigning())) return false;
  for (int i = 0; i < Count(); ++i) {
    TdxBarPopupMenuLink* link = Items(i);
    if (link->Control() == control && (link->PopupMenu() || link->OnAction)) return true;
  }
  return false;
}

void TdxBarPopupMenuLinks::ComponentRemoved(TComponent* component) {
  for (int i = 0; i < Count(); ++i) Items(i)->ComponentRemoved(component);
}
