// The scrolling window that shows one document: it lays the document out for its width,
// paints it through an off-screen bitmap, scrolls, and turns the mouse into hot links,
// tool-tips, text selection and clicks. Focus rectangles make links reachable with Tab.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/hint.h"
#include "framework/stdctrls.h"
#include "html/html_geometry.h"
#include "html/html_scroll_bar.h"

class TIpHtml;
class TIpHtmlNodeA;
class TIpHtmlGdiCanvas;
class TIpHtmlCustomPanel;
class TIpHtmlFocusRect;

// Posted to itself: paint again to make more of the page's windows.
constexpr UINT CM_IPHTMLMOREWINDOWS = WM_APP + 0x3E01;

class TIpHtmlInternalPanel : public TCustomPanel {
 public:
  // Movement below this many pixels between press and release makes a click.
  static constexpr int kClickThreshold = 4;
  // Line steps per wheel message.
  static constexpr int kWheelLines = 8;

  TIpHtmlInternalPanel(TComponent* owner, TIpHtmlCustomPanel* viewer);
  ~TIpHtmlInternalPanel() override;

  TIpHtml* Html() const { return html_; }
  // Shows a document (laid out at once when the window exists).
  void SetHtml(TIpHtml* html);
  // Both scroll bars hidden for good.
  bool NoScroll = false;

  int32_t ViewLeft() const { return view_left_; }
  int32_t ViewTop() const { return view_top_; }
  const THtmlRect& PageRect() const { return page_rect_; }
  TIpHtmlScrollBar* HScroll() const { return hscroll_.get(); }
  TIpHtmlScrollBar* VScroll() const { return vscroll_.get(); }
  void SetViewLeft(int32_t value);
  void SetViewTop(int32_t value);

  // Lays the document out for the client width and sets the scroll ranges.
  void LayoutDocument();
  // A later layout (asked for by the document while it may be busy).
  void RequestLayout();
  // Scrolls a page rectangle into view: its top-left when it is not fully visible.
  void ScrollInView(const THtmlRect& page_rect);
  // Repaints a rectangle of the client area (document requests) without erasing.
  void InvalidateClientRect(const THtmlRect& rect);
  // The selected text (everything with AllSelected) as text to the clipboard (Ctrl+C,
  // Ctrl+Insert, WM_COPY); nothing happens without a selection.
  void CopyToClipboard();
  // The tool-tip text shown now, empty when none.
  const std::string& HintText() const { return hint_text_; }
  bool HintVisible() const;

  // Windows (link focus windows and field windows) one paint makes at most; the rest
  // come with the paints that follow, each after the messages waiting before it.
  static constexpr int kWindowsPerPaint = 16;
  static constexpr UINT_PTR kFocusRectTimer = 1;
  // The links that get a focus window, in the page's order (made over the next paints).
  void SetFocusAnchors(std::vector<TIpHtmlNodeA*> anchors);
  // True while windows for the page remain to be made.
  bool WindowsWaiting() const;

  TNotifyEvent OnHotChange;
  TNotifyEvent OnCurElementChange;
  // A left click on a hot node.
  TNotifyEvent OnHotClick;

  void Dispatch(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void InitializeWnd() override;
  void DestroyWnd() override;

 private:
  // Paints `area` of the client (the rest of the window keeps its pixels).
  void Paint(HDC dc, const RECT& area);
  // Makes up to `turns` of the waiting focus windows, each after the one before it, ahead
  // of the fields' windows in the Tab order.
  void MakeFocusRects(int turns);
  void StartFocusRectTimer();
  void PostMoreWindows();
  // The document's animated pictures stop drawing on this window.
  void StopAnimationDrawing();
  void EnsureBuffer(int width, int height);
  void UpdateScrollBars();
  void Scroll(TIpHtmlScrollBar& bar, int code, int thumb);
  // Arrow keys scroll a line, Page Up and Down a page, Home and End to either end.
  bool ScrollByKey(UINT key);
  // Tab moves into the page's links, Shift+Tab out of the page; false when there is nowhere to go.
  bool TabFromPage(bool back);
  void MouseDownAt(POINT p, TMouseButton button);
  void MouseMoveAt(POINT p, bool left_down);
  void MouseUpAt(POINT p, TMouseButton button);
  void TrackHot(POINT p);
  void UpdateHint(POINT p);
  void HideHint();
  // A system cursor by its IDC_ number.
  void SetCursorKind(LPSTR cursor);
  THtmlPoint PagePoint(POINT p) const { return {p.x + view_left_, p.y + view_top_}; }

  TIpHtmlCustomPanel* viewer_;
  TIpHtml* html_ = nullptr;
  THtmlRect page_rect_;
  int32_t view_left_ = 0, view_top_ = 0;
  std::unique_ptr<TIpHtmlScrollBar> hscroll_, vscroll_;
  bool updating_bars_ = false;
  bool layout_pending_ = false;
  bool laid_out_ = false;
  // The off-screen bitmap and the canvas that measures and paints on it (kept, so that
  // the document's measurements stay valid between paints).
  HDC buffer_dc_ = nullptr;
  HBITMAP buffer_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  int buffer_width_ = 0, buffer_height_ = 0;
  std::unique_ptr<TIpHtmlGdiCanvas> canvas_;
  // Animated pictures draw themselves here between paints.
  std::unique_ptr<TWindowCanvas> window_canvas_;
  // Mouse state.
  POINT down_point_{0, 0};
  bool selection_pending_ = false;
  bool selecting_ = false;
  THtmlPoint sel_start_{-1, -1};
  LPSTR cursor_ = IDC_ARROW;
  std::unique_ptr<THintWindow> hint_;
  std::string hint_text_;
  POINT hint_point_{-1000, -1000};
  bool tracking_leave_ = false;
  std::vector<TIpHtmlNodeA*> focus_anchors_;
  size_t focus_rects_made_ = 0;
  TIpHtmlFocusRect* last_focus_rect_ = nullptr;  // owned by the panel as a child control
  bool more_windows_posted_ = false;
};

// An invisible window per link, so that Tab moves through the links.
class TIpHtmlFocusRect : public TWinControl {
 public:
  TIpHtmlFocusRect(TComponent* owner, TIpHtmlNodeA* anchor);
  TIpHtmlNodeA* Anchor() const { return anchor_; }
  void Dispatch(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;

 private:
  TIpHtmlNodeA* anchor_;
};
