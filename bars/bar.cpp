/*
 * Keeps the lasting state of a toolbar apart from its window. The window belongs to the bar's item
 * links, is created by ShowWindow and freed by HideWindow, so place, style and font live in the
 * bar and survive it. Setters return early on an unchanged value, and a change of docking frees
 * the window and shows it anew in the new place. While the manager loads, docking and visibility
 * go into Pending fields, which ApplyLoadedState puts into effect afterwards. The collection
 * TdxBars creates the bars and owns the form's implicit dock sites, one for each side.
 */
#include "bars/bar.h"

#include <algorithm>

#include "bars/button_items.h"
#include "bars/customizing_hooks.h"
#include "bars/dock_control.h"
#include "bars/item_control.h"
#include "bars/manager.h"
#include "bars/mdi_menus.h"
#include "bars/popup_menu.h"
#include "bars/sub_items.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "framework/form.h"
#include "framework/strings.h"

namespace {

// Runs the first enabled item of the links (and of the sub-menus and drop-down menus
// below them) whose shortcut is the code.
bool RunShortCut(TdxBarItemLinks& links, TShortCut shortcut, int depth) {
  // Bounds the recursion, so menus that lead back to themselves end the search after depth 32.
  if (depth > 32) return false;
  for (int i = 0; i < links.AvailableItemCount(); ++i) {
    TdxBarItemLink* link = links.AvailableItems(i);
    TdxBarItem* item = link->Item();
    // A disabled sub-menu hides everything below it from the search.
    if (!item || !item->Enabled()) continue;
    if (auto* sub_item = dynamic_cast<TCustomdxBarSubItem*>(item)) {
      if (RunShortCut(sub_item->ItemLinks(), shortcut, depth + 1)) return true;
      // A sub-menu's own shortcut is not compared, just those of the items inside it.
      continue;
    }
    if (item->AcceptsShortCut() && item->ShortCut() == shortcut) {
      item->DoClick();
      // Returns straight after the click without touching the links again, since the click may run
      // code that changes them.
      return true;
    }
    // Reached when the button's own shortcut did not match; its drop-down menu is searched next.
    auto* button = dynamic_cast<TdxBarButton*>(item);
    if (button && button->ButtonStyle() == TdxBarButtonStyle::bsDropDown && button->DropDownMenu()) {
      if (RunShortCut(button->DropDownMenu()->ItemLinks(), shortcut, depth + 1)) return true;
    }
  }
  return false;
}

// Updates the actions of the items the shortcut search may run: those of the links, of
// the sub-menus and of the buttons' drop-down menus below them.
void UpdateItemActions(TdxBarItemLinks& links, int depth) {
  if (depth > 32) return;
  links.UpdateActions();
  // Walks disabled items too, unlike RunShortCut, because an update may be what enables them.
  for (int i = 0; i < links.Count(); ++i) {
    TdxBarItem* item = links.Items(i)->Item();
    if (auto* sub_item = dynamic_cast<TCustomdxBarSubItem*>(item)) {
      UpdateItemActions(sub_item->ItemLinks(), depth + 1);
    } else if (auto* button = dynamic_cast<TdxBarButton*>(item);
               button && button->ButtonStyle() == TdxBarButtonStyle::bsDropDown && button->DropDownMenu()) {
      UpdateItemActions(button->DropDownMenu()->ItemLinks(), depth + 1);
    }
  }
}

}  // namespace

// ---- creation and destruction --------------------------------------------------------

TdxBar::TdxBar() : TCollectionItem(nullptr) {}

// Second half of construction: the constructor passes no collection, so the manager can't be
// reached there. Until this has run item_links_ is null, and most setters rely on it or on the
// window it provides.
void TdxBar::Created() {
  TdxBarManager* manager = BarManager();
  if (manager) font_.Assign(manager->Font());
  // Connected after the manager's font is copied; otherwise that copy would reach FontChanged and
  // mark the font as the bar's own.
  font_.OnChange = TNotifyEvent(this, &TdxBar::FontChanged);
  item_links_ = std::make_unique<TdxBarItemLinks>(manager, this);
  // Bars read from the form raise no add event and don't mark the design as changed.
  if (manager && !manager->IsLoading()) {
    if (manager->OnBarAdd) manager->OnBarAdd(manager, this);
    manager->DesignerModified();
  }
}

