// The bar manager: the non-visual component that owns every command bar of one form
// (bars, items, categories, groups, dock sites, popup-menu links) and the settings they
// share. One manager per form; all managers of the process are in TdxBarManagerList.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "bars/bar_types.h"
#include "bars/categories.h"
#include "framework/form.h"
#include "framework/form_reader.h"
#include "framework/graphics.h"
#include "framework/imagelist.h"
#include "framework/picture.h"

class TCustomForm;
class TdxBarGroup;
class TdxBarPopupMenuLinks;

class TdxBarManager : public TComponent, public IFormChildContainer {
 public:
  // Raises 39004 when the owner is not a form and 39003 when the form has a manager.
  explicit TdxBarManager(TComponent* owner);
  ~TdxBarManager() override;

  // ---- published properties ----
  bool AllowCallFromAnotherForm = false;
  bool AllowReset = true;
  bool AlwaysMerge = false;
  bool AlwaysSaveText = false;
  bool AutoDockColor() const { return auto_dock_color_; }
  void SetAutoDockColor(bool value);
  bool AutoHideEmptyBars() const { return auto_hide_empty_bars_; }
  void SetAutoHideEmptyBars(bool value);
  bool Scaled() const { return scaled_; }
  void SetScaled(bool value);
  TFont& Font() { return font_; }
  TdxBars& Bars() { return *bars_; }
  int ButtonArrowWidth() const { return button_arrow_width_; }
  void SetButtonArrowWidth(int value);
  bool CanCustomize = true;
  TdxBarManagerCategories& Categories() { return *categories_; }
  TColor DockColor() const;
  void SetDockColor(TColor value);
  bool FlatCloseButton() const { return flat_close_button_; }
  void SetFlatCloseButton(bool value);
  TBitmap& HelpButtonGlyph() { return help_button_glyph_; }
  int HelpContext = 0;
  TImageList* HotImages() const { return hot_images_; }
  void SetHotImages(TImageList* value);
  TColor ImageListBkColor() const { return image_list_bk_color_; }
  void SetImageListBkColor(TColor value);
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* value);
  std::string IniFileName;
  TImageList* LargeImages() const { return large_images_; }
  void SetLargeImages(TImageList* value);
  int LargeButtonArrowWidth() const { return large_button_arrow_width_; }
  void SetLargeButtonArrowWidth(int value);
  bool LargeIcons() const { return large_icons_; }
  void SetLargeIcons(bool value);
  TdxBarMenuAnimations MenuAnimations() const { return menu_animations_; }
  void SetMenuAnimations(TdxBarMenuAnimations value);
  bool MenusShowRecentItemsFirst() const { return menus_show_recent_items_first_; }
  void SetMenusShowRecentItemsFirst(bool value);
  int MostRecentItemsPercents() const { return most_recent_items_percents_; }
  void SetMostRecentItemsPercents(int value);
  TdxBarDockingStyles NotDocking = 0;
  TdxBarPopupMenuLinks& PopupMenuLinks() { return *popup_menu_links_; }
  std::string RegistryPath;
  bool ShowCloseButton() const { return show_close_button_; }
  void SetShowCloseButton(bool value);
  bool ShowFullMenusAfterDelay() const { return show_full_menus_after_delay_; }
  void SetShowFullMenusAfterDelay(bool value);
  bool ShowHelpButton() const { return show_help_button_; }
  void SetShowHelpButton(bool value);
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool value);
  bool ShowHintForDisabledItems = true;
  bool ShowShortCutInHint() const { return show_shortcut_in_hint_; }
  void SetShowShortCutInHint(bool value);
  bool StoreInIniFile = false;
  bool StoreInRegistry = false;
  bool StretchGlyphs = true;
  TdxBarManagerStyle Style() const { return style_; }
  void SetStyle(TdxBarManagerStyle value);
  bool SunkenBorder() const { return sunken_border_; }
  void SetSunkenBorder(bool value);
  bool UseF10ForMenu = true;
  bool UseFullReset = false;
  bool UseSystemFont() const { return use_system_font_; }
  void SetUseSystemFont(bool value);
  int WaitForDockingTime() const { return wait_for_docking_time_; }
  void SetWaitForDockingTime(int value);

  // ---- events, in declared order ----
  TdxBarEvent OnBarAdd;
  TdxBarEvent OnBarAfterReset;
  TdxBarEvent OnBarBeforeReset;
  TdxBarEvent OnBarClose;
  TdxBarEvent OnBarDelete;
  TdxBarEvent OnBarDockingStyleChange;
  TdxBarVisibleChangeEvent OnBarVisibleChange;
  TdxBarItemLinkEvent OnItemLinkAdd;
  TdxBarItemLinkEvent OnItemLinkChange;
  TdxBarItemLinkEvent OnItemLinkDelete;
  TNotifyEvent OnCloseButtonClick;
  TdxBarCanDockingEvent OnDocking;
  TNotifyEvent OnHelpButtonClick;
  TNotifyEvent OnHideCustomizingForm;
  TdxBarMenuMergeEvent OnMenuMerge;
  TNotifyEvent OnShowCustomizingForm;
  TdxBarShowPopupEvent OnShowCustomizingPopup;
  TdxBarShowPopupEvent OnShowToolbarsPopup;
  TdxBarClickItemEvent OnClickItem;

  // ---- state ----
  // On an MDI frame form: its active MDI child (nullptr for none), whether that child is
  // maximised, and the visibility the child's own main-menu bar had before it was merged.
  HWND ActiveMDIChild = nullptr;
  bool MDIChildMaximized = false;
  bool MergedChildBarVisible = false;
  TCustomForm* OwnerForm() const { return owner_form_; }
  TdxBar* MainMenuBar() const { return main_menu_bar_; }
  void SetMainMenuBar(TdxBar* bar) { main_menu_bar_ = bar; }
  bool LockUpdate() const { return lock_update_; }
  void SetLockUpdate(bool value);
  bool IsCustomizing() const { return customizing_; }
  void SetCustomizingFlag(bool value) { customizing_ = value; }
  bool IsDesigning() const { return false; }
  bool IsCustomizingOrDesigning() const { return customizing_ || IsDesigning(); }
  bool IsLoading() const { return TComponent::IsLoading(); }
  bool IsDestroying() const { return TComponent::IsDestroying(); }
  bool Changed() const { return changed_; }
  void ClearChanged() { changed_ = false; }
  // A sub-menu of this manager is being dragged off as a floating bar.
  bool MenuFloatDragging = false;
  // The form's activation change is being handled.
  bool InActivation = false;
  // The item control selected outside customizing (the manager's current control).
  TdxBarItemControl* SelectedItem() const { return selected_item_; }
  void SetSelectedItem(TdxBarItemControl* control) { selected_item_ = control; }
  // The bar window in keyboard menu mode.
  TCustomdxBarControl* KeyboardMenuBar() const { return keyboard_menu_bar_; }
  void SetKeyboardMenuBar(TCustomdxBarControl* bar) { keyboard_menu_bar_ = bar; }
  // How often the manager's state was read from a form resource.
  int ReadStateCount = 0;

  // ---- items, groups, dock sites, popup menus ----
  int ItemCount() const { return static_cast<int>(items_.size()); }
  TdxBarItem* Items(int index) const;  // nullptr outside the list
  void AddItem(TdxBarItem* item);
  void RemoveItem(TdxBarItem* item);
  int IndexOfItem(const TdxBarItem* item) const;
  void MoveItem(int current_index, int new_index);
  void ExchangeItems(int index1, int index2);
  const std::vector<TdxBarGroup*>& Groups() const { return groups_; }
  TdxBarGroup* AddGroup();
  void RegisterGroup(TdxBarGroup* group);
  void UnregisterGroup(TdxBarGroup* group);
  const std::vector<TdxDockControl*>& DockControls() const { return dock_controls_; }
  void AddDockControl(TdxDockControl* dock_control);
  void RemoveDockControl(TdxDockControl* dock_control);
  const std::vector<TdxBarPopupMenu*>& PopupMenus() const { return popup_menus_; }
  void AddPopupMenu(TdxBarPopupMenu* menu);
  void RemovePopupMenu(TdxBarPopupMenu* menu);
  // Bars to show again after their dock site's window was made again.
  std::vector<TdxBar*>& PendingVisibleBars() { return pending_visible_bars_; }

  // ---- look-ups ----
  TdxBar* BarByCaption(const std::string& caption) const;  // exact
  TdxBar* BarByName(const std::string& name) const;        // exact
  TdxBarItem* ItemByName(const std::string& name) const;   // without regard to case
  int GetAllItemsByCategory(int index, std::vector<TdxBarItem*>& list) const;
  int GetItemsByCategory(int index, std::vector<TdxBarItem*>& list) const;
  int GetVisibleCategoryIndex(int n) const;

  // ---- behaviour ----
  virtual bool CanDock(TdxBar* bar, TdxBarDockingStyle style, TdxDockControl* dock_control);
  virtual void ClickItem(TdxBarItem* item);
  void BarAfterReset(TdxBar* bar);
  void BarBeforeReset(TdxBar* bar);
  void BarClose(TdxBar* bar);
  void BarDockingStyleChange(TdxBar* bar);
  void CloseButtonClick();
  void HelpButtonClick();
  void ShowCustomizingPopup(TdxBarItemLinks* links);
  void ShowToolbarsPopup(TdxBarItemLinks* links);
  // The tool-bars popup at a screen point and the Customize dialog (the customizing part
  // provides them; without it nothing happens).
  void ShowToolbarsPopupAt(POINT screen_point);
  void Customize();
  // Marks the design changed (nothing while loading or destroying).
  void DesignerModified();
  // An item's caption, glyph, description or visibility changed: the open Customize
  // dialog repaints its commands.
  void ItemChanged(TdxBarItem* item);
  // An item was created or took another category: the Customize dialog shows it.
  void ItemCategoryChanged(TdxBarItem* item);
  void CategoriesChanged();
  HWND DialogParentWindow();
  bool IsFlat() const { return style_ == TdxBarManagerStyle::bmsFlat; }
  bool RecentItemsMode() const {
    return style_ != TdxBarManagerStyle::bmsStandard && menus_show_recent_items_first_;
  }
  int FloatFrameWidth() const;
  int FloatFrameHeight() const;
  // Reads the owner form's class resource into a temporary form holding only this
  // manager's design (nullptr when there is none); the caller frees it.
  std::unique_ptr<TCustomForm> ReadDesignedBarsFromFormResource();
  // The user's layout in the registry (HKEY_CURRENT_USER) or an ini file; nothing for an
  // empty argument. A failed write raises EdxBarError and leaves the stored layout as it
  // was; reading takes what is there and skips what is damaged.
  void WriteLayoutToRegistry(const std::string& path);
  void ReadLayoutFromRegistry(const std::string& path);
  void WriteLayoutToIniFile(const std::string& file_name);
  void ReadLayoutFromIniFile(const std::string& file_name);
  // Reads the layout from where StoreInRegistry and StoreInIniFile say (on loading).
  void LoadLayout();
  // Asks 39002 and gives every link the most-recently-used flag of its design.
  void ResetUsageData();
  // Gives the links the most-recently-used flags of the design, without asking.
  void ResetUsageDataFromDesign();
  // Read from a form resource exactly once and AllowReset.
  bool CanReset() const { return ReadStateCount == 1 && AllowReset; }
  // True while a designed bar is being assigned for a reset (items are found by name).
  static bool ResettingBars();
  // True while the designed form of a reset is read (its bars stay without windows).
  static bool ReadingResetTemplate();

  // ---- metrics ----
  int GlyphSize() const { return glyph_size_; }
  int ButtonWidth() const { return button_width_; }
  int ButtonHeight() const { return button_height_; }
  int ArrowWidth() const { return arrow_width_; }
  int GripOffset() const { return grip_offset_; }
  int GripZoneSize() const { return grip_zone_size_; }
  int MenuSeparatorIndent() const { return menu_separator_indent_; }
  // The use count given to a most-recently-used link.
  int InitialUseCount() const { return usage_unit_; }
  HFONT MenuFontHandle() const { return menu_font_; }
  // Flat-style brushes: background, second, third (also the shadow), selection; the glyph
  // column is painted with the background brush.
  HBRUSH FlatBackgroundBrush() const { return static_cast<HBRUSH>(flat_brushes_[0].get()); }
  HBRUSH FlatSecondBrush() const { return static_cast<HBRUSH>(flat_brushes_[1].get()); }
  HBRUSH FlatThirdBrush() const { return static_cast<HBRUSH>(flat_brushes_[2].get()); }
  HBRUSH FlatShadowBrush() const { return FlatThirdBrush(); }
  HBRUSH FlatSelectionBrush() const { return static_cast<HBRUSH>(flat_brushes_[3].get()); }
  HBRUSH FlatGlyphColumnBrush() const { return FlatBackgroundBrush(); }
  COLORREF FlatColor(int index) const { return flat_colors_[index]; }
  HBRUSH GrayBrush() const { return static_cast<HBRUSH>(gray_brush_.get()); }
  // Rebuilds the flat brushes and the checker brush after a system colour change.
  void RefreshColors();
  // Applies the system menu font (settings change, UseSystemFont turned on).
  void ApplySystemFont();

  void Loaded() override;
  void AddFormChild(TComponent* child) override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void CalcMetrics();
  void CreateFlatBrushes();
  void FontChanged(TObject* sender);
  void HelpButtonGlyphChanged(TObject* sender);
  void RelayoutBarWindows();
  // Makes the menu font from the manager's font and gives it to the bars and popup menus
  // without a font of their own; the others refresh theirs when asked.
  void PassFontToBars(bool refresh_own_fonts);
  void SwapImageList(TImageList*& field, TImageList* value, TChangeLink& link, int kind);
  void ImageListChanged(TObject* sender);
  void MainMenuBarChanged();
  void MarkChanged();

  bool invalid_ = true;
  TCustomForm* owner_form_ = nullptr;
  TdxBar* main_menu_bar_ = nullptr;
  TCustomdxBarControl* keyboard_menu_bar_ = nullptr;
  TdxBarItemControl* selected_item_ = nullptr;
  bool lock_update_ = false;
  bool customizing_ = false;
  bool changed_ = false;
  bool auto_dock_color_ = true;
  bool auto_hide_empty_bars_ = false;
  bool scaled_ = true;
  TFont font_;
  bool font_guard_ = false;
  std::unique_ptr<TdxBars> bars_;
  int button_arrow_width_ = 9;
  std::unique_ptr<TdxBarManagerCategories> categories_;
  TColor dock_color_ = clBtnFace;
  bool flat_close_button_ = false;
  TBitmap help_button_glyph_;
  TImageList* hot_images_ = nullptr;
  TColor image_list_bk_color_ = 0xFF00FF;
  TImageList* images_ = nullptr;
  TImageList* large_images_ = nullptr;
  int large_button_arrow_width_ = 14;
  bool large_icons_ = false;
  TdxBarMenuAnimations menu_animations_ = TdxBarMenuAnimations::maNone;
  bool menus_show_recent_items_first_ = true;
  int most_recent_items_percents_ = 95;
  std::unique_ptr<TdxBarPopupMenuLinks> popup_menu_links_;
  bool show_close_button_ = false;
  bool show_full_menus_after_delay_ = true;
  bool show_help_button_ = false;
  bool show_hint_ = true;
  bool show_shortcut_in_hint_ = false;
  TdxBarManagerStyle style_ = TdxBarManagerStyle::bmsEnhanced;
  bool sunken_border_ = false;
  bool use_system_font_ = true;
  int wait_for_docking_time_ = 21;

  std::vector<TdxBarItem*> items_;
  std::vector<TdxBarGroup*> groups_;
  std::vector<TdxDockControl*> dock_controls_;
  std::vector<TdxBarPopupMenu*> popup_menus_;
  std::vector<TdxBar*> pending_visible_bars_;
  TChangeLink images_link_, large_images_link_, hot_images_link_;
  GdiObjectHandle gray_brush_;
  GdiObjectHandle flat_brushes_[4];
  COLORREF flat_colors_[4] = {};
  HFONT menu_font_ = nullptr;
  int glyph_size_ = 16, button_width_ = 23, button_height_ = 22, arrow_width_ = 9;
  int grip_offset_ = 1, grip_zone_size_ = 6, menu_separator_indent_ = 12;
  int usage_unit_ = 20;
};

// The form a designed manager is read into for a reset.
class TdxBarTempForm : public TForm {
 public:
  explicit TdxBarTempForm(TComponent* owner) : TForm(owner) {}
};

// The managers of the process, in creation order.
class TdxBarManagerList {
 public:
  static int Count();
  static TdxBarManager* Items(int index);
  // The first manager adds the thread's hooks and the shared hint window; the last
  // removes them.
  static void Register(TdxBarManager* manager);
  static void Unregister(TdxBarManager* manager);
  // Frees every manager still listed, the last first (the command bars' shut-down).
  static void FreeAll();
};

// Holds the manager's update lock for a scope and gives it back as it was (also when an
// exception leaves the scope).
class TdxBarManagerLockScope {
 public:
  explicit TdxBarManagerLockScope(TdxBarManager* manager) : manager_(manager), old_(manager->LockUpdate()) {
    manager_->SetLockUpdate(true);
  }
  // An error while the bars are drawn again goes to the application's handler.
  ~TdxBarManagerLockScope();
  TdxBarManagerLockScope(const TdxBarManagerLockScope&) = delete;
  TdxBarManagerLockScope& operator=(const TdxBarManagerLockScope&) = delete;

 private:
  TdxBarManager* manager_;
  bool old_;
};
