// Dragging items in customizing mode: a link moved (with Ctrl copied) to another place on
// a bar, dragged off every bar to delete it, or sideways onto itself to start or end a
// group; a command from the Customize dialog becomes a new link where it is dropped. The
// drag is a modal message loop with the mouse captured.
#pragma once

#include <windows.h>

#include "bars/bar_types.h"

class TdxBarItem;

// `link` is nullptr for a command from the command list. The drag starts after the
// mouse left the drag rectangle around `press_point` (the screen point of the press).
void dxBarDragItem(TdxBarManager* manager, TdxBarItem* item, TdxBarItemLink* link, POINT press_point);
// A drag runs; the manager it runs for, the item and the link it drags.
bool dxBarItemDragging();
TdxBarManager* dxBarDraggingManager();
TdxBarItemLink* dxBarDraggedLink();
// The link a drag took up, from its start until the drop has been placed (its removal
// after a move happens then).
TdxBarItemLink* dxBarDragSourceLink();
// A bar window lost the mouse capture: the dragged item and link are forgotten.
void dxBarForgetDraggedItem();
// Takes the (hidden) window of a menu closed while a link of it is dragged; it is
// destroyed when the drag ends (at once when no drag runs).
void dxBarHoldDragWindow(HWND window);

// Where a drop at a point of a bar window puts a link: the target window, its control
// under the point (none for an empty target) and whether the link goes after it.
struct TdxBarDropPlace {
  TCustomdxBarControl* target = nullptr;
  TdxBarItemControl* control = nullptr;
  bool after = false;
  bool vertical = false;
};
TdxBarDropPlace dxBarDropPlaceAt(TdxBarManager* manager, POINT screen_point);

// Draws (or, drawn twice, erases) the insertion mark at a boundary of a link's rectangle:
// an I-beam 6 pixels wide, inverted.
void DrawDropIndicator(HDC dc, const RECT& link_rect, bool after, bool vertical);
