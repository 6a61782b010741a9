// The item drag of customizing mode: its message loop, the insertion mark and the drop.
#include "bars/item_drag.h"

#include <windowsx.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "bars/bar.h"
#include "bars/bar_control.h"
#include "bars/toolbar_control.h"
#include "bars/customizing_form.h"
#include "bars/customizing_mode.h"
#include "bars/item_control.h"
#include "bars/manager.h"
#include "bars/startup.h"
#include "bars/sub_items.h"
#include "bars/subitem_control.h"
#include "bars/submenu_control.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/cursors.h"
#include "framework/scope_guard.h"

namespace {

bool g_dragging = false;
TdxBarManager* g_drag_manager = nullptr;
TdxBarItem* g_item = nullptr;
TdxBarItemLink* g_link = nullptr;
// The windows of menus closed while a link of theirs was dragged: hidden, they go when the
// drag ends.
std::vector<HWND> g_held_windows;

void DestroyHeldWindows() {
  std::vector<HWND> held;
  held.swap(g_held_windows);
  for (HWND window : held) {
    if (::IsWindow(window)) ::DestroyWindow(window);
  }
}

TCustomdxBarControl* BarWindowOf(HWND window) {
  return dynamic_cast<TCustomdxBarControl*>(TWinControl::FromHandle(window));
}

bool Accepts(TCustomdxBarControl* window, TdxBarManager* manager) {
  return window && window->BarManager() == manager && window->HandleAllocated() &&
         ::IsWindowVisible(window->Handle()) && window->CustomizingAllowed();
}

// The bar windows of the manager, tool bars first, then the open menus.
std::vector<TCustomdxBarControl*> BarWindows(TdxBarManager* manager) {
  std::vector<TCustomdxBarControl*> windows;
  for (int i = 0; i < manager->Bars().Count(); ++i) {
    if (TCustomdxBarControl* window = manager->Bars().Items(i)->Control()) windows.push_back(window);
  }
  for (TCustomdxBarControl* w = ActiveBarWindow(); w; w = w->ParentBar()) {
    if (std::find(windows.begin(), windows.end(), w) == windows.end()) windows.push_back(w);
  }
  return windows;
}

TCustomdxBarControl* TargetAt(TdxBarManager* manager, POINT screen) {
  HWND under = ::WindowFromPoint(screen);
  if (TdxBarCustomizingForm* form = CustomizingForm()) {
    if (form->HandleAllocated() && (under == form->Handle() || ::IsChild(form->Handle(), under))) return nullptr;
  }
  for (HWND w = under; w; w = ::GetParent(w)) {
    TCustomdxBarControl* window = BarWindowOf(w);
    if (!window) continue;
    return Accepts(window, manager) ? window : nullptr;
  }
  // Not over a bar window: one of the manager's under the point.
  for (TCustomdxBarControl* window : BarWindows(manager)) {
    RECT r;
    ::GetWindowRect(window->Handle(), &r);
    if (::PtInRect(&r, screen) && Accepts(window, manager)) return window;
  }
  return nullptr;
}

HDC WindowCanvas(TCustomdxBarControl* window) { return ::GetDC(window->Handle()); }

// The link of the dragged place; its index in the target's links.
int IndexOf(TdxBarItemLinks* links, const TdxBarItemLink* link) {
  for (int i = 0; i < links->Count(); ++i) {
    if (links->Items(i) == link) return i;
  }
  return -1;
}

// A drop of the dragged link (moved, not copied) next to itself changes nothing.
bool LeavesLinkWhereItIs(const TdxBarDropPlace& place, TdxBarItemLink* link, bool copy) {
  if (!link || copy || !place.control) return false;
  TdxBarItemLink* at = place.control->ItemLink();
  if (!at || at->Links() != link->Links()) return false;
  if (at == link) return true;
  TdxBarItemLinks* links = link->Links();
  int from = IndexOf(links, link), to = IndexOf(links, at) + (place.after ? 1 : 0);
  return to == from || to == from + 1;
}

struct Mark {
  bool shown = false;
  TdxBarDropPlace place;
  void Toggle() {
    if (!place.target || !place.control || !place.control->ItemLink() || !place.target->HandleAllocated()) return;
    HDC dc = WindowCanvas(place.target);
    DrawDropIndicator(dc, place.control->ItemLink()->ItemRect, place.after, place.vertical);
    ::ReleaseDC(place.target->Handle(), dc);
  }
  void Show(const TdxBarDropPlace& where) {
    place = where;
    Toggle();
    shown = true;
  }
  void Erase() {
    if (shown) Toggle();
    shown = false;
  }
};

void Relayout(TCustomdxBarControl* window) {
  if (window && window->HandleAllocated()) window->Relayout();
}

// The drag moved over a control of a window: it becomes that window's selection, which
// closes a menu another of its controls opened; a sub-item opens its menu, so that the
// drop can go on inside it.
void SelectUnderDrag(TCustomdxBarControl* window, TdxBarItemControl* control, TdxBarItemLink* dragged) {
  if (!window || !control || !window->OwnsControl(control)) return;
  TdxBarWatch alive = control->Watch();
  if (window->SelectedControl() != control) window->SelectControl(control);
  if (!Alive(alive)) return;
  auto* sub = dynamic_cast<TdxBarSubItemControl*>(control);
  if (!sub || control->ItemLink() == dragged || sub->SubMenuControl()) return;
  // A menu never opens inside itself (the dragged sub-item's own menu).
  for (TCustomdxBarControl* w = window; w; w = w->ParentBar()) {
    auto* menu = dynamic_cast<TdxBarSubMenuControl*>(w);
    if (menu && menu->SubItem() && menu->SubItem() == sub->SubItem()) return;
  }
  sub->Activate(true);
}

// The menus that a drag opened and that do not lead to `keep` are closed.
void CloseMenusBesides(TdxBarManager* manager, TCustomdxBarControl* keep) {
  for (int i = 0; i < manager->Bars().Count(); ++i) {
    TdxBarControl* window = manager->Bars().Items(i)->Control();
    if (!window || !window->ChildBar()) continue;
    if (keep && window->ChildBar()->IsAncestorOf(keep)) continue;
    if (TdxBarItemControl* selected = window->SelectedControl()) {
      if (dynamic_cast<TdxBarSubItemControl*>(selected)) selected->Deactivate(true);
    }
  }
}

// The drop of a drag that moved: where the mouse is released, the dragged link (or a new
// link of the item) goes, or a dragged link goes off the bars.
void Drop(TdxBarManager* manager, TdxBarItem* item, TdxBarItemLink* link, bool copy, POINT start, bool source_vertical) {
  POINT drop;
  ::GetCursorPos(&drop);
  TdxBarDropPlace place = dxBarDropPlaceAt(manager, drop);
  CloseMenusBesides(manager, place.target);
  if (place.target) place = dxBarDropPlaceAt(manager, drop);
  if (!place.target) {
    if (link && !copy) {
      TCustomdxBarControl* window = link->Links()->BarControl();
      TdxBarWatch window_alive = window ? window->Watch() : TdxBarWatch();
      SetCustomizingSelection(nullptr);
      delete link;
      manager->DesignerModified();
      // Freeing the link may have taken its window with it.
      if (Alive(window_alive)) Relayout(window);
    }
    return;
  }
  if (link && !copy && (!place.control || place.control->ItemLink() != link) && LeavesLinkWhereItIs(place, link, copy)) {
    place.control = link->Control();
  }
  if (link && !copy && place.control && place.control->ItemLink() == link) {
    int delta = source_vertical ? drop.y - start.y : drop.x - start.x;
    if (std::abs(delta) > 3) {
      link->SetBeginGroup(delta > 0);
      Relayout(link->Links()->BarControl());
    }
    if (link->Control()) SetCustomizingSelection(link->Control());
    return;
  }
  TdxBarItemLinks* links = place.target->ItemLinks();
  if (!links) return;
  int index = 0;
  if (!place.control) {
    POINT client = drop;
    ::ScreenToClient(place.target->Handle(), &client);
    RECT r;
    ::GetClientRect(place.target->Handle(), &r);
    if (links->ShownItemCount() > 0 || !::PtInRect(&r, client)) {
      SetCustomizingSelection(nullptr);
      return;
    }
    index = links->Count();
  } else {
    int at = IndexOf(links, place.control->ItemLink());
    if (at < 0) return;  // a control of no link of the target (a produced entry)
    index = at + (place.after ? 1 : 0);
  }
  // A sub-menu never takes an item that would make it contain itself: the drop changes
  // nothing there.
  if (auto* owner = dynamic_cast<TCustomdxBarSubItem*>(links->Owner()); owner && !owner->CanContain(item)) {
    SetCustomizingSelection(link ? link->Control() : nullptr);
    return;
  }
  TdxBarItemLink* next = index < links->Count() ? links->Items(index) : nullptr;
  bool group_start = next && next->OwnBeginGroup() && !place.after;
  TdxBarItemLink* added = links->Insert(index);
  {
    // A link that does not take what it is given goes again: no empty link stays behind.
    TScopeGuard take_back([added] { delete added; });
    if (link) {
      added->Assign(*link);  // its own group start too
    } else {
      added->SetItem(item);
    }
    take_back.Dismiss();
  }
  if (group_start) {
    next->SetBeginGroup(false);
    added->SetBeginGroup(true);
  }
  TCustomdxBarControl* source_window = link ? link->Links()->BarControl() : nullptr;
  TdxBarWatch source_alive = source_window ? source_window->Watch() : TdxBarWatch();
  TdxBarWatch target_alive = place.target->Watch();
  TdxBarWatch added_alive = added->Watch();
  if (link && !copy) delete link;
  manager->DesignerModified();
  // Freeing the dragged link may have taken windows with it.
  if (Alive(target_alive)) Relayout(place.target);
  if (source_window && Alive(source_alive) && source_window != place.target) Relayout(source_window);
  // The menu the link went into takes the menu mode again.
  if (Alive(target_alive) && place.target->IsMenuWindow() && dxBarActiveBarControl() != place.target) {
    place.target->SetActive(true);
  }
  if (Alive(added_alive) && added->Control()) SetCustomizingSelection(added->Control());
}

}  // namespace

