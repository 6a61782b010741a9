/*
 * Keeps the command bars of one form in step with the settings they share. A setter typically
 * stores its value, works out the metrics, fonts or brushes that depend on it and then has the
 * existing bar windows laid out again; SetLockUpdate holds back redrawing while several such steps
 * run. Construction builds the collections and dock sites and lists the manager last; Loaded then
 * applies the designed state and puts the user's stored layout over it. The customizing part is
 * reached only through optional hooks. Destroying a manager frees its menus, groups, bars and
 * items before it leaves the process-wide list.
 */
#include "bars/manager.h"

#include <algorithm>

#include "bars/bar.h"
#include "bars/bar_control.h"
#include "bars/customizing_hooks.h"
#include "bars/dock_control.h"
#include "bars/drawing.h"
#include "bars/groups.h"
#include "bars/hints.h"
#include "bars/hooks.h"
#include "bars/items.h"
#include "bars/popup_menu.h"
#include "bars/popup_menu_links.h"
#include "bars/sub_items.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/form.h"
#include "framework/handles.h"
#include "framework/resstrings.h"
#include "framework/strings.h"

// ---- the manager list ----------------------------------------------------------------

namespace {

// The pointers are entered by Register and taken out by Unregister, which the manager's own
// constructor and destructor call, so an entry does not outlive its manager.
struct ManagerListState {
  std::vector<TdxBarManager*> managers;
};

// Being a local static, the list is made on first use and does not depend on the order in which
// the program's static objects are initialised.
ManagerListState& ManagerList() {
  static ManagerListState state;
  return state;
}

// Runs before the base class is built, so a manager created without an owner still gets a form. If
// there is no main form either, the owner stays null and the constructor raises the same error as
// for an owner that is not a form.
TComponent* OwnerOrMainForm(TComponent* owner) { return owner ? owner : MainForm(); }

}  // namespace

int TdxBarManagerList::Count() { return static_cast<int>(ManagerList().managers.size()); }

// An index outside the list gives nullptr, so callers can probe without asking Count first.
TdxBarManager* TdxBarManagerList::Items(int index) {
  auto& list = ManagerList().managers;
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<size_t>(index)];
}

// A manager already listed is left where it is. The hint window and the hooks are asked for with
// every newly listed manager, not just the first, so both calls have to bear being repeated.
void TdxBarManagerList::Register(TdxBarManager* manager) {
  auto& s = ManagerList();
  if (std::find(s.managers.begin(), s.managers.end(), manager) != s.managers.end()) return;
  s.managers.push_back(manager);
  dxBarCreateHintWindow();
  dxBarInstallHooks();
}

// Does nothing for a manager that is not listed. The entry goes before the emptiness test, so the
// hooks and the hint window last exactly until the final manager has left.
void TdxBarManagerList::Unregister(TdxBarManager* manager) {
  auto& s = ManagerList();
  auto it = std::find(s.managers.begin(), s.managers.end(), manager);
  if (it == s.managers.end()) return;
  s.managers.erase(it);
  dxBarHintManagerGone(manager);
  if (!s.managers.empty()) return;
  dxBarRemoveHooks();
  dxBarFreeHintWindow();
}

void TdxBarManagerList::FreeAll() {
  auto& managers = ManagerList().managers;
  while (!managers.empty()) delete managers.back();  // each leaves the list
}

// ---- creation and destruction --------------------------------------------------------

TdxBarManager::TdxBarManager(TComponent* owner) : TComponent(OwnerOrMainForm(owner)) {
  auto* form = dynamic_cast<TCustomForm*>(Owner());
  if (!form) throw EdxBarError(LoadResString(dxbar_strings::kManagerOwnerNotForm));
  if (dxBarManagerOfForm(form)) throw EdxBarError(LoadResString(dxbar_strings::kOneManagerPerForm));
  owner_form_ = form;
  // From here on Notification acts on removed components; until now it returns early because the
  // members it would touch are not built yet.
  invalid_ = false;
  // The handler is set before bars_ exists, which is why PassFontToBars and RelayoutBarWindows
  // test bars_ for null.
  font_.OnChange = TNotifyEvent(this, &TdxBarManager::FontChanged);
  help_button_glyph_.OnChange = TNotifyEvent(this, &TdxBarManager::HelpButtonGlyphChanged);
  categories_ = std::make_unique<TdxBarManagerCategories>(this);
  bars_ = std::make_unique<TdxBars>(this);
  // While the design is read for a reset, the bars stay without windows, so no dock sites are made
  // for them.
  if (!ReadingResetTemplate()) bars_->CreateDockControls();
  popup_menu_links_ = std::make_unique<TdxBarPopupMenuLinks>(this);
  images_link_.OnChange = TNotifyEvent(this, &TdxBarManager::ImageListChanged);
  large_images_link_.OnChange = TNotifyEvent(this, &TdxBarManager::ImageListChanged);
  hot_images_link_.OnChange = TNotifyEvent(this, &TdxBarManager::ImageListChanged);
  SetMostRecentItemsPercents(95);
  gray_brush_.reset(::CreateSolidBrush(RGB(0x80, 0x80, 0x80)));
  CalcMetrics();
  SetStyle(TdxBarManagerStyle::bmsEnhanced);
  CreateFlatBrushes();
  // Has to follow the creation of bars_, since the font found here is passed on to the bars and
  // their windows.
  ApplySystemFont();
  // Registered last: a refused or failed construction leaves nothing behind.
  TdxBarManagerList::Register(this);
}

