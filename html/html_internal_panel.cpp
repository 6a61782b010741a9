/*
 * Shows an HTML document in a scrolling window and turns window messages into scrolling, text
 * selection, link clicks and hints. Dispatch receives the messages; a paint lays the page out if
 * that is due, renders the view into a memory bitmap, copies it to the screen and then draws the
 * animated pictures over it. The view position is held in page pixels, so mouse points are
 * converted before the document sees them. Small child windows, made in batches by a timer, let
 * the Tab key reach the links. Objects tied to the window handle are made in InitializeWnd and
 * dropped in DestroyWnd.
 */
#include "html/html_internal_panel.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/application.h"
#include "framework/picture.h"
#include "framework/handles.h"
#include "html/animated_picture.h"
#include "html/html_document.h"
#include "html/html_gdi_canvas.h"
#include "html/html_node_classes.h"
#include "html/html_panel.h"
#include "html/html_scoped_flag.h"

TIpHtmlInternalPanel::TIpHtmlInternalPanel(TComponent* owner, TIpHtmlCustomPanel* viewer)
    : TCustomPanel(owner), viewer_(viewer) {
  SetBevelOuter(TBevelCut::bvNone);
  color_ = clWindow;
}

TIpHtmlInternalPanel::~TIpHtmlInternalPanel() {
  HideHint();
  hint_.reset();
  // The canvases go before the device context, since canvas_ was built on buffer_dc_.
  window_canvas_.reset();
  canvas_.reset();
  // GDI does not delete a bitmap that is still selected into a device context, so the context gets
  // its first bitmap back and is deleted before buffer_ is.
  if (buffer_dc_ != nullptr) {
    ::SelectObject(buffer_dc_, old_bitmap_);
    ::DeleteDC(buffer_dc_);
  }
  if (buffer_ != nullptr) ::DeleteObject(buffer_);
}

void TIpHtmlInternalPanel::CreateParams(TCreateParams& params) {
  TCustomPanel::CreateParams(params);
  // WS_CLIPCHILDREN keeps the copy of the buffer in Paint from drawing over the child windows of
  // links and fields.
  params.style |= WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN;
}

// Can run more than once in the panel's life: whatever holds the window handle is made afresh
// here, while the document, the view position and the off-screen buffer carry over.
void TIpHtmlInternalPanel::InitializeWnd() {
  TCustomPanel::InitializeWnd();
  hscroll_ = std::make_unique<TIpHtmlScrollBar>(hwnd_, TIpHtmlScrollKind::Horizontal);
  vscroll_ = std::make_unique<TIpHtmlScrollBar>(hwnd_, TIpHtmlScrollKind::Vertical);
  window_canvas_ = std::make_unique<TWindowCanvas>(hwnd_);
  UpdateScrollBars();
  // A window made again goes on with the links' windows still to come.
  StartFocusRectTimer();
}

// Makes the animated pictures let go of the window's canvas, so that no later frame is drawn
// through it. It has to run while both html_ and window_canvas_ are still the old ones: SetHtml
// calls it before changing the document, DestroyWnd before dropping the canvas.
void TIpHtmlInternalPanel::StopAnimationDrawing() {
  if (html_ == nullptr || !window_canvas_) return;
  for (TIpHtmlNodeIMG* image : html_->ImageNodes) {
    if (auto* animated = image->Picture != nullptr ? dynamic_cast<TIpAnimatedGraphic*>(image->Picture->Graphic()) : nullptr) {
      animated->AggressiveDrawing = false;
      animated->ForgetCanvas(window_canvas_.get());
    }
  }
}

void TIpHtmlInternalPanel::DestroyWnd() {
  HideHint();
  StopAnimationDrawing();
  window_canvas_.reset();
  hscroll_.reset();
  vscroll_.reset();
  TCustomPanel::DestroyWnd();
}

// Switches to another document, or to none with null; the old one is not deleted here. Its Target
// is cleared just when it points to this panel's canvas, so a target set elsewhere is left alone.
// Without a window the layout waits: laid_out_ stays false and the first Paint does it.
void TIpHtmlInternalPanel::SetHtml(TIpHtml* html) {
  StopAnimationDrawing();
  if (html_ != nullptr && html_->Target == canvas_.get()) html_->Target = nullptr;
  html_ = html;
  view_left_ = view_top_ = 0;
  laid_out_ = false;
  page_rect_ = {};
  if (html_ != nullptr && HandleAllocated()) LayoutDocument();
}

