// The tool-bar window: shows one bar (a tool bar or the main-menu bar), docked in a dock
// site or floating in a small captioned window of its own. Layout (rows, wrapping,
// alignment, separators, the more-buttons mark), the sizes for a docking style, the
// non-client frame in the three styles, painting, hit tests, mouse, keys, menu mode, and
// the switch between docked and floating.
#pragma once

#include <windows.h>

#include <vector>

#include "bars/bar_control.h"

class TdxBarControl : public TCustomdxBarControl {
 public:
  TdxBarControl(TdxBarManager* manager, TdxBar* bar);
  ~TdxBarControl() override;

  // Creates the window when needed and shows it without activating it.
  void ShowWithoutActivation();

  TdxBar* Bar() const { return bar_; }
  bool IsHorizontal() const;
  bool IsVertical() const;
  bool IsFloating() const { return docking_style_ == TdxBarDockingStyle::dsNone; }
  bool MultiLine() const;
  bool AlignedItemHidesRest() const { return hides_rest_; }
  bool DroppedDownMode() const { return dropped_down_mode_; }
  void SetDroppedDownMode(bool value) { dropped_down_mode_ = value; }
  bool HasCaption() const { return true; }
  void SetDockControl(TdxDockControl* site) { dock_control_ = site; }
  // Floating: the window is a popup owned by the form; docked: a child of its site.
  void SetFloating();
  void SetDocked(TdxBarDockingStyle style, TdxDockControl* site);
  // While a drag runs, the docked and floating windows are kept and swapped.
  void BeginDrag();
  void EndDrag();
  bool IsDragging() const { return dragging_; }
  // An edit link's width is being dragged by its edge (customizing).
  bool EditSizing() const { return edit_sizing_.active; }
  // The press on a control ended somewhere else (in a control's own window).
  void ClearMousePressedOnControl() { mouse_pressed_on_control_ = false; }
  POINT GrabPoint(TdxBarDockingStyle style) const;

  // ---- layout ----
  void CalcControlsPositions();
  // The client size for a docking style and an available length along the bar (a width
  // for horizontal and floating windows, a height for vertical ones).
  SIZE GetSize(TdxBarDockingStyle style, int length);
  // Sizes by the other dimension (a height for horizontal windows, a width for vertical ones).
  SIZE GetSizeAcross(TdxBarDockingStyle style, int across);
  // The window size for a docking style (frames included).
  SIZE WindowSizeFor(TdxBarDockingStyle style, TdxDockControl* site);
  // The minimum and full client sizes for a docking style, and their lengths along it.
  SIZE MinSize(TdxBarDockingStyle style);
  SIZE FullSize(TdxBarDockingStyle style);
  int MinLength(TdxBarDockingStyle style);
  int FullLength(TdxBarDockingStyle style);
  bool MarkExists() const override;
  RECT MarkRect() const;
  bool CaptionButtonsShown() const;
  bool MDIButtonsShown() const;
  RECT CaptionButtonRect(int button) const;
  SIZE CaptionButtonZone() const;
  bool Truncated = false;
  // A press on the mark closed the quick-customizing window: that press does not open it again.
  bool MarkClicked = false;

  // ---- operations ----
  void Relayout() override;
  RECT GetControlRect(const TdxBarItemControl* control, int kind) const override;
  // With the separator gap before the control, once painted.
  HRGN GetControlRegion(const TdxBarItemControl* control) const override;
  bool CustomizingAllowed() const override;
  bool SingleLine() const override;
  int BeginGroupSize() const override;
  HBRUSH BkBrush() const override;
  ControlHit ControlAtPos(POINT client_point) const override;
  // A vertical bar shows edit and combo items as plain buttons.
  bool ShowsWindowItemsAsButtons() const override { return IsVertical(); }
  void ApplyFont() override;
  void SetMarkState(int state) override;
  void SetActive(bool value) override;
  void SelectControl(TdxBarItemControl* control) override;
  void SetDockingStyle(TdxBarDockingStyle style) override;
  void CalcMetrics() override;
  virtual void CaptionChanged();
  virtual void EnterMenuMode(TdxBarItemControl* control);
  virtual void ExitMenuMode();
  // Docks a floating bar back or floats a docked one.
  void ToggleFloating();
  // Stores the place in the bar (DockedLeft ... or FloatLeft ...).
  void StorePlace();
  // The size grip of a status-bar-like bar shows.
  bool SizeGripShows() const { return shows_size_grip_; }
  // The font turned by -90 degrees for a vertical bar that rotates its controls.
  HFONT RotatedFont() const { return rotated_font_; }
  // The bar's own font while docked, otherwise the manager's (menus opened from the bar
  // take it too).
  HFONT FontHandle() const override;
  // The bar's font: its own, or the manager's when it has none.
  HFONT BarFontHandle() const;
  // The canvas paints with the bar's font, turned for a vertical bar that turns its
  // controls.
  HFONT PaintFont() const override { return rotated_font_ ? rotated_font_ : BarFontHandle(); }
  // The non-client frame of the docked and floating forms.
  RECT FloatCaptionRect() const;
  RECT CloseButtonRect() const;
  int CloseButtonState() const { return close_button_state_; }