// The order matters. The destroying hook runs first, while everything is still whole, and its
// exceptions are swallowed because none may leave a destructor. Destroying() then silences
// MarkChanged, ItemChanged and the relayouts, so the parts can be freed without each one reporting
// a change. Bars go before the items, and the manager leaves the list only after both.
TdxBarManager::~TdxBarManager() {
  if (invalid_) return;
  if (const auto& destroying = dxBarCustomizingHooks().manager_destroying) {
    try {
      destroying(this);
    } catch (...) {
    }
  }
  Destroying();
  customizing_ = false;
  // Deleting one menu can take others out of the list through RemovePopupMenu, so the index is
  // checked against the current size before each delete.
  for (size_t i = popup_menus_.size(); i-- > 0;) {
    if (i < popup_menus_.size()) delete popup_menus_[i];
  }
  popup_menus_.clear();
  while (!groups_.empty()) delete groups_.back();
  if (menu_font_) ::DeleteObject(menu_font_);
  menu_font_ = nullptr;
  bars_.reset();
  // Each item is taken off the list before it is deleted: the loop then ends whatever the item's
  // destructor does, and a RemoveItem call from there finds nothing left to erase.
  while (!items_.empty()) {
    TdxBarItem* item = items_.back();
    items_.pop_back();
    delete item;
  }
  dock_controls_.clear();
  TdxBarManagerList::Unregister(this);
  categories_.reset();
  pending_visible_bars_.clear();
  popup_menu_links_.reset();
}

void TdxBarManager::AddFormChild(TComponent*) {}

// ---- property setters ----------------------------------------------------------------

void TdxBarManager::SetAutoDockColor(bool value) {
  if (value == auto_dock_color_) return;
  auto_dock_color_ = value;
  for (TdxDockControl* site : dock_controls_) site->UpdateColor();
}

void TdxBarManager::SetAutoHideEmptyBars(bool value) {
  if (value == auto_hide_empty_bars_) return;
  auto_hide_empty_bars_ = value;
  // Only switching off needs work here: bars hidden for being empty lose that mark. Switching on
  // just stores the value.
  if (!value) {
    for (int i = 0; i < bars_->Count(); ++i) bars_->Items(i)->HiddenBecauseEmpty = false;
  }
}

void TdxBarManager::SetScaled(bool value) {
  scaled_ = value;
  // Switching scaling off leaves the font at its present height. With the system font in use its
  // height already comes from the system, so there is nothing to scale.
  if (value && !use_system_font_) ApplySystemFont();
}

void TdxBarManager::SetButtonArrowWidth(int value) {
  // Widths below 2 are ignored and the old one stays. CalcMetrics has to run before the relayout,
  // because the windows take their arrow width from it.
  if (value < 2 || value == button_arrow_width_) return;
  button_arrow_width_ = value;
  CalcMetrics();
  RelayoutBarWindows();
}

TColor TdxBarManager::DockColor() const {
  // While the automatic colour is on, the form's colour wins and dock_color_ is only remembered.
  if (auto_dock_color_ && owner_form_) return owner_form_->Color();
  return dock_color_;
}

void TdxBarManager::SetDockColor(TColor value) {
  dock_color_ = value;
  // Setting any colour, even the one already stored, ends the automatic colour, so the sites are
  // updated without first comparing the values.
  auto_dock_color_ = false;
  for (TdxDockControl* site : dock_controls_) site->UpdateColor();
}

void TdxBarManager::SetFlatCloseButton(bool value) {
  if (value == flat_close_button_) return;
  flat_close_button_ = value;
  MainMenuBarChanged();
}

void TdxBarManager::SetShowCloseButton(bool value) {
  if (value == show_close_button_) return;
  show_close_button_ = value;
  MainMenuBarChanged();
}

