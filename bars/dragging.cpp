// Dragging a bar window between the dock sites and into the floating state.
#include <windowsx.h>

#include "bars/bar.h"
#include "bars/dock_control.h"
#include "bars/hints.h"
#include "bars/manager.h"
#include "bars/toolbar_control.h"
#include "framework/application.h"
#include "framework/form.h"

namespace {

// The one docking timer of the program.
UINT_PTR g_docking_timer = 0;
// SetTimer without a window gives the callback nothing to find its collection by, so the
// collection is kept here and is set and cleared together with the timer id.
TdxBars* g_docking_bars = nullptr;

void KillDockingTimer() {
  if (g_docking_timer) ::KillTimer(nullptr, g_docking_timer);
  g_docking_timer = 0;
  g_docking_bars = nullptr;
}

// Takes the pointer before KillDockingTimer clears it. Killing first makes the timer fire once per
// wait, although a Windows timer repeats by itself.
void CALLBACK DockingTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  ExceptionBarrier(nullptr, [] {
    TdxBars* bars = g_docking_bars;
    KillDockingTimer();
    if (bars) bars->DockingTimerFired();
  });
}

// A single hidden or disabled ancestor rules the control out, so a site on a hidden page is no
// target even if the site itself is visible.
bool CanTakeFocus(TWinControl* control) {
  for (TControl* c = control; c; c = c->Parent()) {
    if (!c->Visible() || !c->Enabled()) return false;
  }
  return true;
}

}  // namespace

// Returns the side and the site whose docking zone holds the point, or dsNone with a null site.
// The first match wins, with the sides tried in the order of the array below.
TdxBarDockingStyle TdxBars::FindDockSite(TdxBar* bar, POINT screen_point, TdxDockControl*& site) {
  site = nullptr;
  // A negative key state means Ctrl is down, which keeps a dragged bar from docking anywhere.
  if (Dragging && ::GetKeyState(VK_CONTROL) < 0) return TdxBarDockingStyle::dsNone;
  const TdxBarDockingStyle order[] = {TdxBarDockingStyle::dsLeft, TdxBarDockingStyle::dsRight,
                                      TdxBarDockingStyle::dsTop, TdxBarDockingStyle::dsBottom};
  // During a drag the callers pass the cursor plus RowCorrection, so the second point is the bare
  // cursor. With the cursor at x 100 and a correction of 5, x 105 is tried on all sides first,
  // then x 100.
  POINT points[2] = {screen_point, POINT{screen_point.x - RowCorrection.x, screen_point.y - RowCorrection.y}};
  int tries = Dragging ? 2 : 1;
  for (int t = 0; t < tries; ++t) {
    for (TdxBarDockingStyle style : order) {
      for (TdxDockControl* candidate : manager_->DockControls()) {
        if (candidate->DockingStyle() != style || !candidate->HandleAllocated()) continue;
        if (!CanTakeFocus(candidate)) continue;
        if (!manager_->CanDock(bar, style, candidate)) continue;
        RECT zone = candidate->DockingZone();
        if (!::PtInRect(&zone, points[t])) continue;
        site = candidate;
        return style;
      }
    }
  }
  return TdxBarDockingStyle::dsNone;
}

void TdxBars::DockingTimerFired() {
  TdxBarControl* window = DraggingControl;
  if (!Dragging || !window) return;
  POINT cursor;
  ::GetCursorPos(&cursor);
  cursor.x += RowCorrection.x;
  cursor.y += RowCorrection.y;
  // Tells DragMoveTo that the wait is over. It is reset on an exception too, otherwise later moves
  // would dock a floating bar without waiting.
  TimerFired = true;
  try {
    DragMoveTo(window, cursor);
  } catch (...) {
    TimerFired = false;
    throw;
  }
  TimerFired = false;
}

