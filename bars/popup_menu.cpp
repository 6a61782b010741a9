/*
 * Runs a context menu from a set of item links: Popup creates the menu window, hooks its opening
 * and closing to DoPopup and CloseUp, and then pumps messages until the links have no bar control
 * any more. Commands run meanwhile may free the component, so Popup and PopupEx hold a watch on it
 * and test that before touching members afterwards. The font is either the manager's, copied in,
 * or the menu's own, in which case a separate GDI handle is kept for it.
 */
#include "bars/popup_menu.h"

#include "bars/button_control.h"
#include "bars/manager.h"
#include "bars/submenu_control.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/form.h"
#include "framework/resstrings.h"

TdxBarPopupMenu::TdxBarPopupMenu(TComponent* owner) : TComponent(owner) {
  if (TdxBarManagerList::Count() == 0) throw EdxBarError(LoadResString(dxbar_strings::kNoManagers));
  TdxBarManager* manager = dxBarManagerOfForm(owner);
  // An owner for which no manager is found falls back on the first one in the list, which exists
  // because of the check above.
  if (!manager) manager = TdxBarManagerList::Items(0);
  item_links_ = std::make_unique<TdxBarItemLinks>(manager, this);
  item_links_->SetUseRecentItems(false);
  SetBarManager(manager);
  font_.Assign(manager->Font());
  // Hooked only after the copy above, since a change event would mark the font as the menu's own.
  font_.OnChange = TNotifyEvent(this, &TdxBarPopupMenu::FontChanged);
}

TdxBarPopupMenu::~TdxBarPopupMenu() {
  Destroying();
  item_links_.reset();
  if (font_handle_) ::DeleteObject(font_handle_);
  if (manager_) manager_->RemovePopupMenu(this);
  manager_ = nullptr;
}

void TdxBarPopupMenu::SetBarManager(TdxBarManager* manager) {
  if (!manager && !IsDestroying()) return;
  if (manager == manager_) return;
  if (manager_) manager_->RemovePopupMenu(this);
  manager_ = manager;
  if (manager_) manager_->AddPopupMenu(this);
  if (item_links_) item_links_->SetBarManager(manager);
}

void TdxBarPopupMenu::SetUseOwnFont(bool value) {
  if (value == use_own_font_) return;
  if (value) {
    RefreshFont();
    return;
  }
  // Cleared first: TakeManagerFont does nothing while the flag is set.
  use_own_font_ = false;
  TakeManagerFont();
  if (font_handle_) ::DeleteObject(font_handle_);
  font_handle_ = nullptr;
}

void TdxBarPopupMenu::TakeManagerFont() {
  if (use_own_font_ || !manager_) return;
  // Assigning can raise OnChange; the guard keeps FontChanged from taking the manager's font for
  // one of the menu's own.
  font_guard_ = true;
  font_.Assign(manager_->Font());
  font_guard_ = false;
}

void TdxBarPopupMenu::SetUseRecentItems(bool value) {
  use_recent_items_ = value;
  item_links_->SetUseRecentItems(value);
}

void TdxBarPopupMenu::FontChanged(TObject*) {
  if (font_guard_) return;
  RefreshFont();
}

void TdxBarPopupMenu::RefreshFont() {
  use_own_font_ = true;
  if (font_handle_) ::DeleteObject(font_handle_);
  font_handle_ = dxBarCopyFont(font_.Handle());
}

void TdxBarPopupMenu::Loaded() {
  TComponent::Loaded();
  item_links_->ApplyLoadedState(true);
}

void TdxBarPopupMenu::DoPaintBar(TCanvas& canvas, const RECT& rect) {
  if (OnPaintBar) OnPaintBar(this, canvas, rect);
}

void TdxBarPopupMenu::SetDroppedFromButton(TdxBarItemControl* control, bool select_first) {
  dropped_from_ = control;
  dropped_from_alive_ = control ? control->Watch() : TdxBarWatch();
  select_first_ = select_first;
}