void TdxBarManager::MainMenuBarChanged() {
  // Nothing to do while the main menu bar has no window. A selected item of that window is
  // deselected before the layout is done again.
  if (!main_menu_bar_ || !main_menu_bar_->Control()) return;
  TdxBarControl* window = main_menu_bar_->Control();
  if (selected_item_ && window->OwnsControl(selected_item_)) window->SetSelected(nullptr);
  window->Relayout();
}

void TdxBarManager::SetImageListBkColor(TColor value) {
  if (value == image_list_bk_color_) return;
  image_list_bk_color_ = value;
  for (int i = 0; i < bars_->Count(); ++i) bars_->Items(i)->Relayout();
}

void TdxBarManager::SetImages(TImageList* value) { SwapImageList(images_, value, images_link_, 0); }
void TdxBarManager::SetHotImages(TImageList* value) { SwapImageList(hot_images_, value, hot_images_link_, 1); }
void TdxBarManager::SetLargeImages(TImageList* value) { SwapImageList(large_images_, value, large_images_link_, 2); }

// Serves all three image slots; field is a reference to the slot itself. The new value is stored
// before the old list is checked against the slots, so the check sees only the uses that remain.
// With one list in images_ and large_images_, clearing images_ still finds it in large_images_ and
// keeps the free notification. Each slot has its own change link, so unregistering one leaves the
// other connected.
void TdxBarManager::SwapImageList(TImageList*& field, TImageList* value, TChangeLink& link, int kind) {
  if (field == value) return;
  TImageList* old = field;
  field = value;
  if (old) {
    old->UnRegisterChanges(&link);
    // The main form uses one list for two slots: the other slot still needs to hear of its end.
    if (old != images_ && old != hot_images_ && old != large_images_) old->RemoveFreeNotification(this);
  }
  if (field) {
    field->RegisterChanges(&link);
    field->FreeNotification(this);
  }
  if (IsLoading()) return;
  // The former lock state is put back instead of simply unlocking, on failure too, so a caller
  // that already held the lock keeps it.
  bool locked = lock_update_;
  SetLockUpdate(true);
  try {
    // Walks a copy, so a change to items_ during GlyphChanged cannot upset the loop. For the plain
    // images (kind 0) an item without an image index has nothing to redraw; the hot and large
    // lists refresh every item.
    for (TdxBarItem* item : std::vector<TdxBarItem*>(items_)) {
      if (kind == 0 && item->ImageIndex() < 0) continue;
      item->GlyphChanged();
    }
  } catch (...) {
    SetLockUpdate(locked);
    throw;
  }
  SetLockUpdate(locked);
}

void TdxBarManager::ImageListChanged(TObject* sender) {
  // Stays quiet while loading, as SwapImageList does, and while the manager is being destroyed.
  if (IsLoading() || IsDestroying()) return;
  auto* list = dynamic_cast<TImageList*>(sender);
  for (TdxBarItem* item : std::vector<TdxBarItem*>(items_)) {
    if (list == images_ && item->ImageIndex() < 0) continue;
    item->GlyphChanged();
  }
}

void TdxBarManager::SetLargeButtonArrowWidth(int value) {
  // Needs no CalcMetrics, unlike SetButtonArrowWidth: none of the computed metrics depends on this
  // width.
  if (value < 2 || value == large_button_arrow_width_) return;
  large_button_arrow_width_ = value;
  RelayoutBarWindows();
}

void TdxBarManager::SetLargeIcons(bool value) {
  if (value == large_icons_) return;
  large_icons_ = value;
  // The glyph and button sizes double up here first, so that the relayout below already works with
  // them.
  CalcMetrics();
  MarkChanged();
  RelayoutBarWindows();
  if (const auto& changed = dxBarCustomizingHooks().options_changed) changed(this);
}

void TdxBarManager::SetMenuAnimations(TdxBarMenuAnimations value) {
  if (value == menu_animations_) return;
  menu_animations_ = value;
  // MarkChanged ignores values that arrive while loading, but the hook is told of them all the
  // same. The other personal options below work the same way.
  MarkChanged();
  if (const auto& changed = dxBarCustomizingHooks().options_changed) changed(this);
}

void TdxBarManager::SetMenusShowRecentItemsFirst(bool value) {
  if (value == menus_show_recent_items_first_) return;
  menus_show_recent_items_first_ = value;
  MarkChanged();
  if (const auto& changed = dxBarCustomizingHooks().options_changed) changed(this);
}

