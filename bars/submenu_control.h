// The menu window: the drop-down of a main-menu title, a sub-menu, or a stand-alone popup
// menu. One column of the controls of a link list, with separators, scroll areas, the
// recent-items expand button and the detach bar; keys, mouse and timers move across the
// chain of open menus, scroll, expand and close them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "bars/bar_control.h"
#include "bars/menu_shading.h"

// Where a menu of a given size goes on the work area: `position` is the wanted top-left,
// the offsets are the room the opener keeps clear beside it (0 at a point), the
// directions 1 (right, down) or -1 (left, up). `min_height` is one item row and the frame.
struct TdxBarMenuPlacement {
  RECT rect{0, 0, 0, 0};
  bool flipped_horizontally = false;
  bool flipped_vertically = false;
};
TdxBarMenuPlacement dxBarPlaceMenu(POINT position, SIZE size, int horizontal_offset, int vertical_offset,
                                   int horizontal_direction, int vertical_direction, const RECT& work_area,
                                   int min_height);

class TdxBarSubMenuControl : public TCustomdxBarControl {
 public:
  explicit TdxBarSubMenuControl(TdxBarManager* manager);
  ~TdxBarSubMenuControl() override;

  bool IsMenuWindow() const override { return true; }
  // The item control that opened the menu (a sub-item control), nullptr for a popup.
  TdxBarItemControl* OwnerControl() const { return owner_control_; }
  void SetOwnerControl(TdxBarItemControl* control);
  // The sub-item or popup menu whose links the menu shows.
  TCustomdxBarSubItem* SubItem() const;
  TdxBarPopupMenu* PopupMenuOwner() const;

  // Where the opener wants the menu (screen) and the room to keep clear beside it.
  void SetPosition(POINT screen_point) { position_ = screen_point; }
  int HorizontalOffset = 0;
  int VerticalOffset = 0;
  // The preferred directions (1 right and down, -1 left and up), the same for every
  // placement of one opening.
  int HorizontalDirection = 1;
  int VerticalDirection = 1;
  // The directions the last placement opened to (a flip reverses the preference): what
  // the animation grows to and the sub-menus opened from here prefer.
  int PlacedHorizontalDirection() const { return flipped_horizontally_ ? -HorizontalDirection : HorizontalDirection; }
  int PlacedVerticalDirection() const { return flipped_vertically_ ? -VerticalDirection : VerticalDirection; }
  int AnimateRequest = 1;
  HWND ExplicitParent = nullptr;
  std::function<void()> BeforeShow;
  std::function<void()> AfterClose;
  // The opener's hand-over: select the first entry when the menu opens.
  bool SelectFirstOnOpen = false;

  // ---- metrics ----
  int TextHeight() const { return text_height_; }  // H
  int GlyphColumnWidth() const;
  int ArrowColumnWidth() const { return (text_height_ / 4) * 3 + 1; }
  int SideBarWidth() const;
  int ExpandButtonHeight() const;
  int DetachBarHeight() const;
  int BorderOffset() const;
  bool HasDetachBar() const;

  // ---- layout ----
  // Lays the controls out; with `measure` returns the size the menu needs.
  SIZE CalcLayout(bool measure);
  void Place();
  void Show();
  void Relayout() override;
  int TopIndex() const { return top_index_; }
  void SetTopIndex(int index);
  bool CanScrollUp() const { return top_index_ >= 1; }
  bool CanScrollDown() const { return can_scroll_down_; }
  RECT ScrollUpRect() const { return scroll_up_rect_; }
  RECT ScrollDownRect() const { return scroll_down_rect_; }
  bool MarkExists() const override;  // the expand button shows
  RECT ExpandButtonRect() const;
  RECT DetachRect() const;
  // The mouse is over the detach bar.
  bool DetachHot() const { return detach_hot_; }
  bool RecentItemsApply() const;

