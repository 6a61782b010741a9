// The context menu of an item link on a bar while the user customizes: reset, delete and
// rename the link, choose its paint style and whether it begins a group.
#pragma once

#include <windows.h>

#include "bars/bar_types.h"

class TdxBarPopupMenu;

// The rows of the menu, in order (the Tag of each row's item).
enum TdxBarCustomizingRow {
  crReset,
  crDelete,
  crName,
  crDefaultStyle,
  crTextOnlyAlways,
  crTextOnlyInMenus,
  crImageAndText,
  crBeginGroup,
  crVisible,
  crMostRecentlyUsed
};
// The rows a running program shows (the last two are for designing only).
constexpr int kCustomizingPopupRows = 8;

// Opens the menu for the link at the screen point and returns when it closed. Nothing
// when a customizing menu is open already.
void ShowCustomizingPopup(TdxBarManager* manager, TdxBarItemLink* link, POINT screen_point);
// Fills an empty link list with the rows and raises the manager's OnShowCustomizingPopup.
void CreateCustomizingPopupRows(TdxBarManager* manager, TdxBarItemLinks& rows);
// Makes the link the customized one and sets the rows' states from it.
void InitCustomizingPopup(TdxBarItemLinks& rows, TdxBarItemLink* link);
// A row was chosen: its action on the customized link.
void CustomizingPopupRowClick(TdxBarItemLinks& rows, int row);

// The link being customized (none when no menu is open) and the open menu.
TdxBarItemLink* CustomizedLink();
TdxBarPopupMenu* OpenCustomizingPopup();

// While customizing, an in-place editor that gives the focus back makes the active
// Customize dialog topmost around it (installed once at start-up).
void dxBarInstallCustomizingTopmost();