bool dxBarItemDragging() { return g_dragging; }
TdxBarManager* dxBarDraggingManager() { return g_dragging ? g_drag_manager : nullptr; }
TdxBarItemLink* dxBarDraggedLink() { return g_dragging ? g_link : nullptr; }
TdxBarItemLink* dxBarDragSourceLink() { return g_link; }

void dxBarHoldDragWindow(HWND window) {
  if (!window) return;
  if (!g_dragging) {
    ::DestroyWindow(window);
    return;
  }
  g_held_windows.push_back(window);
}

void dxBarForgetDraggedItem() {
  if (g_dragging) return;  // the drag's own loop holds the capture elsewhere
  g_item = nullptr;
  g_link = nullptr;
}

void DrawDropIndicator(HDC dc, const RECT& r, bool after, bool vertical) {
  int old = ::SetROP2(dc, R2_NOT);
  POINT points[12];
  if (!vertical) {
    int x = after ? r.right - 6 : r.left;
    int t = r.top, b = r.bottom;
    POINT figure[12] = {{x, t},         {x + 6, t},     {x + 1, t + 1}, {x + 5, t + 1}, {x + 2, t + 2}, {x + 2, b - 2},
                        {x + 3, t + 2}, {x + 3, b - 2}, {x + 1, b - 2}, {x + 5, b - 2}, {x, b - 1},     {x + 6, b - 1}};
    std::copy(std::begin(figure), std::end(figure), points);
  } else {
    int y = after ? r.bottom - 6 : r.top;
    int l = r.left, rr = r.right;
    POINT figure[12] = {{l, y},         {l, y + 6},      {l + 1, y + 1}, {l + 1, y + 5},  {l + 2, y + 2},  {rr - 2, y + 2},
                        {l + 2, y + 3}, {rr - 2, y + 3}, {rr - 2, y + 1}, {rr - 2, y + 5}, {rr - 1, y},     {rr - 1, y + 6}};
    std::copy(std::begin(figure), std::end(figure), points);
  }
  DWORD counts[6] = {2, 2, 2, 2, 2, 2};
  ::PolyPolyline(dc, points, counts, 6);
  ::SetROP2(dc, old);
}

