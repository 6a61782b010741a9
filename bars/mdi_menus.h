// The main-menu bar of an MDI frame form follows its active MDI child the way a window's
// own MDI menus do: while the child is maximised the child's system menu is the bar's first
// entry (drawn as the child's small icon), and the main-menu bar of the child's own manager
// is merged into the frame's bar (always, or only while the child is maximised) and hidden
// on the child.
#pragma once

#include <windows.h>

#include "bars/subitem_control.h"

class TCustomdxBarSubItem;

class TSystemMenuSubItemControl : public TdxBarSubItemControl {
 public:
  explicit TSystemMenuSubItemControl(TdxBarItemLink* link) : TdxBarSubItemControl(link) {}
  // The MDI child whose system menu the entry shows.
  HWND Child() const;

  bool BelongsToManager() const override { return false; }
  bool CanSelect() const override;
  int Width() const override;
  int Height() const override;
  int MenuTextOffset() const override { return 0; }
  void DoubleClick() override;
  void Paint(const RECT& rect, TdxBarPaintKind kind) override;
};

TdxBarItemControl* CreateSystemMenuSubItemControl(TdxBarItemLink* link);

// The frame's MDI client window (class "MDICLIENT"), nullptr when the form has none.
HWND dxBarMDIClientOf(HWND frame);
// The frame's active MDI child, nullptr when it has no MDI client or no child.
HWND dxBarActiveMDIChildOf(HWND frame);
// Brings the manager's main-menu bar up to date with the frame's active MDI child;
// `going` is a child window being destroyed (it counts as no longer active).
void dxBarUpdateMDIState(TdxBarManager* manager, HWND going = nullptr);
// Puts the system-menu entry of the child first on the main-menu bar / takes it away.
void dxBarAddSystemMenuItem(TdxBarManager* manager, HWND child);
void dxBarRemoveSystemMenuItem(TdxBarManager* manager);
// Brings the enabled states of the child's system menu up to date with the window (as
// before the system menu opens), then lets the child adjust them (WM_INITMENUPOPUP).
void dxBarUpdateSystemMenuStates(HWND child);
// Fills a sub-item with the entries of a Win32 menu: a sub-menu becomes a sub-item, any
// other entry a button that sends its command to `target` as WM_SYSCOMMAND.
void dxBarBuildMenuItems(TCustomdxBarSubItem* sub_item, HMENU menu, HWND target);
