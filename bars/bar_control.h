// The bar window base: the common base of the tool-bar window and the menu window. It
// owns the item controls of its links (one per shown link), finds the control under the
// mouse, keeps the selected control, runs keyboard navigation and accelerators, and links
// the windows of an open menu into a chain (menu mode). One chain is active at a time;
// mouse input to bar windows outside it is dropped. The window never keeps the focus.
#pragma once

#include <windows.h>

#include <string>

#include "bars/bar_types.h"
#include "bars/items.h"
#include "framework/wincontrol.h"

// Message 1025: lay the window out again.
constexpr UINT WM_DXBAR_RELAYOUT = WM_USER + 1;
// Message 1026: a WM_COMMAND an in-place editor sent to its bar window, handed back to it.
constexpr UINT WM_DXBAR_EDITCOMMAND = WM_USER + 2;

class TCustomdxBarControl : public TCustomControl {
 public:
  explicit TCustomdxBarControl(TdxBarManager* manager);
  ~TCustomdxBarControl() override;

  TdxBarManager* BarManager() const { return manager_; }
  TdxBarItemLinks* ItemLinks() const { return item_links_; }
  void SetItemLinks(TdxBarItemLinks* links);
  TdxBarWatch Watch() const { return liveness_.Watch(); }

  // ---- chain and state ----
  TCustomdxBarControl* ParentBar() const { return parent_bar_; }
  void SetParentBar(TCustomdxBarControl* bar) { parent_bar_ = bar; }
  TCustomdxBarControl* ChildBar() const { return child_bar_; }
  void SetChildBar(TCustomdxBarControl* bar) { child_bar_ = bar; }
  bool IsActive() const { return active_; }
  bool IsLocked() const { return locked_; }
  bool IsDestroyingWindow() const { return destroying_; }
  TdxBarItemControl* SelectedControl() const { return selected_control_; }
  // Forgets the selection without repainting (a control of the window is going).
  void ClearSelectedControl() { selected_control_ = nullptr; }
  TdxBarDockingStyle DockingStyle() const { return docking_style_; }
  TdxDockControl* DockControl() const { return dock_control_; }
  int MarkState() const { return mark_state_; }
  const std::string& StatusHint() const { return status_hint_; }
  bool IsFlat() const;
  bool IsFloatingFlat() const;
  bool SwallowNextButtonUp = false;
  // The help topic of the window itself (the last resort of help in a menu chain).
  int HelpContext = 0;
  // The next mouse move counts even at the same place.
  void ResetMousePos() { last_mouse_pos_ = POINT{-1, -1}; }
  // The chain was opened by a press (the bar's menu ends when the chain closes).
  bool MenuOpenedByPress = false;
  // The next menu opened from here selects its first entry.
  bool OpenedByKeyboard = false;

  // ---- painting ----
  // The device context the controls paint into (set while the window paints).
  HDC PaintDC() const { return paint_dc_; }
  // The brush the control being painted takes as its background.
  HBRUSH CurrentBrush() const { return current_brush_ ? current_brush_ : BkBrush(); }
  // The font the controls are measured and painted in.
  virtual HFONT PaintFont() const { return FontHandle(); }
  SIZE TextExtent(const std::string& text) const;
  // A control is going: the selection, the capture and the manager's current control
  // forget it.
  void ForgetControl(TdxBarItemControl* control);

  // ---- metrics ----
  int TextRowHeight() const { return bar_item_height_; }    // H0 + 6
  int TextRowUnit() const { return row_unit_; }             // (H0 + 6) div 5, at least 4
  int MenuItemHeight() const { return menu_item_height_; }  // H1 + 6 (+1 flat)
  int DigitWidth() const { return digit_width_; }           // 2 x width("0") - 1

  // ---- the operations of the bar windows ----
  virtual void CreateControls();
  virtual void DestroyControls();
  virtual void CalcMetrics();
  virtual bool SingleLine() const { return false; }
  virtual bool StdNonClient() const { return true; }
  virtual bool CustomizingAllowed() const;
  virtual int BeginGroupSize() const { return 6; }
  virtual HFONT FontHandle() const;
  virtual RECT GetItemRect(const TdxBarItemControl* control) const;
  virtual bool IsCustomizing() const;
  virtual RECT GetControlRect(const TdxBarItemControl* control, int kind) const;
  // Where the control is hit: a region made from its rectangle (the caller frees it).
  virtual HRGN GetControlRegion(const TdxBarItemControl* control) const;
  virtual HBRUSH BkBrush() const;
  virtual HBRUSH SubBrush() const;
  virtual HBRUSH FaceBrush() const;
  virtual HBRUSH SelectedBrush() const;
  virtual bool IsMenuWindow() const { return false; }
  // Edit and combo items are drawn as plain buttons here (vertical tool bars).
  virtual bool ShowsWindowItemsAsButtons() const { return false; }
  bool IsAncestorOf(const TCustomdxBarControl* window) const;
  struct ControlHit {
    TdxBarItemControl* control = nullptr;
    bool outside_inner = false;
    bool vertical = false;
    bool near_start = false;
  };
  virtual ControlHit ControlAtPos(POINT client_point) const;
  // The control of the first shown link whose rectangle holds the point (clicks).
  TdxBarItemControl* ControlAt(POINT client_point) const;
  virtual bool MarkExists() const { return false; }
  virtual bool SameMousePos(POINT screen_point) const;
  virtual void DrawControl(TdxBarItemControl* control);
  // The separator gap before the control (the windows that draw it apart from the control).
  virtual void DrawSeparator(TdxBarItemControl* control) { (void)control; }
  // Paints the control again at once, with its separator gap.
  virtual void RepaintControl(TdxBarItemControl* control);
  virtual void SetDockingStyle(TdxBarDockingStyle style);
  virtual void ApplyFont() {}
  // The font changed: the window takes it, measures its text again and is laid out anew.
  void UpdateFont();
  virtual void SetActive(bool value);
  virtual void SelectControl(TdxBarItemControl* control);
  virtual void SetMarkState(int state) { mark_state_ = state; }
  virtual void HotTrack(TdxBarItemControl* control);
  virtual void SetSelected(TdxBarItemControl* control);
  virtual void CloseChain();
  virtual void Relayout() {}
  // The window's link controls are being made again (a whole-bar re-layout).
  virtual void RecreateControls();