// Finds the smallest use count n for which (100 - p) percent of n, in whole numbers, reaches 1.
// For 95 that is 20, since 5 * 19 / 100 is 0 and 5 * 20 / 100 is 1; for 50 it is 2 and for 0 it is
// 1. Values outside 0 to 100 are clamped.
void TdxBarManager::SetMostRecentItemsPercents(int value) {
  most_recent_items_percents_ = std::clamp(value, 0, 100);
  int p = most_recent_items_percents_;
  // At 100 the product below would stay 0 for any n and the loop would never end.
  if (p == 100) {
    usage_unit_ = 0;
    return;
  }
  int n = 1;
  while ((100 - p) * n / 100 <= 0) ++n;
  usage_unit_ = n;
}

void TdxBarManager::SetShowFullMenusAfterDelay(bool value) {
  if (value == show_full_menus_after_delay_) return;
  show_full_menus_after_delay_ = value;
  MarkChanged();
  if (const auto& changed = dxBarCustomizingHooks().options_changed) changed(this);
}

void TdxBarManager::SetShowHelpButton(bool value) {
  if (value == show_help_button_) return;
  // Unlike the personal options, the help button does not mark the layout as changed.
  show_help_button_ = value;
  if (const auto& changed = dxBarCustomizingHooks().help_button_changed) changed(this);
}

void TdxBarManager::HelpButtonGlyphChanged(TObject*) {
  if (const auto& changed = dxBarCustomizingHooks().help_button_changed) changed(this);
}

void TdxBarManager::SetShowHint(bool value) {
  if (value == show_hint_) return;
  show_hint_ = value;
  MarkChanged();
  if (const auto& changed = dxBarCustomizingHooks().options_changed) changed(this);
}

void TdxBarManager::SetShowShortCutInHint(bool value) {
  if (value == show_shortcut_in_hint_) return;
  show_shortcut_in_hint_ = value;
  MarkChanged();
  if (const auto& changed = dxBarCustomizingHooks().options_changed) changed(this);
}

void TdxBarManager::SetStyle(TdxBarManagerStyle value) {
  // An equal value is not skipped: the constructor passes bmsEnhanced, which is already the
  // member's default, and still needs the steps below. style_ is set first because CalcMetrics
  // asks IsFlat.
  style_ = value;
  if (value == TdxBarManagerStyle::bmsStandard) {
    grip_offset_ = 2;
    grip_zone_size_ = 9;
    menu_separator_indent_ = 2;
  } else {
    grip_offset_ = 1;
    grip_zone_size_ = 6;
    menu_separator_indent_ = value == TdxBarManagerStyle::bmsFlat ? 8 : 12;
  }
  CalcMetrics();
  RelayoutBarWindows();
  if (const auto& changed = dxBarCustomizingHooks().style_changed) changed(this);
}

void TdxBarManager::SetSunkenBorder(bool value) {
  if (value == sunken_border_) return;
  sunken_border_ = value;
  for (TdxDockControl* site : dock_controls_) site->RefreshFrames();
}

void TdxBarManager::SetUseSystemFont(bool value) {
  // Switching off only clears the flag; the font taken from the system stays until someone changes
  // it.
  use_system_font_ = value;
  if (value) ApplySystemFont();
}

void TdxBarManager::SetWaitForDockingTime(int value) {
  // Zero is accepted; a negative time is ignored and the former one kept.
  if (value >= 0) wait_for_docking_time_ = value;
}

// ---- metrics, colours, fonts ---------------------------------------------------------

void TdxBarManager::CalcMetrics() {
  // Large icons double the glyph and the arrow, but not the fixed margins of 7 and 6: glyphs of 16
  // give buttons of 23 by 22, glyphs of 32 give 39 by 38. The arrow width is made odd, then flat
  // style takes one off. With an arrow setting of 9, small icons give 9 (flat 8); large icons give
  // 18, raised to 19 (flat 18).
  int f = large_icons_ ? 2 : 1;
  glyph_size_ = 16 * f;
  button_width_ = glyph_size_ + 7;
  button_height_ = glyph_size_ + 6;
  arrow_width_ = f * button_arrow_width_;
  if (arrow_width_ % 2 == 0) ++arrow_width_;
  if (IsFlat()) --arrow_width_;
}

void TdxBarManager::CreateFlatBrushes() {
  HDC screen = ::GetDC(nullptr);
  // The order has to match the accessors in the header: background, second, third and selection.
  COLORREF wanted[4] = {dxBarLightColor(COLOR_BTNFACE, 10, 10, 10), dxBarLightColor(COLOR_BTNFACE, 0, 0, 16),
                        dxBarLightColor(COLOR_BTNFACE, -79, -62, -18),
                        dxBarLightColor(COLOR_HIGHLIGHT, 172, 153, 104)};
  for (int i = 0; i < 4; ++i) {
    // Takes the nearest colour the screen can show and keeps it, so that FlatColor and the brush
    // of the same index agree.
    flat_colors_[i] = ::GetNearestColor(screen, wanted[i]);
    flat_brushes_[i].reset(::CreateSolidBrush(flat_colors_[i]));
  }
  ::ReleaseDC(nullptr, screen);
}

