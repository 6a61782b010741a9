// Start-up and shut-down of the command bars: the registry of item kinds, the lists of
// managers and bar windows, the dither brush, the mouse-leave function of the platform and
// the four drag cursors. Both run once however often they are called (a counter).
#pragma once

#include "framework/cursors.h"

constexpr TCursor crdxBarDrag = 1041, crdxBarDragCopy = 1042, crdxBarDragNoDrop = 1043, crdxBarEditSizing = 1044;

void dxBarStartup();
void dxBarShutdown();
// How often start-up ran without its shut-down.
int dxBarStartupCount();

// Platform flags: the Windows 95 family; a newer form of the menu-item record.
bool dxBarIsWin95Family();
bool dxBarIsNewerPlatform();
