// Bars: one tool bar of a manager, or its main-menu bar. A bar owns its item links and
// its font and knows where it lives (docked on a site of the form or floating); its
// window exists only while it is visible. TdxBars is the manager's collection of bars
// and holds the form's four implicit dock sites and the state of a bar being dragged.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bars/bar_types.h"
#include "bars/item_links.h"
#include "framework/graphics.h"
#include "framework/lists.h"

class TCustomdxBarSubItem;
class TdxBarDockControl;

class TdxBar : public TCollectionItem {
 public:
  // Made by TdxBars::Add, which puts it into the collection.
  TdxBar();
  ~TdxBar() override;

  TdxBars* Bars() const;
  TdxBarManager* BarManager() const;

  // ---- published ----
  bool AllowClose() const { return allow_close_; }
  void SetAllowClose(bool value);
  bool AllowCustomizing = true;
  bool AllowQuickCustomizing() const { return allow_quick_customizing_; }
  void SetAllowQuickCustomizing(bool value);
  bool AllowReset = true;
  TdxBarBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TdxBarBorderStyle value);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& value);
  TdxDockControl* DockControl() const { return dock_control_; }
  void SetDockControl(TdxDockControl* value);
  TdxDockControl* DockedDockControl() const { return docked_dock_control_; }
  void SetDockedDockControl(TdxDockControl* value);
  // The site goes with the form: a window of the bar in it is freed and the bar no
  // longer names it, all without events.
  void ForgetDockControl(TdxDockControl* site);
  TdxBarDockingStyle DockedDockingStyle() const;
  void SetDockedDockingStyle(TdxBarDockingStyle value);
  int DockedLeft() const { return docked_left_; }
  void SetDockedLeft(int value);
  int DockedTop() const { return docked_top_; }
  void SetDockedTop(int value);
  TdxBarDockingStyle DockingStyle() const;
  void SetDockingStyle(TdxBarDockingStyle value);
  int FloatLeft() const { return float_left_; }
  void SetFloatLeft(int value);
  int FloatTop() const { return float_top_; }
  void SetFloatTop(int value);
  int FloatClientWidth() const { return float_client_width_; }
  void SetFloatClientWidth(int value);
  int FloatClientHeight() const { return float_client_height_; }
  void SetFloatClientHeight(int value);
  TFont& Font() { return font_; }
  bool Hidden() const { return hidden_; }
  void SetHidden(bool value);
  bool IsMainMenu() const { return is_main_menu_; }
  void SetIsMainMenu(bool value);
  TdxBarItemLinks& ItemLinks() { return *item_links_; }
  bool MultiLine() const { return multi_line_; }
  void SetMultiLine(bool value);
  const std::string& Name() const { return name_; }
  void SetName(const std::string& value) { name_ = value; }
  TdxBarDockingStyles NotDocking = 0;
  bool OneOnRow = false;
  bool RotateWhenVertical() const { return rotate_when_vertical_; }
  void SetRotateWhenVertical(bool value);
  int Row() const { return row_; }
  void SetRow(int value);
  bool ShowMark() const { return show_mark_; }
  void SetShowMark(bool value);
  bool SizeGrip() const { return size_grip_; }
  void SetSizeGrip(bool value);
  bool UseOwnFont() const { return use_own_font_; }
  void SetUseOwnFont(bool value);
  bool UseRecentItems() const { return use_recent_items_; }
  void SetUseRecentItems(bool value);
  bool UseRestSpace() const { return use_rest_space_; }
  void SetUseRestSpace(bool value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  bool WholeRow() const { return whole_row_; }
  void SetWholeRow(bool value);

  // ---- state ----
  TdxBarControl* Control() const;
  // The site the bar is docked in now: its DockControl, else the form's implicit site of
  // its docking style; nullptr when floating.
  TdxDockControl* CurrentDockControl() const;
  bool LoadedFromForm = false;
  bool HiddenBecauseEmpty = false;
  bool LockUpdate() const { return lock_update_; }
  void SetLockUpdate(bool value);
  // The manager's lock, kept by a floating bar: taken only when the bar holds no lock of
  // its own, given back (and the bar laid out) wherever the bar is by then.
  void TakeManagerLock();
  void ReleaseManagerLock();
  HFONT FontHandle() const { return font_handle_; }
  // Values read from a form resource, applied by the manager's Loaded.
  TdxDockControl* PendingDockControl = nullptr;
  TdxBarDockingStyle PendingDockingStyle = TdxBarDockingStyle::dsNone;
  bool PendingVisible = false;
  void ApplyLoadedState();
  // The window was dragged to another site or to floating: the bar follows it.
  void WindowDocked(TdxBarDockingStyle style, TdxDockControl* site);
  // Sub-items that detach to this bar.
  void AddDetachingItem(TCustomdxBarSubItem* item);
  void RemoveDetachingItem(TCustomdxBarSubItem* item);

  // ---- operations ----
  void SetDocking(TdxBarDockingStyle style, TdxDockControl* dock_control);
  bool CanClose() const;
  bool CanReset() const;
  bool SizeGripShown() const;
  int NonClientWidth(TdxBarDockingStyle style) const;
  int NonClientHeight(TdxBarDockingStyle style) const;
  // Runs the first enabled item of the bar whose shortcut is the code; true when run.
  bool IsShortCut(TShortCut shortcut);
  bool ProcessShortCut(TShortCut shortcut) { return IsShortCut(shortcut); }
  // Asks 39001 and resets the bar to the form's design.
  void Reset();
  // The reset itself, without asking; false when the design cannot be read.
  bool ResetFromDesign();
  void Assign(const TPersistent& source) override;
  void RefreshFont();
  // The bar's window re-lays out (nothing without a window).
  void Relayout();
  std::string DisplayName() const override { return caption_; }

 private:
  friend class TdxBars;
  void Created();
  void FontChanged(TObject*);
  void ShowWindow();
  void HideWindow();
  void RefreshCustomizingLine();
  bool Loading() const;

  bool allow_close_ = true;
  bool allow_quick_customizing_ = true;
  TdxBarBorderStyle border_style_ = TdxBarBorderStyle::bbsSingle;
  std::string caption_;
  TdxDockControl* dock_control_ = nullptr;
  TdxDockControl* docked_dock_control_ = nullptr;
  TdxBarDockingStyle docked_docking_style_ = TdxBarDockingStyle::dsTop;
  int docked_left_ = 0, docked_top_ = 0;
  TdxBarDockingStyle docking_style_ = TdxBarDockingStyle::dsNone;
  int float_left_ = 0, float_top_ = 0, float_client_width_ = 0, float_client_height_ = 0;
  TFont font_;
  bool font_guard_ = false;
  bool hidden_ = false;
  bool is_main_menu_ = false;
  std::unique_ptr<TdxBarItemLinks> item_links_;
  bool multi_line_ = false;
  std::string name_;
  bool rotate_when_vertical_ = true;
  int row_ = 0;
  bool show_mark_ = true;
  bool size_grip_ = true;
  bool use_own_font_ = false;
  bool use_recent_items_ = true;
  bool use_rest_space_ = false;
  bool visible_ = false;
  bool whole_row_ = false;
  bool docking_guard_ = false;
  bool lock_update_ = false;
  bool holds_manager_lock_ = false;
  HFONT font_handle_ = nullptr;
  std::vector<TCustomdxBarSubItem*> detaching_items_;
};