void TdxBarManager::RefreshColors() {
  // The brushes are made again before the relayout, so the windows are not refreshed with the old
  // colours.
  CreateCheckerBrush();
  CreateFlatBrushes();
  RelayoutBarWindows();
}

// Runs for changes made to the font from outside; the manager's own changes set font_guard_ and
// are passed over. Such a change ends the use of the system font. With scaling on, the height is
// replaced by that of the system menu font, so only the other attributes of the new font last.
void TdxBarManager::FontChanged(TObject*) {
  if (font_guard_) return;
  use_system_font_ = false;
  if (scaled_) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
      // Without the guard, SetHeight would call this handler again from within itself.
      font_guard_ = true;
      font_.SetHeight(metrics.lfMenuFont.lfHeight);
      font_guard_ = false;
    }
  }
  PassFontToBars(true);
}

// The menu font is made first, then handed round, and the windows are laid out last.
// refresh_own_fonts is true when the manager's font was changed and false when the system font is
// applied, so in the second case bars and menus with a font of their own are left alone.
void TdxBarManager::PassFontToBars(bool refresh_own_fonts) {
  dxBarCreateMenuFont(font_, menu_font_, use_system_font_);
  if (!bars_) return;
  for (int i = 0; i < bars_->Count(); ++i) {
    TdxBar* bar = bars_->Items(i);
    if (!bar->UseOwnFont()) {
      bar->Font().Assign(font_);
      // Keeps the bar among those that follow the manager's font, whatever the assignment did to
      // the flag.
      bar->SetUseOwnFont(false);
    } else if (refresh_own_fonts) {
      bar->RefreshFont();
    }
  }
  for (TdxBarPopupMenu* menu : popup_menus_) {
    if (!menu->UseOwnFont()) {
      menu->TakeManagerFont();
    } else if (refresh_own_fonts) {
      menu->RefreshFont();
    }
  }
  RelayoutBarWindows();
}

void TdxBarManager::ApplySystemFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  // If the system does not give its metrics, the present fonts stay as they are.
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return;
  // The guard keeps FontChanged from taking this for an outside change, which would clear
  // use_system_font_.
  font_guard_ = true;
  if (use_system_font_) {
    // The whole menu font: face, height, weight, slant and character set.
    GdiObjectHandle menu_font(::CreateFontIndirectW(&metrics.lfMenuFont));
    font_.SetHandle(static_cast<HFONT>(menu_font.get()));
  } else if (scaled_) {
    font_.SetHeight(metrics.lfMenuFont.lfHeight);
  }
  font_guard_ = false;
  PassFontToBars(false);
}

void TdxBarManager::RelayoutBarWindows() {
  // While loading there is no point in a layout, since Loaded updates the dock sites at its end.
  // Bars without a window are passed over below.
  if (!bars_ || IsLoading() || IsDestroying()) return;
  for (int i = 0; i < bars_->Count(); ++i) {
    TdxBar* bar = bars_->Items(i);
    if (bar->Control()) bar->Control()->UpdateFont();
  }
}

int TdxBarManager::FloatFrameWidth() const { return IsFlat() ? 3 : ::GetSystemMetrics(SM_CXFRAME); }
int TdxBarManager::FloatFrameHeight() const { return IsFlat() ? 3 : ::GetSystemMetrics(SM_CYFRAME); }

// ---- lock, changes -------------------------------------------------------------------