TdxBar::~TdxBar() {
  TdxBarManager* manager = BarManager();
  // The delete event comes first, while the bar still has its items and window for the handler to
  // look at.
  if (manager && !manager->IsDestroying()) {
    manager->DesignerModified();
    if (manager->OnBarDelete) manager->OnBarDelete(manager, this);
  }
  // While loading, SetVisible would just note the value in PendingVisible and leave the window
  // alive, so the window is freed directly here.
  if (visible_ && Loading()) {
    visible_ = false;
    HideWindow();
  }
  // Hidden as the user would hide it: its place kept, the event fired, the dialog told.
  SetVisible(false);
  // Loops over a copy, so an item that takes itself off the list during the call does not upset
  // the iteration.
  for (TCustomdxBarSubItem* item : std::vector<TCustomdxBarSubItem*>(detaching_items_)) item->ForgetDetachingBar();
  detaching_items_.clear();
  // The manager must not keep pointers to this bar, neither as main menu nor in its list of bars
  // waiting to be shown.
  if (manager) {
    if (manager->MainMenuBar() == this) manager->SetMainMenuBar(nullptr);
    auto& pending = manager->PendingVisibleBars();
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
  }
  item_links_.reset();
  if (font_handle_) ::DeleteObject(font_handle_);
}

TdxBars* TdxBar::Bars() const { return static_cast<TdxBars*>(Collection()); }

TdxBarManager* TdxBar::BarManager() const {
  TdxBars* bars = Bars();
  return bars ? bars->BarManager() : nullptr;
}

void TdxBar::RefreshCustomizingLine() {
  if (const auto& refresh = dxBarCustomizingHooks().refresh_bar) refresh(this);
}

bool TdxBar::Loading() const {
  TdxBarManager* manager = BarManager();
  return manager && manager->IsLoading();
}

TdxBarControl* TdxBar::Control() const {
  // Null while the bar has no window, and also before Created and after the destructor has dropped
  // the links.
  return item_links_ ? static_cast<TdxBarControl*>(item_links_->BarControl()) : nullptr;
}

void TdxBar::Relayout() {
  if (TdxBarControl* control = Control()) control->Relayout();
}

// ---- setters -------------------------------------------------------------------------

void TdxBar::SetAllowClose(bool value) {
  if (value == allow_close_) return;
  allow_close_ = value;
  if (Control() && DockingStyle() == TdxBarDockingStyle::dsNone) Relayout();
  RefreshCustomizingLine();
}

void TdxBar::SetAllowQuickCustomizing(bool value) {
  if (value == allow_quick_customizing_) return;
  allow_quick_customizing_ = value;
  TdxBarManager* manager = BarManager();
  if (manager && manager->Style() != TdxBarManagerStyle::bmsStandard) Relayout();
}