  // ---- behaviour ----
  bool CustomizingAllowed() const override;
  bool IsCustomizing() const override;
  int BeginGroupSize() const override;
  HFONT FontHandle() const override;
  void ApplyFont() override;
  void SetMarkState(int state) override;
  void SetActive(bool value) override;
  void SetSelected(TdxBarItemControl* control) override;
  void CloseChain() override;
  void CalcMetrics() override;
  // Makes the shading brush (and palette) for rarely used entries again, in the colours
  // the system has now.
  void CreateShading();
  HPALETTE ShadingPalette() const { return shading_.Palette(); }
  void Expand();
  // Closes this menu once: destroys its window and frees it.
  void CloseMenu();
  bool Closing() const { return closing_; }
  // The timer handlers (also called by tests).
  void ScrollTimerTick();
  void MenuTimerTick(UINT_PTR id);
  void StopMenuTimer();
  bool ScrollTimerRunning() const { return scroll_timer_ != 0; }
  UINT_PTR MenuTimerId() const { return menu_timer_; }

  void Dispatch(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void InitializeWnd() override;
  void DestroyWnd() override;
  void PaintBar() override;
  // Paints one control (its selection changed) into the paint context.
  void DrawControl(TdxBarItemControl* control) override;
  void CreateControls() override;
  void DestroyControls() override;
  void MouseMoveMessage(TMessage& message) override;
  void MouseLeaveMessage(TMessage& message) override;
  void LeftButtonDown(TMessage& message) override;
  void KeyDownMessage(TMessage& message) override;
  // A menu in the flat style has the flat shadow.
  bool HasFlatShadow() const override;

 private:
  void PaintControl(HDC dc, TdxBarItemControl* control, int shown_index, int first_slot);
  // The shading of a rarely used control reaches out over its margins to the frame;
  // `slot_top` is the top of its separator gap or its run line.
  void PaintShadedMargins(HDC dc, TdxBarItemControl* control, int slot_top, int shown_index);
  // The control whose slot serves as the scroll-down area (nullptr when none).
  TdxBarItemControl* ScrollDownSlotControl() const;
  void StartMenuTimer(UINT_PTR id, UINT interval);
  void DetachDrag();
  // Closing: the control that opened the menu is repainted and its bar closes its chain,
  // unless the user goes on there (the press on that control, Escape, Left, Right).
  void ReleaseOpener();
  // Left or Right for the tool bar at the root of the chain (through the openers).
  void PassToRootToolbar(TMessage& message);
  void NcCalcSize(TMessage& message);
  void NcPaint();
  void AddContainerLinks();
  void RemoveContainerLinks();
  // While the manager drags a link of this menu in customizing mode, the closing menu's
  // window is only hidden and handed to the drag, which destroys it when it ends.
  void DestroyOrHoldWindowHandle();

  TdxBarItemControl* owner_control_ = nullptr;
  TdxBarWatch owner_watch_;
  POINT position_{0, 0};
  POINT remembered_{0, 0};
  bool flipped_horizontally_ = false;
  bool flipped_vertically_ = false;
  bool remembered_set_ = false;
  int top_index_ = 0;
  bool can_scroll_down_ = false;
  int fitting_ = 0;
  RECT scroll_up_rect_{0, 0, 0, 0};
  RECT scroll_down_rect_{0, 0, 0, 0};
  int text_height_ = 0;
  TdxBarMenuShading shading_;
  UINT_PTR scroll_timer_ = 0;
  int scroll_direction_ = 0;
  UINT_PTR menu_timer_ = 0;
  bool detach_hot_ = false;
  bool closing_ = false;
  bool recreating_ = false;
  bool own_recreate_handle_ = false;
  bool changing_containers_ = false;  // container links being added or removed
  bool relaying_out_ = false;
  struct ContainerInsert {
    TdxBarItemLink* origin;
    TCustomdxBarContainerItem* container;
    int count;
    bool taken_out;
    int taken_index;
  };
  std::vector<ContainerInsert> container_inserts_;
};

// The menu window of a container item: filled with the container's entries when it opens.
class TContainerItemSubMenuControl : public TdxBarSubMenuControl {
 public:
  TContainerItemSubMenuControl(TdxBarManager* manager, TCustomdxBarContainerItem* container);
  ~TContainerItemSubMenuControl() override;
  TCustomdxBarContainerItem* Container() const { return container_; }
  bool CustomizingAllowed() const override { return false; }
  int InsertedCount = 0;

 private:
  TCustomdxBarContainerItem* container_;
  TdxBarWatch container_watch_;
};

// The menu window last shown (nullptr when none, or when it closed).
TdxBarSubMenuControl* dxBarLastShownPopup();
// The program-wide expanded flag of the recent items.
bool dxBarMenusExpanded();
void dxBarSetMenusExpanded(bool value);