void TdxBarPopupMenu::CloseUp() {
  running_ = false;
  // The button control may be gone meanwhile (with its bar window).
  TdxBarItemControl* from = Alive(dropped_from_alive_) ? dropped_from_ : nullptr;
  if (auto* button = dynamic_cast<TdxBarButtonControl*>(from)) {
    // Forgotten before the call, so a nested CloseUp does not reach the button again.
    dropped_from_ = nullptr;
    button->CloseUp();
  }
  dropped_from_ = nullptr;
  if (OnCloseUp) OnCloseUp(this);
}

void TdxBarPopupMenu::DoPopup() {
  if (OnPopup) OnPopup(this);
}

void TdxBarPopupMenu::PopupEx(int x, int y, int animate, int avoid_height, int avoid_width) {
  animate_ = animate;
  avoid_height_ = avoid_height;
  avoid_width_ = avoid_width;
  // Declared before the guard that refers to it, so it still exists when the guard's destructor
  // runs, on return or on an exception.
  TdxBarWatch self = Watch();
  struct Restore {
    TdxBarPopupMenu* menu;
    const TdxBarWatch& alive;
    ~Restore() {
      if (!Alive(alive)) return;  // a command freed the menu
      menu->animate_ = 1;
      menu->avoid_height_ = menu->avoid_width_ = 0;
    }
  } restore{this, self};
  Popup(x, y);
}

TCustomForm* TdxBarPopupMenu::Form() const {
  if (auto* form = dynamic_cast<TCustomForm*>(Owner())) return form;
  return manager_ ? manager_->OwnerForm() : nullptr;
}

void TdxBarPopupMenu::Popup(int x, int y) {
  // The menu is already open; a second window for the same links is not made.
  if (item_links_->BarControl()) return;
  dxBarCancelFormModes(Form());
  if (HWND capture = ::GetCapture()) {
    ::SendMessageW(capture, WM_CANCELMODE, 0, 0);
    ::ReleaseCapture();
  }
  auto* menu = static_cast<TdxBarSubMenuControl*>(item_links_->CreateBarControl());
  menu->SetPosition(POINT{x, y});
  menu->HorizontalOffset = avoid_width_;
  menu->VerticalOffset = avoid_height_;
  if (auto* control = dynamic_cast<TWinControl*>(Owner())) {
    if (control->HandleAllocated()) menu->ExplicitParent = control->Handle();
  }
  if (dropped_from_ && Alive(dropped_from_alive_)) menu->SetOwnerControl(dropped_from_);
  menu->AnimateRequest = animate_;
  menu->SelectFirstOnOpen = select_first_;
  // Good for one opening: the next needs SetDroppedFromButton again.
  select_first_ = false;
  menu->BeforeShow = [this] { DoPopup(); };
  menu->AfterClose = [this] { CloseUp(); };
  TdxBarWatch self = Watch();
  // The caller waits from the first selection on (a menu opened by keys selects at once).
  running_ = !NoWait;
  try {
    menu->Show();
  } catch (...) {
    if (Alive(self)) running_ = false;
    throw;
  }
  if (!Alive(self) || NoWait) return;
  // A command run from the loop (by a message, or by a key the bars' hooks take while the
  // message is fetched) may free this menu, or its manager, which frees its menus: from
  // then on nothing of the menu is touched.
  MSG msg;
  for (;;) {
    BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) break;
    // WM_QUIT is posted again so that the outer message loop ends too.
    if (got == 0) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // Tested after the fetch, because GetMessage itself can run hooks or sent messages that close
    // or free the menu. Alive comes first: item_links_ is gone once the menu is.
    if (!Alive(self) || !item_links_->BarControl()) {
      // The menu closed: the message that did it goes back to its window.
      ::PostMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
      break;
    }
    if (msg.message == WM_COMMAND) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    if (!Alive(self)) return;
  }
  if (Alive(self)) running_ = false;
}