// Makes the memory bitmap match the given size, doing nothing if it already does. The device
// context and canvas_ are made once and kept; a change of size replaces the bitmap alone.
void TIpHtmlInternalPanel::EnsureBuffer(int width, int height) {
  // A minimized window can have an empty client area, and a bitmap asked for with a zero side
  // would come back as a single monochrome pixel.
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (buffer_dc_ == nullptr) {
    buffer_dc_ = ::CreateCompatibleDC(nullptr);
    canvas_ = std::make_unique<TIpHtmlGdiCanvas>(buffer_dc_);
  }
  if (buffer_ != nullptr && width == buffer_width_ && height == buffer_height_) return;
  // The bitmap is made compatible with the screen, not with buffer_dc_: a new memory context holds
  // a monochrome bitmap, and one made to match it would have no colours.
  HDC screen = ::GetDC(nullptr);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  ::ReleaseDC(nullptr, screen);
  // Thrown before anything is replaced, so the old buffer and its recorded size stay valid.
  if (bitmap == nullptr) throw EOutOfResources("Out of system resources");
  HGDIOBJ old = ::SelectObject(buffer_dc_, bitmap);
  // The first bitmap pushed out belongs to the context itself and is kept for the destructor;
  // later ones are the panel's own and can be deleted, being no longer selected.
  if (buffer_ == nullptr) {
    old_bitmap_ = old;
  } else {
    ::DeleteObject(buffer_);
  }
  buffer_ = bitmap;
  buffer_width_ = width;
  buffer_height_ = height;
}

// Lays the page out for the client width and brings the scroll bars into line. The pending mark is
// cleared first, so a request made during the layout is kept for the next paint.
void TIpHtmlInternalPanel::LayoutDocument() {
  layout_pending_ = false;
  if (html_ == nullptr || !HandleAllocated()) return;
  RECT client = ClientRect();
  // Must come before Layout, which measures on canvas_; the first call creates it.
  EnsureBuffer(client.right, client.bottom);
  // The scroll bars that the page needs change the client width; a second pass lays the
  // page out for the width that is left. A new page is first laid out beside a vertical
  // bar: a long page then takes one pass, and only a page that fits is laid out again.
  int width = ClientRect().right;
  // With a client 800 wide and a bar of 17, the first pass uses 783. If the page is long, the bar
  // appears, the client becomes 783 and the loop ends; if it fits, the client is still 800 and a
  // second pass uses that.
  if (!laid_out_ && !NoScroll && vscroll_ && !vscroll_->Visible()) {
    width = std::max(width - ::GetSystemMetrics(SM_CXVSCROLL), 0);
  }
  // The limit of three passes stops a page whose height at one width brings the bar in and at the
  // other takes it away again, which would otherwise go on forever.
  for (int pass = 0; pass < 3; ++pass, width = ClientRect().right) {
    html_->Layout(*canvas_, width, page_rect_);
    laid_out_ = true;
    UpdateScrollBars();
    if (ClientRect().right == width) break;
  }
  Invalidate();
}