void TdxBar::SetBorderStyle(TdxBarBorderStyle value) {
  if (value == border_style_) return;
  border_style_ = value;
  if (TdxBarControl* control = Control()) {
    // The border is part of the non-client area, which Windows recalculates on SWP_FRAMECHANGED;
    // position, size, order and activation stay as they are.
    if (control->HandleAllocated()) {
      ::SetWindowPos(control->Handle(), nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    Relayout();
  }
}

void TdxBar::SetSizeGrip(bool value) {
  if (value == size_grip_) return;
  size_grip_ = value;
  if (border_style_ == TdxBarBorderStyle::bbsNone && DockingStyle() == TdxBarDockingStyle::dsBottom) {
    TdxBarBorderStyle style = border_style_;
    // SetBorderStyle returns early on an equal value. A different style is put in first, so that
    // setting the old one again goes through and redraws the frame and layout with or without the
    // grip.
    border_style_ = TdxBarBorderStyle::bbsSingle;
    SetBorderStyle(style);
  }
}

void TdxBar::SetCaption(const std::string& value) {
  if (value == caption_) return;
  TdxBarManager* manager = BarManager();
  // Captions are kept unique within the manager: one that is already taken is ignored without an
  // error, and the old caption stays.
  if (manager && manager->BarByCaption(value)) return;
  caption_ = value;
  if (TdxBarControl* control = Control()) control->CaptionChanged();
  if (name_.empty() && !Loading()) {
    // A nameless bar takes its first caption as name. If another bar is named "Tools" already, the
    // caption "Tools" gives the name "Tools1". Later captions leave the name alone.
    name_ = manager && manager->BarByName(value) && Bars() ? Bars()->MakeUniqueName(value) : value;
  }
  RefreshCustomizingLine();
  if (manager) manager->DesignerModified();
}

// The bar's own dock control comes first, then the form's implicit site for the side. Null for a
// floating bar, and for a side whose site has not been created.
TdxDockControl* TdxBar::CurrentDockControl() const {
  if (dock_control_) return dock_control_;
  TdxBarDockingStyle style = DockingStyle();
  if (style == TdxBarDockingStyle::dsNone || !Bars()) return nullptr;
  return Bars()->DockControls(style);
}

void TdxBar::SetDockControl(TdxDockControl* value) {
  // An implicit site of the form is no dock control of the bar's own.
  if (value && value->IsImplicit()) value = nullptr;
  if (value == dock_control_) return;
  TdxBarManager* manager = BarManager();
  // A site of another manager is refused silently; a site or bar without a manager passes.
  if (value && manager && value->BarManager() && value->BarManager() != manager) return;
  if (Loading()) {
    PendingDockControl = value;
    return;
  }
  TdxBarControl* window = Control();
  bool rehide = false;
  if (window && !docking_guard_) {
    TdxDockControl* current = window->DockControl();
    // With no new site, a window already in an implicit site can stay where it is; it has to move
    // just when it sits in a placed dock control.
    bool changes = value ? value != current : (current && !current->IsImplicit());
    if (changes) {
      rehide = true;
      // The place must be stored before the window is freed, as ShowWindow later reads it from the
      // bar.
      window->StorePlace();
      item_links_->FreeBarControl();
    }
  }
  dock_control_ = value;
  item_links_->SetRecentItemCount(-1);
  if (value) {
    bool guard = docking_guard_;
    docking_guard_ = true;
    // Copied so that the bar keeps its side when the dock control is taken away: DockingStyle then
    // falls back to this field, and the bar goes to the implicit site of the same side.
    docking_style_ = value->DockingStyle();
    docking_guard_ = guard;
  }
  // Comes after the fields are set, because ShowWindow chooses the site from them.
  if (rehide) ShowWindow();
  if (!docking_guard_ && manager) manager->BarDockingStyleChange(this);
}

// Records where the bar docks without moving it; the current place is dock_control_.
void TdxBar::SetDockedDockControl(TdxDockControl* value) {
  if (value == docked_dock_control_) return;
  TdxBarManager* manager = BarManager();
  if (value && manager && value->BarManager() && value->BarManager() != manager) return;
  docked_dock_control_ = value;
  if (manager) manager->DesignerModified();
}

// Clears the pointers directly instead of through the setters, so the bar is neither shown again
// nor reported as moved. The window goes first, while its site is still known; visible_ is left
// unchanged.
void TdxBar::ForgetDockControl(TdxDockControl* site) {
  if (TdxBarControl* window = Control(); window && window->DockControl() == site) item_links_->FreeBarControl();
  if (dock_control_ == site) dock_control_ = nullptr;
  if (docked_dock_control_ == site) docked_dock_control_ = nullptr;
}

TdxBarDockingStyle TdxBar::DockedDockingStyle() const {
  return docked_dock_control_ ? docked_dock_control_->DockingStyle() : docked_docking_style_;
}

void TdxBar::SetDockedDockingStyle(TdxBarDockingStyle value) {
  if (value == docked_docking_style_) return;
  docked_docking_style_ = value;
  if (TdxBarManager* manager = BarManager()) manager->DesignerModified();
}

TdxBarDockingStyle TdxBar::DockingStyle() const {
  // The dock control's side outranks the stored style, which counts for floating bars and bars in
  // implicit sites.
  return dock_control_ ? dock_control_->DockingStyle() : docking_style_;
}

void TdxBar::SetDockingStyle(TdxBarDockingStyle value) {
  if (Loading()) {
    PendingDockingStyle = value;
    return;
  }
  // The style of the placed dock control the bar is in is no change either.
  if (value == DockingStyle()) return;
  TdxBarManager* manager = BarManager();
  TdxBarControl* window = Control();
  bool rehide = false;
  // A window that already has the wanted style is kept, and just the fields follow.
  if (window && !docking_guard_ && window->DockingStyle() != value) {
    rehide = true;
    window->StorePlace();
    item_links_->FreeBarControl();
  }
  docking_style_ = value;
  if (!docking_guard_) {
    docking_guard_ = true;
    // Choosing a side by style gives up a placed dock control, so the bar moves to the form's
    // implicit site. Left set, it would go on deciding what DockingStyle returns.
    dock_control_ = nullptr;
    docking_guard_ = false;
  }
  item_links_->SetRecentItemCount(-1);
  if (rehide) ShowWindow();
  if (!docking_guard_ && manager) manager->BarDockingStyleChange(this);
}

// Moves the bar in one step where setting style and site separately could rebuild the window
// twice. A new site brings its own style along, so the style passed counts only without one. With
// the style unchanged, a null site moves the bar from a placed dock control to the implicit site
// of that side.
void TdxBar::SetDocking(TdxBarDockingStyle style, TdxDockControl* dock_control) {
  if (dock_control && dock_control->IsImplicit()) dock_control = nullptr;
  if (style != DockingStyle()) {
    if (dock_control && dock_control != dock_control_) {
      SetDockControl(dock_control);
    } else {
      SetDockingStyle(style);
    }
  } else {
    SetDockControl(dock_control);
  }
}

void TdxBar::SetDockedLeft(int value) {
  // Docked offsets are measured inside the site, so negative values become 0. The setter leaves an
  // existing window where it is; ShowWindow uses the value the next time.
  value = std::max(value, 0);
  if (value == docked_left_) return;
  docked_left_ = value;
  if (TdxBarManager* manager = BarManager()) manager->DesignerModified();
}

void TdxBar::SetDockedTop(int value) {
  value = std::max(value, 0);
  if (value == docked_top_) return;
  docked_top_ = value;
  if (TdxBarManager* manager = BarManager()) manager->DesignerModified();
}

// Screen coordinates, not clamped: a monitor to the left of the main one has negative positions.
void TdxBar::SetFloatLeft(int value) {
  if (value == float_left_) return;
  float_left_ = value;
  if (TdxBarManager* manager = BarManager()) manager->DesignerModified();
}

void TdxBar::SetFloatTop(int value) {
  if (value == float_top_) return;
  float_top_ = value;
  if (TdxBarManager* manager = BarManager()) manager->DesignerModified();
}

void TdxBar::SetFloatClientWidth(int value) {
  if (value == float_client_width_) return;
  float_client_width_ = value;
  if (TdxBarManager* manager = BarManager()) manager->DesignerModified();
}

void TdxBar::SetFloatClientHeight(int value) {
  if (value == float_client_height_) return;
  float_client_height_ = value;
  if (TdxBarManager* manager = BarManager()) manager->DesignerModified();
}

void TdxBar::SetHidden(bool value) {
  if (value == hidden_) return;
  hidden_ = value;
  if (TdxBarManager* manager = BarManager()) manager->DesignerModified();
}

void TdxBar::SetIsMainMenu(bool value) {
  if (value == is_main_menu_) return;
  TdxBarManager* manager = BarManager();
  // Remembers the lock it found, so a nested call, such as the one that demotes the former main
  // menu, does not release the outer lock early.
  bool locked = manager && manager->LockUpdate();
  if (manager) manager->SetLockUpdate(true);
  struct Restore {
    TdxBarManager* manager;
    bool locked;
    // Runs on each way out of the method, an exception included, so the manager can't stay locked.
    ~Restore() {
      if (manager) manager->SetLockUpdate(locked);
    }
  } restore{manager, locked};
  if (value) {
    // The manager has one main menu; the former one gives up the role before this bar takes it.
    if (manager && manager->MainMenuBar() && manager->MainMenuBar() != this) manager->MainMenuBar()->SetIsMainMenu(false);
    is_main_menu_ = true;
    if (manager) manager->SetMainMenuBar(this);
    SetWholeRow(true);
    SetMultiLine(true);
  } else {
    // Must be cleared before SetMultiLine(false), which refuses that value for a main menu.
    is_main_menu_ = false;
    if (manager && manager->MainMenuBar() == this) manager->SetMainMenuBar(nullptr);
    SetMultiLine(false);
    SetWholeRow(false);
  }
  if (!Loading()) {
    if (Control() && DockingStyle() != TdxBarDockingStyle::dsNone) Relayout();
    RefreshCustomizingLine();
  }
}

void TdxBar::SetMultiLine(bool value) {
  if (value == multi_line_) return;
  if (!value && is_main_menu_) return;
  multi_line_ = value;
  if (Control() && DockingStyle() != TdxBarDockingStyle::dsNone) Relayout();
}

void TdxBar::SetWholeRow(bool value) {
  if (value == whole_row_) return;
  whole_row_ = value;
  if (Control() && DockingStyle() != TdxBarDockingStyle::dsNone && !Loading()) {
    // Hiding and showing docks the window afresh in its stored place, as a new layout alone would
    // not arrange the row again. Handlers of OnBarVisibleChange see both changes.
    SetVisible(false);
    SetVisible(true);
  }
}

void TdxBar::SetRotateWhenVertical(bool value) {
  if (value == rotate_when_vertical_) return;
  rotate_when_vertical_ = value;
  if (TdxBarControl* control = Control()) control->UpdateFont();
}

// Just stores the value, with negative rows raised to 0; neither the layout nor the designer is
// told.
void TdxBar::SetRow(int value) { row_ = std::max(value, 0); }

void TdxBar::SetShowMark(bool value) {
  if (value == show_mark_) return;
  show_mark_ = value;
  Relayout();
}

void TdxBar::SetUseRestSpace(bool value) {
  if (value == use_rest_space_) return;
  use_rest_space_ = value;
  Relayout();
}

void TdxBar::SetUseRecentItems(bool value) {
  if (value == use_recent_items_) return;
  use_recent_items_ = value;
  item_links_->SetUseRecentItems(value);
  Relayout();
}

void TdxBar::SetUseOwnFont(bool value) {
  if (value == use_own_font_) return;
  if (value) {
    use_own_font_ = true;
    RefreshFont();
    return;
  }
  if (TdxBarManager* manager = BarManager()) {
    // The guard keeps FontChanged from treating the manager's font as the bar's own and switching
    // use_own_font_ back on.
    font_guard_ = true;
    font_.Assign(manager->Font());
    font_guard_ = false;
  }
  if (font_handle_) ::DeleteObject(font_handle_);
  font_handle_ = nullptr;
  use_own_font_ = false;
  if (TdxBarControl* control = Control()) control->UpdateFont();
}

// Editing the font in any way makes it the bar's own; no separate call to SetUseOwnFont is needed.
void TdxBar::FontChanged(TObject*) {
  if (font_guard_) return;
  use_own_font_ = true;
  RefreshFont();
}

void TdxBar::RefreshFont() {
  use_own_font_ = true;
  if (font_handle_) ::DeleteObject(font_handle_);
  // The copy belongs to the bar, which deletes it on the next change, on return to the manager's
  // font and on destruction.
  font_handle_ = dxBarCopyFont(font_.Handle());
  if (TdxBarControl* control = Control()) control->UpdateFont();
}

void TdxBar::SetLockUpdate(bool value) {
  if (value == lock_update_) return;
  lock_update_ = value;
  if (!value) Relayout();
}

// Remembers that the lock came from the manager. A bar locked by its own SetLockUpdate(true) is
// left alone here, so ReleaseManagerLock won't unlock it.
void TdxBar::TakeManagerLock() {
  if (lock_update_) return;
  holds_manager_lock_ = true;
  SetLockUpdate(true);
}

void TdxBar::ReleaseManagerLock() {
  if (!holds_manager_lock_) return;
  holds_manager_lock_ = false;
  SetLockUpdate(false);
}

void TdxBar::AddDetachingItem(TCustomdxBarSubItem* item) {
  if (std::find(detaching_items_.begin(), detaching_items_.end(), item) == detaching_items_.end()) {
    detaching_items_.push_back(item);
  }
}

void TdxBar::RemoveDetachingItem(TCustomdxBarSubItem* item) {
  detaching_items_.erase(std::remove(detaching_items_.begin(), detaching_items_.end(), item), detaching_items_.end());
}

// ---- visibility ----------------------------------------------------------------------

void TdxBar::SetVisible(bool value) {
  TdxBarManager* manager = BarManager();
  // Showing is refused while the manager is being destroyed, but hiding still works, as the bar's
  // destructor needs it.
  if (value && manager && manager->IsDestroying()) return;
  if (Loading()) {
    PendingVisible = value;
    return;
  }
  if (value == visible_) return;
  // Last chance to save the place, since HideWindow frees the window.
  if (!value && Control()) Control()->StorePlace();
  // Set before ShowWindow, which does nothing for a bar that is not marked visible.
  visible_ = value;
  if (value) {
    ShowWindow();
  } else {
    HideWindow();
  }
  if (!manager) return;
  RefreshCustomizingLine();
  if (!manager->IsDestroying() && manager->OnBarVisibleChange) manager->OnBarVisibleChange(manager, this);
  if (Bars() && !Bars()->Loading) manager->DesignerModified();
}

namespace {

// The form the user works in: the active window, or the active MDI child of the main form
// while the main form is the active window.
bool IsFormInUse(TCustomForm* form) {
  HWND window = form->Handle();
  HWND active = ::GetActiveWindow();
  if (active == window) return true;
  // An MDI child is not reported by GetActiveWindow, which returns its frame, so the main form has
  // to be active and this child the active one in it. With no active window in this thread the
  // result is false.
  if (!(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_MDICHILD)) return false;
  TCustomForm* main = MainForm();
  if (!main || main == form || !main->HandleAllocated() || active != main->Handle()) return false;
  return dxBarActiveMDIChildOf(main->Handle()) == window;
}

}  // namespace

void TdxBar::ShowWindow() {
  TdxBarManager* manager = BarManager();
  // An existing window is kept, so calling this twice creates no second one.
  if (!manager || !visible_ || Control()) return;
  TCustomForm* form = manager->OwnerForm();
  auto* window = static_cast<TdxBarControl*>(item_links_->CreateBarControl());
  TdxBarDockingStyle style = DockingStyle();
  if (style == TdxBarDockingStyle::dsNone) {
    window->SetFloating();
    // The stored client width sets the wrapping and GetSize returns the height that goes with it;
    // the outer size then follows from the client size.
    SIZE size = window->GetSize(TdxBarDockingStyle::dsNone, float_client_width_);
    window->SetClientSize(size.cx, size.cy);
    window->SetBounds(float_left_, float_top_, window->Width(), window->Height());
    // A floating window is not part of the form, so it would stand on the screen beside a form
    // that is hidden or not in use. Customizing is the exception.
    bool shown = form && form->Visible() && (IsFormInUse(form) || manager->IsCustomizing());
    if (shown) {
      window->ShowWithoutActivation();
    } else {
      window->HandleNeeded();  // hidden until its form is activated
    }
    return;
  }
  TdxDockControl* site = CurrentDockControl();
  if (!site) return;
  window->SetDocked(style, site);
  // The stored offsets are relative to the site, while Dock is given a screen point.
  POINT point{docked_left_, docked_top_};
  ::ClientToScreen(site->Handle(), &point);
  site->Dock(window, point, true, true);
  window->ShowWithoutActivation();
}

void TdxBar::HideWindow() {
  if (item_links_) item_links_->FreeBarControl();
}

// Takes over a place where the window already is. The fields are written directly, because the
// setters would free that window and build a new one.
void TdxBar::WindowDocked(TdxBarDockingStyle style, TdxDockControl* site) {
  if (site && site->IsImplicit()) site = nullptr;
  if (style == docking_style_ && site == dock_control_) return;
  docking_style_ = style;
  dock_control_ = site;
  if (TdxBarManager* manager = BarManager()) manager->BarDockingStyleChange(this);
}

// Must run after the manager has finished loading; earlier, the setters would put the values back
// into the Pending fields and the dock control would be lost when that field is cleared.
void TdxBar::ApplyLoadedState() {
  if (PendingDockControl) {
    SetDockControl(PendingDockControl);
  } else if (PendingDockingStyle != TdxBarDockingStyle::dsNone) {
    // The side can be written straight into the field because a loading bar has no window to move.
    // A pending dock control takes precedence and brings its own side.
    docking_style_ = PendingDockingStyle;
  }
  PendingDockControl = nullptr;
  // Comes last, so the window is created in its final place.
  if (PendingVisible) SetVisible(true);
}

// ---- tests and sizes -----------------------------------------------------------------

bool TdxBar::CanClose() const {
  if (!allow_close_ || is_main_menu_) return false;
  TdxBarControl* control = Control();
  // A bar without a window may be closed; one with a window needs a caption.
  return !control || control->HasCaption();
}

bool TdxBar::CanReset() const { return AllowReset && LoadedFromForm; }

bool TdxBar::SizeGripShown() const {
  if (border_style_ != TdxBarBorderStyle::bbsNone || DockingStyle() != TdxBarDockingStyle::dsBottom || !size_grip_) {
    return false;
  }
  TdxBarManager* manager = BarManager();
  TCustomForm* form = manager ? manager->OwnerForm() : nullptr;
  // A maximized form can't be sized by dragging, so the grip is left out.
  if (form && form->HandleAllocated() && ::IsZoomed(form->Handle())) return false;
  TdxBarControl* control = Control();
  // Without a window there is no position to test, and the settings alone decide.
  if (!control || !control->HandleAllocated()) return true;
  // Climbs from the bar to the top-level window. At each step the lower edge must meet the
  // parent's client area: a bar ending at 700 in a parent ending at 720 has something below it and
  // gets no grip.
  for (HWND w = control->Handle(); w;) {
    HWND parent = ::GetParent(w);
    if (!parent || !(::GetWindowLongW(w, GWL_STYLE) & WS_CHILD)) return true;
    RECT window_rect, client;
    ::GetWindowRect(w, &window_rect);
    ::GetClientRect(parent, &client);
    POINT bottom{0, client.bottom};
    ::ClientToScreen(parent, &bottom);
    if (window_rect.bottom != bottom.y) return false;
    w = parent;
  }
  return true;
}

int TdxBar::NonClientWidth(TdxBarDockingStyle style) const {
  TdxBarManager* manager = BarManager();
  bool flat = manager && manager->IsFlat();
  if (style == TdxBarDockingStyle::dsNone) return flat ? 2 * 3 + 2 : 2 * ::GetSystemMetrics(SM_CXFRAME) + 8;
  if (border_style_ == TdxBarBorderStyle::bbsSingle) {
    int grip = manager ? manager->GripZoneSize() : 0;
    // The grip zone lies at the left end of a horizontal bar, so it adds width there and height on
    // the vertical sides. With a zone of 10 the width is 14 at the top and 4 at the left.
    return 4 + ((style == TdxBarDockingStyle::dsTop || style == TdxBarDockingStyle::dsBottom) ? grip : 0);
  }
  return SizeGripShown() ? ::GetSystemMetrics(SM_CXHSCROLL) : 0;
}

int TdxBar::NonClientHeight(TdxBarDockingStyle style) const {
  TdxBarManager* manager = BarManager();
  bool flat = manager && manager->IsFlat();
  int caption = ::GetSystemMetrics(SM_CYSMCAPTION);
  // A floating window adds its caption to the frame: with a caption of 16 the flat style needs 6 +
  // 16 + 2 = 24.
  if (style == TdxBarDockingStyle::dsNone) return flat ? 2 * 3 + caption + 2 : 2 * ::GetSystemMetrics(SM_CYFRAME) + caption + 3;
  if (border_style_ == TdxBarBorderStyle::bbsSingle) {
    int grip = manager ? manager->GripZoneSize() : 0;
    return 4 + ((style == TdxBarDockingStyle::dsLeft || style == TdxBarDockingStyle::dsRight) ? grip : 0);
  }
  return style == TdxBarDockingStyle::dsBottom ? 2 : 0;
}

bool TdxBar::IsShortCut(TShortCut shortcut) {
  // Zero means no shortcut and would otherwise match the first item that has none.
  if (shortcut == 0) return false;
  // Brings the enabled states up to date first, since RunShortCut skips disabled items. The method
  // then clicks the item it finds, so it does more than test.
  UpdateItemActions(*item_links_, 0);
  return RunShortCut(*item_links_, shortcut, 0);
}

// ---- assignment ----------------------------------------------------------------------

void TdxBar::Assign(const TPersistent& source) {
  auto* other = dynamic_cast<const TdxBar*>(&source);
  if (!other) {
    TCollectionItem::Assign(source);
    return;
  }
  SetAllowClose(other->allow_close_);
  AllowCustomizing = other->AllowCustomizing;
  SetAllowQuickCustomizing(other->allow_quick_customizing_);
  AllowReset = other->AllowReset;
  SetCaption(other->caption_);
  SetDockedDockControl(other->docked_dock_control_);
  SetDockedDockingStyle(other->docked_docking_style_);
  SetDockedLeft(other->docked_left_);
  SetDockedTop(other->docked_top_);
  SetFloatLeft(other->float_left_);
  SetFloatTop(other->float_top_);
  SetFloatClientWidth(other->float_client_width_);
  SetFloatClientHeight(other->float_client_height_);
  SetHidden(other->hidden_);
  SetIsMainMenu(other->is_main_menu_);
  item_links_->Assign(*other->item_links_);
  NotDocking = other->NotDocking;
  OneOnRow = other->OneOnRow;
  SetRotateWhenVertical(other->rotate_when_vertical_);
  SetRow(other->row_);
  SetWholeRow(other->whole_row_);
  TdxDockControl* site = other->dock_control_;
  SetDocking(other->DockingStyle() == TdxBarDockingStyle::dsNone ? other->PendingDockingStyle : other->DockingStyle(),
             site);
  SetUseRecentItems(other->use_recent_items_);
  SetUseRestSpace(other->use_rest_space_);
  // Assigning the font reaches FontChanged and gives the bar its own font; the next call then
  // finds nothing to do, or returns the bar to the manager's font.
  if (other->use_own_font_) font_.Assign(other->font_);
  SetUseOwnFont(other->use_own_font_);
  // Comes last, so a bar that was hidden gets its window with everything else in place. A source
  // that is still loading has its visibility in PendingVisible.
  SetVisible(other->visible_ || other->PendingVisible);
}

// ---- the collection ------------------------------------------------------------------

TdxBars::TdxBars(TdxBarManager* manager)
    : TCollection([](TCollection*) -> TCollectionItem* { return new TdxBar(); }), manager_(manager) {}

TdxBars::~TdxBars() {
  // Bars are cleared here and not left to the base destructor, because their destructors still ask
  // this class for the manager. The dock sites go after them, since docked windows sit in those
  // sites.
  BeginUpdate();
  Clear();
  DestroyDockControls();
}

TdxBar* TdxBars::Add() {
  auto* bar = static_cast<TdxBar*>(TCollection::Add());
  // The bar has to be in the collection by now, as Created finds the manager through it.
  bar->Created();
  return bar;
}

// The number is appended even when the base itself is free: "Tools" gives "Tools1", or "Tools2" if
// that is taken.
std::string TdxBars::MakeUniqueName(const std::string& base) const {
  for (int n = 1;; ++n) {
    std::string name = base + IntToStr(n);
    bool taken = false;
    for (int i = 0; i < Count() && !taken; ++i) taken = Items(i)->Name() == name;
    if (!taken) return name;
  }
}

std::string TdxBars::UniqueCaption(const std::string& prefix) const {
  for (int n = 1;; ++n) {
    std::string caption = prefix + IntToStr(n);
    bool taken = false;
    for (int i = 0; i < Count() && !taken; ++i) taken = Items(i)->Caption() == caption;
    if (!taken) return caption;
  }
}

TdxDockControl* TdxBars::DockControls(TdxBarDockingStyle style) const {
  return dock_controls_[static_cast<size_t>(style)];
}

void TdxBars::SetImplicitDockControl(TdxBarDockingStyle style, TdxDockControl* site) {
  dock_controls_[static_cast<size_t>(style)] = site;
}

void TdxBars::CreateDockControls() {
  // Without a form there is nothing to dock to, and CurrentDockControl then returns null for the
  // sides.
  if (!manager_ || !manager_->OwnerForm()) return;
  for (TdxBarDockingStyle style : {TdxBarDockingStyle::dsLeft, TdxBarDockingStyle::dsTop, TdxBarDockingStyle::dsRight,
                                   TdxBarDockingStyle::dsBottom}) {
    // Existing sites are kept, so the call can be repeated.
    if (dock_controls_[static_cast<size_t>(style)]) continue;
    // Created without an owner, so DestroyDockControls has to delete them.
    dock_controls_[static_cast<size_t>(style)] = new TdxDockControl(nullptr, manager_, style);
  }
}

void TdxBars::DestroyDockControls() {
  for (TdxDockControl*& site : dock_controls_) {
    TdxDockControl* doomed = site;
    // Cleared before the delete, so code running during the site's destruction gets null from
    // DockControls and not a half-destroyed site.
    site = nullptr;
    delete doomed;
  }
}