// Moves the dragged window to where the point belongs: within its present site, across the screen
// while floating, or over to another state. The point is expected with RowCorrection already
// added.
void TdxBars::DragMoveTo(TdxBarControl* window, POINT screen_point) {
  TdxBar* bar = window->Bar();
  if (!bar) return;
  TdxDockControl* site = nullptr;
  TdxBarDockingStyle style = FindDockSite(bar, screen_point, site);
  // This also asks about floating, with dsNone and a null site; if that is refused, the window
  // stays where it is.
  if (!manager_->CanDock(bar, style, site)) return;
  // A floating window over a site does not dock at once. Each move there restarts the timer and
  // goes on as floating, so docking happens when the mouse has rested for WaitForDockingTime and
  // the timer repeats the move.
  if (!TimerFired && window->IsFloating() && style != TdxBarDockingStyle::dsNone) {
    KillDockingTimer();
    g_docking_bars = this;
    g_docking_timer = ::SetTimer(nullptr, 0, static_cast<UINT>(manager_->WaitForDockingTime()), &DockingTimerProc);
    style = TdxBarDockingStyle::dsNone;
    site = nullptr;
  }
  if (style == TdxBarDockingStyle::dsNone) {
    // The correction serves the choice of a row; a floating window follows the bare cursor.
    screen_point.x -= RowCorrection.x;
    screen_point.y -= RowCorrection.y;
  }
  bool same = style == window->DockingStyle() && (style == TdxBarDockingStyle::dsNone || site == window->DockControl());
  if (same) {
    if (style == TdxBarDockingStyle::dsNone) {
      POINT grab = window->GrabPoint(style);
      ::SetWindowPos(window->Handle(), nullptr, screen_point.x - grab.x, screen_point.y - grab.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (site) {
      site->MoveWithin(window, screen_point);
    }
    return;
  }
  ::SetWindowPos(window->Handle(), nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The old site is left before SetDocked or SetFloating gives the window its new state.
  if (!window->IsFloating()) {
    if (TdxDockControl* old = window->DockControl()) old->Undock(window, true);
    if (window->ItemLinks()) window->ItemLinks()->SetRecentItemCount(-1);
  }
  if (style != TdxBarDockingStyle::dsNone) {
    window->SetDocked(style, site);
    bar->WindowDocked(style, site);
    site->Dock(window, screen_point, true, false);
  } else {
    window->SetFloating();
    bar->WindowDocked(TdxBarDockingStyle::dsNone, nullptr);
    SIZE size = window->GetSize(TdxBarDockingStyle::dsNone, bar->FloatClientWidth());
    window->HandleNeeded();
    window->SetClientSize(size.cx, size.cy);
    POINT grab = window->GrabPoint(style);
    ::SetWindowPos(window->Handle(), nullptr, screen_point.x - grab.x, screen_point.y - grab.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    window->CalcControlsPositions();
  }
  window->SetVisible(true);
  ::SetWindowPos(window->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Runs the whole drag in its own message loop and returns when the button is released, Escape is
// pressed, the capture is lost or the window is gone. Escape leaves the bar where the last move
// put it.
void TdxBars::DragBar(TdxBarControl* window) {
  TdxBar* bar = window->Bar();
  if (!bar || bar->NotDocking == kAllDockingStyles) return;
  TCustomForm* form = manager_->OwnerForm();
  if (!form || !form->HandleAllocated()) return;
  TdxDockControl* site = window->DockControl();
  bool docked = !window->IsFloating() && site;
  TdxDockCol* col = docked ? site->FindCol(window) : nullptr;
  if (col) col->Pos = POINT{bar->DockedLeft(), bar->DockedTop()};
  Dragging = true;
  DraggingControl = window;
  window->BeginDrag();
  POINT cursor;
  ::GetCursorPos(&cursor);
  DragStartStyle = window->DockingStyle();
  RowCorrection = POINT{0, 0};
  GrabOffset = POINT{0, 0};
  RECT window_rect;
  ::GetWindowRect(window->Handle(), &window_rect);
  if (docked && col) {
    POINT position = col->Pos;
    ::ClientToScreen(site->Handle(), &position);
    // The window is taken out so that RowPoint answers for the rows without it, then docked again
    // at its stored position. The difference across the edge becomes the correction: with the
    // cursor at y 210 and a row point at y 200, RowCorrection.y is -10 and later moves ask for a
    // point 10 pixels higher.
    site->Undock(window, false);
    POINT row_point = cursor;
    site->RowPoint(bar->Row(), bar->OneOnRow, row_point);
    if (site->IsVertical()) {
      RowCorrection.x = row_point.x - cursor.x;
    } else {
      RowCorrection.y = row_point.y - cursor.y;
    }
    site->Dock(window, position, false, true);
  }
  GrabOffset = POINT{cursor.x - window_rect.left, cursor.y - window_rect.top};
  DragStartSize = SIZE{window_rect.right - window_rect.left, window_rect.bottom - window_rect.top};
  CancelHint(manager_);
  HWND capture = form->Handle();
  ::SetCapture(capture);
  // Messages dispatched by the loop can run code that frees the window or this collection, so both
  // are watched and tested before they are used again.
  TdxBarWatch alive = window->Watch();
  TdxBarWatch bars_alive = Watch();
  LastDragPoint = cursor;
  MSG msg;
  while (::GetCapture() == capture && Alive(alive)) {
    BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    // WM_QUIT (0) is posted again for the outer message loop, which would otherwise never see it;
    // an error (-1) just ends the drag.
    if (got <= 0) {
      if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // Ctrl changes the answer of FindDockSite without any mouse movement. The key is therefore
    // handled as a move, and the impossible last point gets it past the test for an unchanged
    // position.
    if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && msg.wParam == VK_CONTROL) {
      msg.message = WM_MOUSEMOVE;
      LastDragPoint = POINT{-1000000, -1000000};
    } else if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_SYSKEYDOWN ||
               msg.message == WM_SYSKEYUP) {
      if (msg.wParam == VK_ESCAPE) break;
      continue;
    }
    if (msg.message == WM_MOUSEMOVE) {
      POINT p;
      ::GetCursorPos(&p);
      // Windows also sends mouse moves when the cursor has not moved; letting them through would
      // restart the docking wait again and again.
      if (p.x == LastDragPoint.x && p.y == LastDragPoint.y) continue;
      LastDragPoint = p;
      ExceptionBarrier(nullptr, [&] { DragMoveTo(window, POINT{p.x + RowCorrection.x, p.y + RowCorrection.y}); });
      continue;
    }
    if (msg.message == WM_LBUTTONUP) break;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  KillDockingTimer();
  if (::GetCapture() == capture) ::ReleaseCapture();
  // The loop may have freed the bars with their manager, or the window.
  if (!Alive(bars_alive)) return;
  // The window ends its drag while the drag still counts as running.
  auto drag_over = [&] {
    if (!Alive(bars_alive)) return;
    Dragging = false;
    DraggingControl = nullptr;
  };
  try {
    // EndDrag may free the window, hence the second test before it is asked for its site.
    if (Alive(alive)) window->EndDrag();
    if (Alive(alive) && !window->IsFloating() && window->DockControl()) window->DockControl()->UpdateColPositions();
  } catch (...) {
    drag_over();
    throw;
  }
  drag_over();
}