// Several requests before the next paint cost one layout, since Paint does the work. Without a
// window the mark is simply kept until there is one.
void TIpHtmlInternalPanel::RequestLayout() {
  if (layout_pending_) return;
  layout_pending_ = true;
  if (HandleAllocated()) ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void TIpHtmlInternalPanel::UpdateScrollBars() {
  if (updating_bars_ || !hscroll_ || !vscroll_) return;
  // Guarded against the size messages the update causes.
  THtmlScopedFlag guard(updating_bars_);
  RECT client;
  ::GetClientRect(hwnd_, &client);
  int cx_bar = ::GetSystemMetrics(SM_CXVSCROLL), cy_bar = ::GetSystemMetrics(SM_CYHSCROLL);
  // The client area as it is without bars.
  int full_width = client.right + (vscroll_->Visible() ? cx_bar : 0);
  int full_height = client.bottom + (hscroll_->Visible() ? cy_bar : 0);
  // Zero ranges lead to the last branch below, with both bars updated as for a page that fits.
  int32_t range_h = NoScroll ? 0 : page_rect_.right, range_v = NoScroll ? 0 : page_rect_.bottom;
  // A vertical bar takes width, which may in turn call for a horizontal one. In a space of 800 by
  // 600 with bars of 17, a page 790 wide and 2000 high would fit across, but beside the vertical
  // bar just 783 remain, so both bars are needed and the visible height becomes 583.
  if (range_v > full_height) {
    int width = full_width - cx_bar;
    bool need_h = range_h > width;
    view_left_ = hscroll_->Update(range_h, width, view_left_);
    view_top_ = vscroll_->Update(range_v, full_height - (need_h ? cy_bar : 0), view_top_);
  } else if (range_h > full_width) {
    view_top_ = vscroll_->Update(range_v, full_height - cy_bar, view_top_);
    view_left_ = hscroll_->Update(range_h, full_width, view_left_);
  } else {
    view_top_ = vscroll_->Update(range_v, full_height, view_top_);
    view_left_ = hscroll_->Update(range_h, full_width, view_left_);
  }
}

// Callers may pass a position outside the page: it is clamped here, and Scroll and the selection
// drag rely on that. An unchanged position causes no repaint.
void TIpHtmlInternalPanel::SetViewLeft(int32_t value) {
  if (!hscroll_) return;
  value = std::clamp(value, 0, hscroll_->MaxPosition());
  if (value == view_left_) return;
  view_left_ = value;
  hscroll_->SetPosition(value);
  Invalidate();
}

void TIpHtmlInternalPanel::SetViewTop(int32_t value) {
  if (!vscroll_) return;
  value = std::clamp(value, 0, vscroll_->MaxPosition());
  if (value == view_top_) return;
  view_top_ = value;
  vscroll_->SetPosition(value);
  Invalidate();
}

// Takes a rectangle in page coordinates and moves the view along an axis on which it is not wholly
// inside, putting its top or left at the view's edge. One higher than the view never counts as
// inside, so its top is aligned.
void TIpHtmlInternalPanel::ScrollInView(const THtmlRect& r) {
  if (!HandleAllocated()) return;
  RECT client = ClientRect();
  bool inside_v = r.top >= view_top_ && r.bottom <= view_top_ + client.bottom;
  bool inside_h = r.left >= view_left_ && r.right <= view_left_ + client.right;
  if (!inside_v) SetViewTop(r.top);
  if (!inside_h) SetViewLeft(r.left);
}

void TIpHtmlInternalPanel::InvalidateClientRect(const THtmlRect& rect) {
  if (!HandleAllocated()) return;
  RECT r{rect.left, rect.top, rect.right, rect.bottom};
  ::InvalidateRect(hwnd_, &r, FALSE);
}

// Turns a scroll code into a new position for either bar. Keys come through here as well, by way
// of ScrollByKey, with a thumb of 0.
void TIpHtmlInternalPanel::Scroll(TIpHtmlScrollBar& bar, int code, int thumb) {
  bool horizontal = bar.Kind() == TIpHtmlScrollKind::Horizontal;
  RECT client = ClientRect();
  int32_t page = horizontal ? client.right : client.bottom;
  int32_t position = bar.Position();
  switch (code) {
    case SB_LINEUP: position -= TIpHtmlScrollBar::kLineStep; break;
    case SB_LINEDOWN: position += TIpHtmlScrollBar::kLineStep; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_THUMBTRACK:
      // A bar that does not track leaves the view still during the drag; it moves on
      // SB_THUMBPOSITION, when the thumb is let go.
      if (!bar.Tracking) return;
      [[fallthrough]];
    // The message has 16 bits for the thumb: position 70000 would arrive as 4464. For a long range
    // the bar itself is asked.
    case SB_THUMBPOSITION: position = bar.Range() > 32767 ? bar.TrackPosition() : thumb; break;
    case SB_TOP: position = 0; break;
    // Range lies past the last valid position; the setter clamps it to the end.
    case SB_BOTTOM: position = bar.Range(); break;
    default: return;
  }
  if (horizontal) {
    SetViewLeft(position);
  } else {
    SetViewTop(position);
  }
}

bool TIpHtmlInternalPanel::TabFromPage(bool back) {
  // Forward: the page's first link (or form control); else, and backward, the form's next
  // control, so the Tab key never stays caught in the page.
  HWND next = back ? nullptr : ::GetNextDlgTabItem(hwnd_, nullptr, FALSE);
  // The search in the page may find nothing or give the panel itself; the search then goes on from
  // the panel among the controls of the top-level window.
  if (next == nullptr || next == hwnd_ || !::IsChild(hwnd_, next)) {
    next = ::GetNextDlgTabItem(::GetAncestor(hwnd_, GA_ROOT), hwnd_, back ? TRUE : FALSE);
  }
  // False lets the caller pass the key on to the normal handling.
  if (next == nullptr || next == hwnd_) return false;
  ::SetFocus(next);
  return true;
}

// Returns true for a scrolling key even if the view is already at the end, so the key goes no
// further; false leaves it to the inherited handling.
bool TIpHtmlInternalPanel::ScrollByKey(UINT key) {
  if (NoScroll || !hscroll_ || !vscroll_) return false;
  switch (key) {
    case VK_UP: Scroll(*vscroll_, SB_LINEUP, 0); return true;
    case VK_DOWN: Scroll(*vscroll_, SB_LINEDOWN, 0); return true;
    // The horizontal codes SB_LINELEFT and SB_LINERIGHT have the same values as SB_LINEUP and
    // SB_LINEDOWN, so Scroll needs one set of cases.
    case VK_LEFT: Scroll(*hscroll_, SB_LINEUP, 0); return true;
    case VK_RIGHT: Scroll(*hscroll_, SB_LINEDOWN, 0); return true;
    case VK_PRIOR: Scroll(*vscroll_, SB_PAGEUP, 0); return true;
    case VK_NEXT: Scroll(*vscroll_, SB_PAGEDOWN, 0); return true;
    case VK_HOME: Scroll(*vscroll_, SB_TOP, 0); return true;
    case VK_END: Scroll(*vscroll_, SB_BOTTOM, 0); return true;
    default: return false;
  }
}

// Takes the links in the order in which Tab shall visit them. Nothing is created yet: the count
// starts again at 0 and the timer makes the windows.
void TIpHtmlInternalPanel::SetFocusAnchors(std::vector<TIpHtmlNodeA*> anchors) {
  focus_anchors_ = std::move(anchors);
  focus_rects_made_ = 0;
  last_focus_rect_ = nullptr;
  StartFocusRectTimer();
}

void TIpHtmlInternalPanel::StartFocusRectTimer() {
  // Made between messages, after paints and input: they show nothing.
  if (focus_rects_made_ < focus_anchors_.size() && HandleAllocated()) {
    ::SetTimer(hwnd_, kFocusRectTimer, USER_TIMER_MINIMUM, nullptr);
  }
}

// True while links still lack their windows or the last render left some of the document's own
// windows unmade.
bool TIpHtmlInternalPanel::WindowsWaiting() const {
  return focus_rects_made_ < focus_anchors_.size() || (html_ != nullptr && html_->WindowsWaiting);
}

// Makes up to the given number of link windows and goes on where the last call stopped. They start
// outside the visible area, at -100, yet can take the focus.
void TIpHtmlInternalPanel::MakeFocusRects(int turns) {
  for (; turns > 0 && focus_rects_made_ < focus_anchors_.size(); --turns) {
    auto* focus = new TIpHtmlFocusRect(this, focus_anchors_[focus_rects_made_++]);
    focus->SetBounds(-100, -100, 10, 10);
    focus->SetTabStop(true);
    focus->SetParent(this);
    HWND window = focus->Handle();
    // A new window comes last; one made after a frame's window goes back behind the others.
    HWND previous = last_focus_rect_ != nullptr ? last_focus_rect_->Handle() : nullptr;
    // Tab moves through sibling windows in their Z order, so a new window must stand right behind
    // the one made before it, or first of all children if there is none. It is moved if another
    // window holds that place.
    HWND before = previous != nullptr ? ::GetWindow(previous, GW_HWNDNEXT) : ::GetWindow(hwnd_, GW_CHILD);
    if (before != window) {
      ::SetWindowPos(window, previous != nullptr ? previous : HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
    last_focus_rect_ = focus;
  }
}

// Keeps at most one such message in the queue. If posting fails the mark stays false, so a later
// paint can try again.
void TIpHtmlInternalPanel::PostMoreWindows() {
  if (more_windows_posted_ || !HandleAllocated()) return;
  more_windows_posted_ = ::PostMessageW(hwnd_, CM_IPHTMLMOREWINDOWS, 0, 0) != 0;
}

void TIpHtmlInternalPanel::Paint(HDC dc, const RECT& area) {
  // Read before LayoutDocument, which resets both marks.
  const bool relaid = layout_pending_ || (html_ != nullptr && !laid_out_);
  if (relaid) LayoutDocument();
  RECT client = ClientRect();
  EnsureBuffer(client.right, client.bottom);
  // The page is walked whole (its list of painted words stays whole), but drawn only in the
  // area: a link that turns hot repaints its own rectangles, not every word of the view.
  RECT paint{std::max(area.left, client.left), std::max(area.top, client.top), std::min(area.right, client.right),
             std::min(area.bottom, client.bottom)};
  // After a layout anything may have moved, so the whole buffer is drawn again; the same is done
  // when the area has nothing in common with the client.
  if (relaid || paint.right <= paint.left || paint.bottom <= paint.top) paint = client;
  // The buffer's context outlives the paint and IntersectClipRect can just shrink a clip, so one
  // left behind would narrow the next paint. The destructor removes it even if rendering throws.
  struct ClipScope {
    HDC dc;
    ~ClipScope() { ::SelectClipRgn(dc, nullptr); }
  } clip{buffer_dc_};
  ::IntersectClipRect(buffer_dc_, paint.left, paint.top, paint.right, paint.bottom);
  if (html_ != nullptr) {
    // The links' windows first: the fields' windows come after them.
    html_->WindowTurns = focus_rects_made_ < focus_anchors_.size() ? 0 : kWindowsPerPaint;
    // Cleared before Render, so that afterwards it tells about this paint alone.
    html_->WindowsWaiting = false;
    // Lifts the limit again on leaving, by an exception too, so that a render started elsewhere is
    // not held to this paint's count.
    struct Unlimited {
      TIpHtml& html;
      ~Unlimited() { html.WindowTurns = std::numeric_limits<int>::max(); }
    } unlimited{*html_};
    // Both rectangles are in page coordinates: with the view at 300, client rows 10 to 30 are
    // passed as 310 to 330.
    html_->Render(*canvas_, {view_left_, view_top_, view_left_ + client.right, view_top_ + client.bottom}, {0, 0},
                  {view_left_ + paint.left, view_top_ + paint.top, view_left_ + paint.right, view_top_ + paint.bottom});
    // While link windows are missing no message is needed, as the timer asks for a repaint once
    // the last one is made.
    if (html_->WindowsWaiting && focus_rects_made_ == focus_anchors_.size()) PostMoreWindows();
  } else {
    canvas_->FillRect({0, 0, client.right, client.bottom}, static_cast<TColor>(ColorToRGB(Color())));
  }
  ::BitBlt(dc, paint.left, paint.top, paint.right - paint.left, paint.bottom - paint.top, buffer_dc_, paint.left, paint.top,
           SRCCOPY);
  if (html_ == nullptr) return;
  // Animated pictures go straight onto the screen, after the page, through the window's
  // canvas: it lives as long as the window, so the frames a picture shows later are drawn
  // there too (the window forgets them before it goes).
  if (!html_->GifQueue.empty() && window_canvas_) {
    for (const TIpHtml::GifQueueEntry& entry : html_->GifQueue) {
      if (auto* animated = dynamic_cast<TIpAnimatedGraphic*>(entry.Graphic)) animated->AggressiveDrawing = true;
      window_canvas_->StretchDraw(RECT{entry.R.left, entry.R.top, entry.R.right, entry.R.bottom}, *entry.Graphic);
    }
    window_canvas_->Release();
  }
  // The IMG nodes add to the queue as they draw, so entries left here would be drawn again in the
  // next paint.
  html_->GifQueue.clear();
  // Pictures are asked for once the text shows.
  html_->LoadPictures();
}

bool TIpHtmlInternalPanel::HintVisible() const { return hint_ && hint_->HandleAllocated() && ::IsWindowVisible(hint_->Handle()); }

void TIpHtmlInternalPanel::HideHint() {
  if (hint_ && hint_->HandleAllocated()) ::ShowWindow(hint_->Handle(), SW_HIDE);
}

// Shows the hint of the hot node, or else of the object under the pointer. An unchanged text
// returns at once, so the hint does not follow the pointer within one link.
void TIpHtmlInternalPanel::UpdateHint(POINT p) {
  std::string text;
  if (html_->HotNode != nullptr) {
    text = html_->HotNode->GetHint();
  } else if (html_->CurElement != nullptr && html_->CurElement->Kind == TIpHtmlElementKind::ekObject &&
             html_->CurElement->Owner != nullptr) {
    text = html_->CurElement->Owner->GetHint();
  }
  if (text == hint_text_) return;
  if (std::abs(p.x - hint_point_.x) >= 5 || std::abs(p.y - hint_point_.y) >= 5) HideHint();
  hint_point_ = p;
  hint_text_ = text;
  if (text.empty()) {
    HideHint();
    return;
  }
  if (!viewer_->ShowHints || HintVisible()) return;
  if (!hint_) hint_ = std::make_unique<THintWindow>(nullptr);
  SIZE size = MeasureText(hint_->Font(), text);
  POINT screen = ClientToScreen(p);
  // Leaves 4 pixels around the text and centres the window 16 below the pointer: a text 92 wide
  // gives a width of 100, and at x 500 it spans 450 to 550.
  int width = size.cx + 8, height = size.cy + 8;
  RECT r{screen.x - width / 2, screen.y + 16, screen.x - width / 2 + width, screen.y + 16 + height};
  hint_->ActivateHint(r, text);
}

// The cursor is remembered as well as set, because WM_SETCURSOR arrives on further mouse moves and
// must put the same one back.
void TIpHtmlInternalPanel::SetCursorKind(LPSTR cursor) {
  cursor_ = cursor;
  ::SetCursor(::LoadCursorA(nullptr, cursor_));
}

// Lets the document find what lies under the pointer, then reports the differences; the old node
// and element are saved first because MouseMove overwrites them.
void TIpHtmlInternalPanel::TrackHot(POINT p) {
  TIpHtmlNode* old_hot = html_->HotNode;
  TIpHtmlElement* old_element = html_->CurElement;
  html_->MouseMove(PagePoint(p));
  // With a hot point set, the change is reported on each move even if the node is the same, since
  // the point within it may have changed.
  bool on_map = html_->HotPoint.x >= 0;
  if (html_->HotNode != old_hot || on_map) {
    SetCursorKind(html_->HotNode != nullptr ? IDC_HAND : IDC_ARROW);
    OnHotChange(this);
  }
  if (html_->HotNode == nullptr) {
    bool over_word = html_->CurElement != nullptr && html_->CurElement->Kind == TIpHtmlElementKind::ekWord;
    SetCursorKind(viewer_->AllowTextSelect && over_word ? IDC_IBEAM : IDC_ARROW);
  }
  if (html_->CurElement != old_element) OnCurElementChange(this);
}

// The capture keeps moves coming when the pointer leaves the window, which the scrolling in
// MouseMoveAt needs. No selection starts yet: a press may turn out to be a plain click.
void TIpHtmlInternalPanel::MouseDownAt(POINT p, TMouseButton button) {
  down_point_ = p;
  if (button == TMouseButton::mbLeft) {
    ::SetCapture(hwnd_);
    if (CanFocus() && !Focused()) SetFocus();
    selection_pending_ = viewer_->AllowTextSelect;
  }
}

void TIpHtmlInternalPanel::MouseMoveAt(POINT p, bool left_down) {
  if (html_ == nullptr) return;
  if (left_down && (selection_pending_ || selecting_)) {
    if (selection_pending_) {
      selection_pending_ = false;
      selecting_ = true;
      html_->SetSelection({-1, -1}, {-1, -1});
      // The start is kept in page coordinates, so it stays on the same text while the drag scrolls
      // the view.
      sel_start_ = PagePoint(down_point_);
    }
    html_->SetSelection(sel_start_, PagePoint(p));
    RECT client = ClientRect();
    // The view moves by as much as the pointer is outside: at x -12 it goes 12 to the left, and at
    // 800 beside a client 783 wide, 17 to the right.
    if (p.x < 0) SetViewLeft(view_left_ + p.x);
    if (p.y < 0) SetViewTop(view_top_ + p.y);
    if (p.x > client.right) SetViewLeft(view_left_ + p.x - client.right);
    if (p.y > client.bottom) SetViewTop(view_top_ + p.y - client.bottom);
  }
  TrackHot(p);
  UpdateHint(p);
}

void TIpHtmlInternalPanel::MouseUpAt(POINT p, TMouseButton button) {
  if (button == TMouseButton::mbLeft && ::GetCapture() == hwnd_) ::ReleaseCapture();
  selection_pending_ = false;
  selecting_ = false;
  // A release counts as a click if it is near the press on both axes, whatever path the pointer
  // took between them.
  bool click = std::abs(p.x - down_point_.x) < kClickThreshold && std::abs(p.y - down_point_.y) < kClickThreshold;
  if (!click) return;
  if (button == TMouseButton::mbLeft && html_ != nullptr && html_->HotNode != nullptr) {
    OnHotClick(this);
  } else {
    OnClick(this);
  }
}

// Cases that return have dealt with the message fully; those that break leave it to TCustomPanel.
void TIpHtmlInternalPanel::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_ERASEBKGND:
      // Reports the background as erased: Paint covers the area from the buffer, and erasing first
      // would flicker.
      message.Result = 1;
      return;
    case WM_TIMER:
      if (message.WParam != kFocusRectTimer) break;
      MakeFocusRects(kWindowsPerPaint);
      if (focus_rects_made_ == focus_anchors_.size()) {
        ::KillTimer(hwnd_, kFocusRectTimer);
        // Paints during the timer's work gave the fields no turns, so a repaint now lets their
        // windows be made.
        if (html_ != nullptr && html_->WindowsWaiting) ::InvalidateRect(hwnd_, nullptr, FALSE);
      }
      message.Result = 0;
      return;
    case CM_IPHTMLMOREWINDOWS:
      more_windows_posted_ = false;
      if (WindowsWaiting()) ::InvalidateRect(hwnd_, nullptr, FALSE);
      message.Result = 0;
      return;
    case WM_PAINT: {
      PaintScope paint(hwnd_);
      Paint(paint.dc(), paint.area());
      message.Result = 0;
      return;
    }
    case WM_SIZE:
      TCustomPanel::Dispatch(message);
      // Size messages caused by the bars themselves are skipped; the loop in LayoutDocument
      // already looks at the new width.
      if (!updating_bars_) LayoutDocument();
      return;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      TIpHtmlScrollBar* bar = message.Msg == WM_HSCROLL ? hscroll_.get() : vscroll_.get();
      // LParam is 0 for the window's own bars; a scroll bar control would send its handle.
      if (bar != nullptr && message.LParam == 0) {
        Scroll(*bar, LOWORD(message.WParam), HIWORD(message.WParam));
      }
      message.Result = 0;
      return;
    }
    case WM_MOUSEWHEEL: {
      int delta = GET_WHEEL_DELTA_WPARAM(message.WParam);
      // The sign of the delta decides, not its size: 240 scrolls as far as 120.
      if (vscroll_ && delta != 0) SetViewTop(view_top_ + (delta < 0 ? 1 : -1) * kWheelLines * TIpHtmlScrollBar::kLineStep);
      message.Result = 0;
      return;
    }
    case WM_KEYDOWN:
      if ((message.WParam == 'C' || message.WParam == VK_INSERT) && (::GetKeyState(VK_CONTROL) & 0x8000) != 0) {
        CopyToClipboard();
        message.Result = 0;
        return;
      }
      if (message.WParam == VK_TAB && (::GetKeyState(VK_CONTROL) & 0x8000) == 0 && TabFromPage(::GetKeyState(VK_SHIFT) < 0)) {
        message.Result = 0;
        return;
      }
      if (ScrollByKey(static_cast<UINT>(message.WParam))) {
        message.Result = 0;
        return;
      }
      break;
    case WM_COPY:
      CopyToClipboard();
      message.Result = 0;
      return;
    case WM_GETDLGCODE:
      // Inside a dialog the arrows and Tab would otherwise be used for moving between controls and
      // never arrive as WM_KEYDOWN. Since Tab is claimed here, TabFromPage has to pass the focus
      // on.
      message.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS | DLGC_HASSETSEL;
      return;
    case WM_SETCURSOR:
      if (LOWORD(message.LParam) == HTCLIENT) {
        ::SetCursor(::LoadCursorA(nullptr, cursor_));
        message.Result = TRUE;
        return;
      }
      break;
    case WM_MOUSEMOVE: {
      POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      MouseMoveAt(p, (message.WParam & MK_LBUTTON) != 0);
      // Windows ends the tracking once it has sent WM_MOUSELEAVE, so it is asked for again on the
      // next move; a failed request is repeated likewise.
      if (!tracking_leave_) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd_, 0};
        tracking_leave_ = ::TrackMouseEvent(&track) != FALSE;
      }
      TWinControl::Dispatch(message);
      return;
    }
    case WM_MOUSELEAVE:
      tracking_leave_ = false;
      HideHint();
      // Without this, coming back to the same link would find the text unchanged in UpdateHint and
      // show no hint.
      hint_text_.clear();
      message.Result = 0;
      return;
    // The second press of a double click is a press like the first.
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      HideHint();
      MouseDownAt(p, message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK   ? TMouseButton::mbLeft
                     : message.Msg == WM_RBUTTONDOWN || message.Msg == WM_RBUTTONDBLCLK ? TMouseButton::mbRight
                                                                                        : TMouseButton::mbMiddle);
      TWinControl::Dispatch(message);
      return;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      TMouseButton button = message.Msg == WM_LBUTTONUP   ? TMouseButton::mbLeft
                            : message.Msg == WM_RBUTTONUP ? TMouseButton::mbRight
                                                          : TMouseButton::mbMiddle;
      TWinControl::Dispatch(message);
      MouseUpAt(p, button);
      return;
    }
    default:
      break;
  }
  TCustomPanel::Dispatch(message);
}

