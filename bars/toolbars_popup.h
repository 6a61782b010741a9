// The list of a manager's tool bars that opens on a right click over a bar or a dock
// site: one checked entry per bar that may be closed, then "&Customize...".
#pragma once

#include <windows.h>

class TdxBarManager;

// Shows the popup with its top left corner at the screen point and returns when it
// closed; shows nothing when the list is empty.
void ShowToolbarsPopup(TdxBarManager* manager, POINT screen_point);