class TdxBars : public TCollection {
 public:
  explicit TdxBars(TdxBarManager* manager);
  ~TdxBars() override;

  TdxBarManager* BarManager() const { return manager_; }
  TdxBar* Add();
  TdxBar* Items(int index) const { return static_cast<TdxBar*>(TCollection::Items(index)); }
  // The first of Base1, Base2 ... that no bar has as Name.
  std::string MakeUniqueName(const std::string& base) const;
  // Prefix followed by the smallest number from 1 that no bar has as Caption.
  std::string UniqueCaption(const std::string& prefix) const;
  // The form's implicit dock site of a docking style (nullptr for dsNone or before they exist).
  TdxDockControl* DockControls(TdxBarDockingStyle style) const;
  void SetImplicitDockControl(TdxBarDockingStyle style, TdxDockControl* site);
  // Makes the four implicit sites on the manager's form (once).
  void CreateDockControls();
  // The implicit sites are freed (the manager or the form goes).
  void DestroyDockControls();
  bool Loading = false;

  // Drags a bar window between the dock sites and the floating state (a modal loop while
  // the form holds the mouse capture).
  void DragBar(TdxBarControl* window);
  void DragMoveTo(TdxBarControl* window, POINT screen_point);
  // The side a bar docks to at a point (dsNone: floating) and the site there.
  TdxBarDockingStyle FindDockSite(TdxBar* bar, POINT screen_point, TdxDockControl*& site);
  void DockingTimerFired();

  // Drag state of a bar window (dock sites).
  bool Dragging = false;
  TdxBarControl* DraggingControl = nullptr;
  TdxBarDockingStyle DragStartStyle = TdxBarDockingStyle::dsNone;
  POINT RowCorrection{0, 0};
  POINT GrabOffset{0, 0};
  SIZE DragStartSize{0, 0};
  bool TimerFired = false;
  POINT LastDragPoint{0, 0};
  TdxBarWatch Watch() const { return liveness_.Watch(); }

 private:
  TdxBarManager* manager_;
  std::array<TdxDockControl*, 5> dock_controls_{};
  TdxBarLiveness liveness_;
};