TdxBarDropPlace dxBarDropPlaceAt(TdxBarManager* manager, POINT screen) {
  TdxBarDropPlace place;
  place.target = TargetAt(manager, screen);
  if (!place.target) return place;
  POINT client = screen;
  ::ScreenToClient(place.target->Handle(), &client);
  TCustomdxBarControl::ControlHit hit = place.target->ControlAtPos(client);
  place.control = hit.control;
  place.vertical = hit.vertical;
  place.after = hit.control && !hit.near_start;
  return place;
}

void dxBarDragItem(TdxBarManager* manager, TdxBarItem* item, TdxBarItemLink* link, POINT press_point) {
  if (!manager || !item || g_dragging) return;
  TdxBarCustomizingForm* form = CustomizingForm();
  HWND capture = form && form->HandleAllocated() ? form->Handle() : manager->DialogParentWindow();
  if (!capture) return;
  g_dragging = true;
  g_drag_manager = manager;
  g_item = item;
  g_link = link;
  TdxBarWatch link_alive = link ? link->Watch() : TdxBarWatch();
  POINT start = press_point;
  TCustomdxBarControl* source = link ? link->Links()->BarControl() : nullptr;
  bool source_vertical = source && (source->IsMenuWindow() || dxBarIsVertical(source));
  bool copy = ::GetKeyState(VK_CONTROL) < 0;
  HCURSOR saved_cursor = ::GetCursor();
  ::SetCapture(capture);
  // A failure inside the loop still ends the drag.
  TScopeGuard end_on_error([capture] {
    if (::GetCapture() == capture) ::ReleaseCapture();
    DestroyHeldWindows();
    g_dragging = false;
    g_drag_manager = nullptr;
  });
  bool moved = false, dropped = false;
  Mark mark;
  TdxBarDropPlace last;
  bool last_copy = copy;
  std::vector<std::pair<TdxBarItemControl*, TdxBarWatch>> passed;
  auto moved_to = [&](POINT screen) {
    TdxBarDropPlace place = dxBarDropPlaceAt(manager, screen);
    bool has_links = place.target && place.target->ItemLinks() && place.target->ItemLinks()->ShownItemCount() > 0;
    TCursor cursor = (!place.target || (has_links && !place.control)) ? crdxBarDragNoDrop
                     : (copy || !link)                                 ? crdxBarDragCopy
                                                                       : crdxBarDrag;
    ::SetCursor(ScreenCursor(cursor));
    bool changed = place.target != last.target || place.control != last.control || place.after != last.after ||
                   copy != last_copy;
    if (!changed) return;
    mark.Erase();
    last = place;
    last_copy = copy;
    TdxBarItemLink* dragged = Alive(link_alive) ? link : nullptr;
    if (place.control) {
      TdxBarWatch target_alive = place.target->Watch();
      SelectUnderDrag(place.target, place.control, dragged);
      if (!Alive(target_alive)) {
        last = TdxBarDropPlace();
        return;
      }
    }
    // While the target has a menu open below it, the mark waits for the drop place there.
    bool menu_open = place.target && place.target->ChildBar();
    if (place.control) {
      // The selection left behind keeps its frame while the drag runs (a repaint would
      // spoil the inverted mark); it is repainted when the drag has ended.
      if (TdxBarItemControl* left = CustomizingSelection(); left && left != place.control) {
        passed.push_back({left, left->Watch()});
      }
      SetCustomizingSelection(place.control);
      // The selection repaints first: the inverted mark goes over the finished picture.
      if (place.target->HandleAllocated()) ::UpdateWindow(place.target->Handle());
    }
    if (place.control && !menu_open && !LeavesLinkWhereItIs(place, dragged, copy)) mark.Show(place);
  };
  // The mouse has left the drag rectangle already: that counts as the first move.
  moved = true;
  {
    POINT p;
    ::GetCursorPos(&p);
    moved_to(p);
  }
  MSG msg;
  while (::GetCapture() == capture) {
    BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) {
      if (msg.wParam == VK_ESCAPE) break;
      if (msg.wParam == VK_CONTROL) {
        // The real key state: a held key's repeats never flip it.
        bool now = ::GetKeyState(VK_CONTROL) < 0;
        if (now != copy) {
          copy = now;
          POINT p;
          ::GetCursorPos(&p);
          moved_to(p);
        }
      }
      continue;
    }
    if (msg.message == WM_MOUSEMOVE) {
      moved = true;
      POINT p;
      ::GetCursorPos(&p);
      moved_to(p);
      // A menu under the mouse follows it itself: resting on a scroll area scrolls it on.
      TCustomdxBarControl* menu = TargetAt(manager, p);
      if (menu && menu->IsMenuWindow() && menu->HandleAllocated()) {
        POINT client = p;
        ::ScreenToClient(menu->Handle(), &client);
        ::SendMessageW(menu->Handle(), WM_MOUSEMOVE, msg.wParam, MAKELPARAM(client.x, client.y));
      }
      continue;
    }
    if (msg.message == WM_LBUTTONUP) {
      dropped = true;
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    // Escape as a system key (Alt held) cancels as well, once it has been handled.
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST && msg.wParam == VK_ESCAPE) break;
  }
  mark.Erase();
  if (::GetCapture() == capture) ::ReleaseCapture();
  ::SetCursor(saved_cursor);
  DestroyHeldWindows();
  end_on_error.Dismiss();
  g_dragging = false;
  g_drag_manager = nullptr;
  if (link && !Alive(link_alive)) link = nullptr;
  struct End {
    ~End() {
      g_item = nullptr;
      g_link = nullptr;
    }
  } end;
  if (dropped && moved) {
    Drop(manager, item, link, copy, start, source_vertical);
  } else {
    CloseMenusBesides(manager, link && link->Links() ? link->Links()->BarControl() : nullptr);
  }
  // The dragged link, where it still is, shows without the drag's frame, and so do the
  // controls the drag passed over (the selection keeps its own).
  if (link && Alive(link_alive) && link->Control() && link->Links()->BarControl()) {
    link->Links()->BarControl()->RepaintControl(link->Control());
  }
  for (const auto& [control, alive] : passed) {
    if (!Alive(alive)) continue;
    TCustomdxBarControl* window = control->BarControl();
    if (window && window->HandleAllocated() && window->OwnsControl(control)) window->RepaintControl(control);
  }
}