  bool OwnsControl(const TdxBarItemControl* control) const;
  // Walking from the active window through the parent windows reaches this window.
  bool InActiveChain() const;
  bool KeyToSelected(uint16_t key);
  bool CursorOverWindow();
  // The first window of the chain (walking parent windows).
  TCustomdxBarControl* ChainRoot();
  // The chain's first window is the menu of a popup menu whose caller waits for it.
  bool InWaitingPopupChain();
  // Double clicks count as such in the enhanced and flat styles and while customizing;
  // otherwise a double click is a second press.
  bool TakesDoubleClicks() const;
  void DoubleClickAsPress(TMessage& message) const;

  void Dispatch(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void InitializeWnd() override;
  void DestroyWnd() override;
  void Paint() override;
  // Paints the window (the windows override); the canvas is set.
  virtual void PaintBar() {}
  virtual void DoubleClick(TdxBarItemControl* control);
  // Mouse and key handlers; they return false to let the default handling run.
  virtual void MouseMoveMessage(TMessage& message);
  virtual void MouseLeaveMessage(TMessage& message);
  virtual void LeftButtonDown(TMessage& message);
  virtual void LeftButtonUp(TMessage& message);
  virtual void LeftButtonDoubleClick(TMessage& message);
  virtual void RightButtonUp(TMessage& message);
  virtual void KeyDownMessage(TMessage& message);
  // Handles the keys of menu mode: navigation, Alt/F10, accelerators; true when taken.
  bool NavigationKey(uint16_t key);
  // A press (`as`: a button-down or a double click) on a control with a window of its own,
  // outside its inner rectangle, goes on to that window; true when it did.
  bool PassOutsideInner(TdxBarItemControl* control, const TMessage& message, UINT as);
  void Accelerator(uint16_t key);
  // The flat shadow of a floating window in the flat style (2 pixels right and below).
  virtual bool HasFlatShadow() const;
  void UpdateShadowRegion();
  void PaintFlatShadow(HDC window_dc, const RECT& window_rect);
  // Whether the message is a mouse message for a window outside the active chain.
  bool DropsMouseOutsideChain(UINT msg) const;
  // While customizing the focus goes on to the Customize dialog.
  void PassFocusToCustomizingDialog();

  TdxBarManager* manager_;
  TdxBarItemLinks* item_links_ = nullptr;
  TdxDockControl* dock_control_ = nullptr;
  TdxBarDockingStyle docking_style_ = TdxBarDockingStyle::dsNone;
  TdxBarItemControl* selected_control_ = nullptr;
  TdxBarItemControl* captured_control_ = nullptr;
  bool pressed_inside_ = false;
  TCustomdxBarControl* parent_bar_ = nullptr;
  TCustomdxBarControl* child_bar_ = nullptr;
  TCustomdxBarControl* previous_active_ = nullptr;
  bool active_ = false;
  bool locked_ = false;
  bool destroying_ = false;
  bool drag_armed_ = false;
  POINT drag_point_{0, 0};
  int mark_state_ = 0;
  POINT last_mouse_pos_{-1, -1};
  std::string status_hint_;
  bool no_region_ = false;
  HDC paint_dc_ = nullptr;
  HBRUSH current_brush_ = nullptr;
  int bar_item_height_ = 0, row_unit_ = 4, menu_item_height_ = 0, digit_width_ = 0;
  TdxBarLiveness liveness_;
};

// Bar windows and their chain.
TCustomdxBarControl* ActiveBarWindow();
// The window's chain is the active one.
bool IsInMenuMode(const TCustomdxBarControl* window);
// Closes the active chain (nothing when none).
void CloseActiveChain();
// From a menu to the bar window that opened it, up to a window that is not a menu.
TCustomdxBarControl* dxBarRootBarControl(TCustomdxBarControl* control);
// The same, nullptr when the window reached is a menu.
TCustomdxBarControl* dxBarRootToolbar(TCustomdxBarControl* control);
TCustomdxBarControl* dxBarItemControlRoot(TdxBarItemControl* control);
TCustomdxBarControl* dxBarItemControlRootToolbar(TdxBarItemControl* control);
// A tool-bar window docked at the left or right; the same when its bar turns its controls.
bool dxBarIsVertical(const TCustomdxBarControl* control);
bool dxBarIsRotated(const TCustomdxBarControl* control);