void TdxBarManager::SetLockUpdate(bool value) {
  // The lock is a flag, not a count: an inner user that simply passed false would end the lock of
  // an outer one. Callers therefore save the old value and restore it, as SwapImageList and
  // TdxBarManagerLockScope do.
  if (value == lock_update_) return;
  lock_update_ = value;
  for (TdxDockControl* site : dock_controls_) {
    // Only visible sites stop drawing. On release the site's own RedrawOff decides, so a site
    // hidden in the meantime gets its drawing back as well, and one that never stopped is not
    // touched.
    if (value && site->HandleAllocated() && ::IsWindowVisible(site->Handle())) site->SetRedraw(false);
    if (!value && site->RedrawOff()) site->SetRedraw(true);
  }
  // A bar that took the lock while floating gives it back even when it has been docked or
  // hidden meanwhile: else it would never lay itself out again.
  for (int i = 0; i < bars_->Count(); ++i) {
    TdxBar* bar = bars_->Items(i);
    if (!value) {
      // Goes to every bar on release, whereas only floating bars with a window take the lock
      // below.
      bar->ReleaseManagerLock();
    } else if (bar->Control() && bar->DockingStyle() == TdxBarDockingStyle::dsNone) {
      bar->TakeManagerLock();
    }
  }
  if (value) return;
  // Runs after all sites can draw again and the bars have given up their locks. What changed under
  // the lock was not painted, so each visible site is laid out and then repainted together with
  // its frame and child windows.
  for (TdxDockControl* site : dock_controls_) {
    if (!site->HandleAllocated() || !::IsWindowVisible(site->Handle())) continue;
    site->UpdateDock();
    ::SendMessageW(site->Handle(), WM_NCPAINT, 1, 0);
    ::RedrawWindow(site->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  }
}

// Releasing the lock draws the bars and may raise an error, which must not leave a destructor:
// that would end the program if another exception were already on its way. Without an Application
// object the error is dropped.
TdxBarManagerLockScope::~TdxBarManagerLockScope() {
  try {
    manager_->SetLockUpdate(old_);
  } catch (...) {
    if (Application) Application->HandleException(manager_);
  }
}

void TdxBarManager::MarkChanged() {
  if (IsLoading() || IsDestroying()) return;
  changed_ = true;
}

void TdxBarManager::DesignerModified() { MarkChanged(); }

void TdxBarManager::CategoriesChanged() { MarkChanged(); }

// ---- items, groups, dock sites, popup menus ------------------------------------------

TdxBarItem* TdxBarManager::Items(int index) const {
  if (index < 0 || index >= ItemCount()) return nullptr;
  return items_[static_cast<size_t>(index)];
}

void TdxBarManager::AddItem(TdxBarItem* item) {
  // An item is listed once, however often it is added, and the hook hears only of the first time.
  if (std::find(items_.begin(), items_.end(), item) != items_.end()) return;
  items_.push_back(item);
  ItemCategoryChanged(item);
}

void TdxBarManager::ItemChanged(TdxBarItem* item) {
  if (IsLoading() || IsDestroying()) return;
  if (const auto& changed = dxBarCustomizingHooks().item_changed) changed(item);
}

void TdxBarManager::ItemCategoryChanged(TdxBarItem* item) {
  if (IsLoading() || IsDestroying()) return;
  if (const auto& changed = dxBarCustomizingHooks().item_category_changed) changed(item);
}

void TdxBarManager::RemoveItem(TdxBarItem* item) {
  items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
  // Unlike ItemChanged, this reports while loading and destroying too, so a dialog showing the
  // item can let go of it.
  if (const auto& removed = dxBarCustomizingHooks().item_removed) removed(item);
}

int TdxBarManager::IndexOfItem(const TdxBarItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// new_index is the item's place once the move is done. Moving 0 to 2 in A, B, C, D first leaves B,
// C, D and then gives B, C, A, D. The last valid index inserts at the end of the shortened list. A
// bad index raises EListError before anything is moved; if both are bad, the message names
// current_index.
void TdxBarManager::MoveItem(int current_index, int new_index) {
  if (current_index < 0 || current_index >= ItemCount() || new_index < 0 || new_index >= ItemCount()) {
    throw EListError("List index out of bounds (" + IntToStr(current_index < 0 || current_index >= ItemCount() ? current_index : new_index) + ")");
  }
  TdxBarItem* item = items_[static_cast<size_t>(current_index)];
  items_.erase(items_.begin() + current_index);
  items_.insert(items_.begin() + new_index, item);
  MarkChanged();
}

void TdxBarManager::ExchangeItems(int index1, int index2) {
  if (index1 < 0 || index1 >= ItemCount() || index2 < 0 || index2 >= ItemCount()) {
    throw EListError("List index out of bounds (" + IntToStr(index1 < 0 || index1 >= ItemCount() ? index1 : index2) + ")");
  }
  std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
  MarkChanged();
}

TdxBarGroup* TdxBarManager::AddGroup() {
  // The form is the group's owner, yet the manager's destructor deletes the groups still
  // registered with it.
  auto* group = new TdxBarGroup(owner_form_);
  group->SetBarManager(this);
  return group;
}

void TdxBarManager::RegisterGroup(TdxBarGroup* group) {
  if (std::find(groups_.begin(), groups_.end(), group) == groups_.end()) groups_.push_back(group);
}

void TdxBarManager::UnregisterGroup(TdxBarGroup* group) {
  groups_.erase(std::remove(groups_.begin(), groups_.end(), group), groups_.end());
}

void TdxBarManager::AddDockControl(TdxDockControl* dock_control) {
  if (std::find(dock_controls_.begin(), dock_controls_.end(), dock_control) != dock_controls_.end()) return;
  dock_controls_.push_back(dock_control);
  // A placed site can be freed independently of the manager; the notification brings its end to
  // Notification, which calls RemoveDockControl.
  if (!dock_control->IsImplicit()) dock_control->FreeNotification(this);
}

void TdxBarManager::RemoveDockControl(TdxDockControl* dock_control) {
  auto it = std::find(dock_controls_.begin(), dock_controls_.end(), dock_control);
  if (it == dock_controls_.end()) return;
  // A site freed with its form takes its windows along and is forgotten, nothing shown
  // again (the form's other windows are going too).
  bool form_going = owner_form_ && owner_form_->IsDestroying();
  if (bars_ && !IsDestroying()) {
    for (int i = 0; i < bars_->Count(); ++i) {
      TdxBar* bar = bars_->Items(i);
      if (form_going) {
        bar->ForgetDockControl(dock_control);
        continue;
      }
      // Asked before the references are cleared, because clearing them can change the answer. A
      // bar shown in this site is hidden once it no longer refers to it.
      bool docked_here = bar->Control() && bar->CurrentDockControl() == dock_control;
      if (bar->DockControl() == dock_control) bar->SetDockControl(nullptr);
      if (bar->DockedDockControl() == dock_control) bar->SetDockedDockControl(nullptr);
      if (docked_here) bar->SetVisible(false);
    }
  }
  // Searched for again because the calls on the bars may have changed the list, which would make
  // the first iterator invalid.
  dock_controls_.erase(std::find(dock_controls_.begin(), dock_controls_.end(), dock_control));
  if (bars_ && dock_control->IsImplicit()) bars_->SetImplicitDockControl(dock_control->ImplicitStyle(), nullptr);
  dock_control->SetParentColor(true);
}

void TdxBarManager::AddPopupMenu(TdxBarPopupMenu* menu) {
  if (std::find(popup_menus_.begin(), popup_menus_.end(), menu) == popup_menus_.end()) popup_menus_.push_back(menu);
}

void TdxBarManager::RemovePopupMenu(TdxBarPopupMenu* menu) {
  popup_menus_.erase(std::remove(popup_menus_.begin(), popup_menus_.end(), menu), popup_menus_.end());
}

// ---- look-ups ------------------------------------------------------------------------

TdxBar* TdxBarManager::BarByCaption(const std::string& caption) const {
  for (int i = 0; i < bars_->Count(); ++i) {
    if (bars_->Items(i)->Caption() == caption) return bars_->Items(i);
  }
  return nullptr;
}

TdxBar* TdxBarManager::BarByName(const std::string& name) const {
  for (int i = 0; i < bars_->Count(); ++i) {
    if (bars_->Items(i)->Name() == name) return bars_->Items(i);
  }
  return nullptr;
}

TdxBarItem* TdxBarManager::ItemByName(const std::string& name) const {
  for (TdxBarItem* item : items_) {
    if (SameText(item->Name(), name)) return item;
  }
  return nullptr;
}

int TdxBarManager::GetAllItemsByCategory(int index, std::vector<TdxBarItem*>& list) const {
  // The caller's list is emptied first, so a bad index leaves an empty list, not the former
  // contents.
  list.clear();
  if (index < 0 || index >= categories_->Count()) return 0;
  for (TdxBarItem* item : items_) {
    if (item->Category() == index) list.push_back(item);
  }
  return static_cast<int>(list.size());
}

int TdxBarManager::GetItemsByCategory(int index, std::vector<TdxBarItem*>& list) const {
  // Starts from the full category and drops the items that are not shown now, keeping the order of
  // the rest.
  GetAllItemsByCategory(index, list);
  list.erase(std::remove_if(list.begin(), list.end(), [](TdxBarItem* item) { return !item->ShownNow(); }), list.end());
  return static_cast<int>(list.size());
}

int TdxBarManager::GetVisibleCategoryIndex(int n) const {
  for (int i = 0; i < categories_->Count(); ++i) {
    // n counts down on visible categories only. With categories 0 and 2 visible and 1 hidden, n =
    // 1 gives index 2. A negative n, or one beyond the visible categories, gives -1.
    if (categories_->Visibles(i) && n-- == 0) return i;
  }
  return -1;
}

// ---- behaviour -----------------------------------------------------------------------

bool TdxBarManager::CanDock(TdxBar* bar, TdxBarDockingStyle style, TdxDockControl* dock_control) {
  // The manager's own NotDocking speaks for the form's sides; a placed site decides alone.
  bool placed = dock_control && !dock_control->IsImplicit();
  // The bar's own NotDocking always counts, and a given site must accept the bar. If the manager
  // forbids the top side, the form's implicit top site refuses the bar, while a placed site of the
  // same style may still take it. OnDocking is called for refusals as well as permissions.
  bool result = !(bar->NotDocking & DockingStyleBit(style)) && (placed || !(NotDocking & DockingStyleBit(style))) &&
                (!dock_control || dock_control->AllowsDockingOf(bar));
  if (OnDocking) OnDocking(this, bar, style, dock_control, result);
  return result;
}

void TdxBarManager::ClickItem(TdxBarItem* item) {
  if (OnClickItem) OnClickItem(this, item);
}

void TdxBarManager::BarAfterReset(TdxBar* bar) {
  if (OnBarAfterReset) OnBarAfterReset(this, bar);
}
void TdxBarManager::BarBeforeReset(TdxBar* bar) {
  if (OnBarBeforeReset) OnBarBeforeReset(this, bar);
}
void TdxBarManager::BarClose(TdxBar* bar) {
  if (OnBarClose) OnBarClose(this, bar);
}
void TdxBarManager::BarDockingStyleChange(TdxBar* bar) {
  // Placing the bars during Loaded is not a change by the user, so it neither raises the event nor
  // marks the layout.
  if (bars_ && bars_->Loading) return;
  if (OnBarDockingStyleChange) OnBarDockingStyleChange(this, bar);
  MarkChanged();
}
void TdxBarManager::CloseButtonClick() {
  if (OnCloseButtonClick) OnCloseButtonClick(this);
}
void TdxBarManager::HelpButtonClick() {
  if (OnHelpButtonClick) OnHelpButtonClick(this);
}
void TdxBarManager::ShowCustomizingPopup(TdxBarItemLinks* links) {
  if (OnShowCustomizingPopup) OnShowCustomizingPopup(this, links);
}
void TdxBarManager::ShowToolbarsPopup(TdxBarItemLinks* links) {
  if (OnShowToolbarsPopup) OnShowToolbarsPopup(this, links);
}

void TdxBarManager::ShowToolbarsPopupAt(POINT screen_point) {
  if (const auto& show = dxBarCustomizingHooks().show_toolbars_popup) show(this, screen_point);
}

void TdxBarManager::Customize() {
  if (const auto& customize = dxBarCustomizingHooks().customize) customize(this);
}

HWND TdxBarManager::DialogParentWindow() {
  // While customizing, the dialog's window is preferred as parent; without a hook or an open
  // dialog the form's window serves.
  if (customizing_) {
    if (const auto& dialog = dxBarCustomizingHooks().customizing_dialog) {
      if (HWND window = dialog()) return window;
    }
  }
  return owner_form_ ? owner_form_->Handle() : nullptr;
}

// ---- loading -------------------------------------------------------------------------

void TdxBarManager::Loaded() {
  TComponent::Loaded();
  // Counted before the lock test, so a read under the lock counts too; CanReset allows a reset
  // only while the count is exactly 1.
  ++ReadStateCount;
  if (lock_update_) return;
  // Keeps BarDockingStyleChange quiet until the bars are in place. It is cleared on failure as
  // well, or the manager would ignore every later docking change.
  bars_->Loading = true;
  try {
    // Items take their loaded visibility before the links that show them are applied, and the
    // bars' links come before the bars' own state.
    for (TdxBarItem* item : std::vector<TdxBarItem*>(items_)) {
      item->ApplyLoadedVisible();
      if (auto* sub_item = dynamic_cast<TCustomdxBarSubItem*>(item)) sub_item->ItemLinks().ApplyLoadedState(true);
    }
    for (int i = 0; i < bars_->Count(); ++i) {
      TdxBar* bar = bars_->Items(i);
      bar->ItemLinks().ApplyLoadedState(true);
      bar->LoadedFromForm = true;
    }
    // A design read for a reset stops here: its bars get no windows and the user's layout must not
    // be mixed into it. Otherwise LoadLayout comes last, so that the stored layout prevails over
    // the design.
    if (!ReadingResetTemplate()) {
      for (int i = 0; i < bars_->Count(); ++i) bars_->Items(i)->ApplyLoadedState();
      LoadLayout();
    }
  } catch (...) {
    bars_->Loading = false;
    throw;
  }
  bars_->Loading = false;
  categories_->ApplyLoadedItemsVisibles();
  for (TdxDockControl* site : dock_controls_) site->UpdateDock();
}

void TdxBarManager::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != TOperation::opRemove || invalid_) return;
  // Separate tests, not alternatives: one list may fill several slots, and each has to be emptied
  // when the list goes.
  if (component == images_) SetImages(nullptr);
  if (component == hot_images_) SetHotImages(nullptr);
  if (component == large_images_) SetLargeImages(nullptr);
  if (popup_menu_links_) popup_menu_links_->ComponentRemoved(component);
  if (auto* site = dynamic_cast<TdxDockControl*>(component)) RemoveDockControl(site);
}