  RECT ClientRect() const override;
  void Dispatch(TMessage& message) override;

 protected:
  // The non-client frame (the floating caption, the docked border).
  virtual void NcPaint();
  void DrawControl(TdxBarItemControl* control) override;
  void DrawSeparator(TdxBarItemControl* control) override;
  void CreateParams(TCreateParams& params) override;
  void InitializeWnd() override;
  void DestroyWnd() override;
  void PaintBar() override;
  void LeftButtonDown(TMessage& message) override;
  void LeftButtonUp(TMessage& message) override;
  void MouseMoveMessage(TMessage& message) override;
  void MouseLeaveMessage(TMessage& message) override;
  void KeyDownMessage(TMessage& message) override;

 private:
  struct SizeExtents {
    int min_width, min_height, full_width, full_height;
  };
  SizeExtents ComputeExtents();
  // The extents the bar would have docked in `style`.
  SizeExtents ComputeExtentsFor(TdxBarDockingStyle style);
  void FinishRow(int first, int last, int row_height, int column_width);
  SIZE OneRowSize(int length, int* fitting = nullptr);
  SIZE WrapSize(int length, bool vertical, bool reserve_mark);
  int ControlLength(TdxBarItemControl* control) const;
  int ControlCross(TdxBarItemControl* control) const;
  void NcCalcSize(TMessage& message);
  void NcPaintTo(HDC window_dc);
  // WM_PRINT: the frame and the client area drawn into the given device context.
  void PrintWindow(HDC dc, LPARAM what);
  LRESULT NcHitTest(POINT screen_point);
  // The separator gaps before the links that start a group (only the one of `only` when
  // given), each kept as its control's separator rectangle and left out of the clipping.
  void PaintSeparators(HDC dc, const TdxBarItemControl* only = nullptr);
  void PaintMark(HDC dc);
  void PaintCaptionButtons(HDC dc);
  void PaintFloatCaption(HDC dc, const RECT& window_rect);
  void CloseButtonLoop();
  void HoldCaptionButton(int button);  // -1: none
  void ReleaseCaptionButton();
  void StartMarkTimer();
  void StopMarkTimer();
  void MarkTimerTick();
  void Sizing(TMessage& message);
  void WindowPosChanging(TMessage& message);
  void WindowPosChanged(TMessage& message);
  void SwapHandle(bool floating);
  void ChangeWindowMode(bool floating, TdxDockControl* site);
  void TakeDockingStyle(TdxBarDockingStyle style);
  bool NcMouseDown(int code);
  // In-place width sizing of an edit or combo link while customizing: the edge of the
  // selected edit control under the point (0 left, 1 right, -1 none), the drag of it
  // with an inverted frame, and its end (the link's UserWidth set) or cancel.
  int EditSizingSideAt(POINT client_point) const;
  bool BeginEditSizing(POINT client_point);
  void TrackEditSizing(POINT client_point);
  void EndEditSizing(bool apply);
  RECT EditSizingFrame() const;
  void InvertEditSizingFrame();
  bool own_destroy_ = false;
  struct EditSizingState {
    bool active = false;
    int side = 1;
    int start_width = 0;
    int width = 0;
    POINT start{0, 0};
    RECT start_rect{0, 0, 0, 0};
    TdxBarItemControl* control = nullptr;
    bool frame_shown = false;
  } edit_sizing_;
  bool sizing_ = false;  // the system sizes the floating window
  POINT sizing_cursor_{0, 0};
  RECT sizing_rect_{0, 0, 0, 0};

  TdxBar* bar_;
  bool hides_rest_ = false;
  bool dropped_down_mode_ = false;
  bool dragging_ = false;
  HWND kept_docked_ = nullptr;
  HWND kept_floating_ = nullptr;
  SIZE caption_button_size_{0, 0};
  UINT_PTR mark_timer_ = 0;
  int nc_hit_code_ = HTNOWHERE;
  int close_button_state_ = 0;
  int pressed_caption_button_ = -1;
  bool caption_button_pushed_ = false;  // the mouse is over the held caption button
  bool shows_size_grip_ = false;
  HWND focus_before_menu_ = nullptr;
  bool mouse_pressed_on_control_ = false;
  HFONT rotated_font_ = nullptr;
  SIZE drag_start_size_{0, 0};
};