void TIpHtmlInternalPanel::CopyToClipboard() {
  if (html_ == nullptr || html_->HtmlNode == nullptr) return;
  std::string text;
  html_->HtmlNode->AppendSelection(text);
  // An empty selection leaves the clipboard as it was.
  if (text.empty() || !::OpenClipboard(hwnd_)) return;
  ::EmptyClipboard();
  // The clipboard needs movable memory, and CF_TEXT ends with a null character, hence the extra
  // byte.
  if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    if (void* bytes = ::GlobalLock(memory)) {
      std::memcpy(bytes, text.c_str(), text.size() + 1);
      ::GlobalUnlock(memory);
      // After success the memory belongs to the system and must not be freed here.
      if (::SetClipboardData(CF_TEXT, memory) == nullptr) ::GlobalFree(memory);
    } else {
      ::GlobalFree(memory);
    }
  }
  ::CloseClipboard();
}

// ---- Focus rectangles ----

TIpHtmlFocusRect::TIpHtmlFocusRect(TComponent* owner, TIpHtmlNodeA* anchor) : TWinControl(owner), anchor_(anchor) {
  width_ = 65;
  height_ = 17;
}

void TIpHtmlFocusRect::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.class_name = L"STATIC";
  // Without SS_NOTIFY a static control lets mouse input through to the window beneath it.
  params.style |= SS_NOTIFY;
}

// Ties the keyboard focus to the link: gaining it scrolls the link into view and makes it hot,
// losing it takes the hot state away. The inherited handling runs first in both cases.
void TIpHtmlFocusRect::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_SETFOCUS:
      TWinControl::Dispatch(message);
      if (anchor_ != nullptr) {
        anchor_->MakeVisible();
        anchor_->SetHot(true);
      }
      return;
    case WM_KILLFOCUS:
      TWinControl::Dispatch(message);
      if (anchor_ != nullptr) anchor_->SetHot(false);
      return;
    default:
      TWinControl::Dispatch(message);
  }
}
